#pragma once

// Reading a host's stream in as many calls as it needs. IBStream::read may hand
// over fewer bytes than asked for, and some hosts' streams do (a byte at a time,
// or whatever their buffer holds): one call is no proof that the stream has ended.

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ibstream.h"

#include <cstddef>

namespace zorvane {

// Reads until `size` bytes have arrived or the stream gives no more (a call that
// delivers nothing, or one that reports a failure after whatever it delivered);
// returns how many arrived.
std::size_t readUpTo(Steinberg::IBStream* stream, void* buffer, std::size_t size);

// The SDK's streamer, reading every field with readUpTo: a field that does not
// arrive whole still fails, however the stream cuts its bytes up.
class WholeFieldStreamer final : public Steinberg::IBStreamer {
public:
    using Steinberg::IBStreamer::IBStreamer;
    Steinberg::TSize readRaw(void* buffer, Steinberg::TSize size) override;
};

} // namespace zorvane

/*
 * Repeats IBStream::read until the requested bytes have arrived or the stream stops, and puts the
 * SDK streamer's raw reads on that loop.
 */
#include "engine/stream_reads.h"

#include <algorithm>
#include <cstdint>

namespace zorvane {

using namespace Steinberg;

std::size_t readUpTo(IBStream* stream, void* buffer, std::size_t size) {
    if (stream == nullptr) return 0;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t total = 0;
    while (total < size) {
        int32 got = 0;
        // read takes an int32 count, so a larger request is split over several calls.
        const int32 want = static_cast<int32>(std::min<std::size_t>(size - total, 0x7FFFFFFF));
        const tresult result = stream->read(bytes + total, want, &got);
        // A stream that claims more than it was asked for delivered at most that.
        if (got > 0) total += static_cast<std::size_t>(std::min(got, want));
        if (result != kResultOk || got <= 0) break;
    }
    return total;
}

TSize WholeFieldStreamer::readRaw(void* buffer, TSize size) {
    // A negative size would become a huge std::size_t in the cast below.
    if (size <= 0) return 0;
    return static_cast<TSize>(readUpTo(stream, buffer, static_cast<std::size_t>(size)));
}

} // namespace zorvane

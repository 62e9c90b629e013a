#pragma once

#include "host/host_object.h"
#include "public.sdk/source/common/memorystream.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zorvane::host {

using Bytes = std::vector<std::uint8_t>;

// A readable stream holding a copy of `bytes`, positioned at the start (the
// SDK's MemoryStream, reference counted: hold it in an IPtr).
Steinberg::IPtr<Steinberg::MemoryStream> makeMemoryStream(std::span<const std::uint8_t> bytes);
// Everything written to the stream so far, independent of its cursor.
Bytes streamBytes(const Steinberg::MemoryStream& stream);

// A stream for fault tests: it serves `content` to readers at most `readChunk`
// bytes per call and accepts at most `writeLimit` bytes in total; a write that
// would pass the limit writes what fits and reports the short count.
class BoundedStream final : public Steinberg::IBStream {
public:
    BoundedStream(Bytes content, size_t writeLimit, size_t readChunk = SIZE_MAX)
        : content_(std::move(content)), writeLimit_(writeLimit), readChunk_(readChunk) {}

    const Bytes& written() const { return written_; }

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

    ZORVANE_HOST_REFCOUNT_METHODS(BoundedStream, Steinberg::IBStream)

private:
    HostRefCount refs_;
    Bytes content_;
    Bytes written_;
    size_t writeLimit_;
    size_t readChunk_;
    size_t readPos_ = 0;
};

} // namespace zorvane::host

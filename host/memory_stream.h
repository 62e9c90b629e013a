#pragma once

#include "host/host_object.h"
#include "public.sdk/source/common/memorystream.h"

#include <cstdint>
#include <functional>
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
// bytes per call (or, with `readChunks`, at most as many as it answers for each
// call in turn) and accepts at most `writeLimit` bytes in total; a write that
// would pass the limit writes what fits and reports the short count.
class BoundedStream final : public Steinberg::IBStream {
public:
    using ReadChunks = std::function<size_t()>;

    BoundedStream(Bytes content, size_t writeLimit, size_t readChunk = SIZE_MAX)
        : BoundedStream(std::move(content), writeLimit, [readChunk] { return readChunk; }) {}
    BoundedStream(Bytes content, size_t writeLimit, ReadChunks readChunks)
        : content_(std::move(content)), writeLimit_(writeLimit), readChunks_(std::move(readChunks)) {}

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
    ReadChunks readChunks_;
    size_t readPos_ = 0;
};

} // namespace zorvane::host

#include "host/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace zorvane::host {

using namespace Steinberg;

IPtr<MemoryStream> makeMemoryStream(std::span<const std::uint8_t> bytes) {
    auto stream = owned(new MemoryStream);
    size_t done = 0;
    while (done < bytes.size()) {
        auto chunk = static_cast<int32>(std::min<size_t>(bytes.size() - done, 1u << 30));
        int32 written = 0;
        stream->write(const_cast<std::uint8_t*>(bytes.data() + done), chunk, &written);
        if (written <= 0) break;
        done += static_cast<size_t>(written);
    }
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    return stream;
}

Bytes streamBytes(const MemoryStream& stream) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(stream.getData());
    auto size = static_cast<size_t>(std::max<TSize>(stream.getSize(), 0));
    if (!data) return {};
    return Bytes(data, data + size);
}

tresult PLUGIN_API BoundedStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    if (numBytesRead) *numBytesRead = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
    size_t n = std::min({static_cast<size_t>(numBytes), content_.size() - readPos_, readChunks_()});
    if (n > 0) std::memcpy(buffer, content_.data() + readPos_, n);
    readPos_ += n;
    if (numBytesRead) *numBytesRead = static_cast<int32>(n);
    return (n == 0 && numBytes > 0) ? kResultFalse : kResultOk;
}

tresult PLUGIN_API BoundedStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    if (numBytesWritten) *numBytesWritten = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
    size_t room = writeLimit_ - std::min(writeLimit_, written_.size());
    size_t n = std::min(static_cast<size_t>(numBytes), room);
    const auto* src = static_cast<const std::uint8_t*>(buffer);
    written_.insert(written_.end(), src, src + n);
    if (numBytesWritten) *numBytesWritten = static_cast<int32>(n);
    return (n == 0 && numBytes > 0) ? kResultFalse : kResultOk;
}

tresult PLUGIN_API BoundedStream::seek(int64 pos, int32 mode, int64* result) {
    int64 base = mode == kIBSeekSet   ? 0
                 : mode == kIBSeekCur ? static_cast<int64>(readPos_)
                                      : static_cast<int64>(content_.size());
    if (mode != kIBSeekSet && mode != kIBSeekCur && mode != kIBSeekEnd) return kInvalidArgument;
    int64 target = base + pos;
    if (target < 0 || target > static_cast<int64>(content_.size())) return kResultFalse;
    readPos_ = static_cast<size_t>(target);
    if (result) *result = target;
    return kResultOk;
}

tresult PLUGIN_API BoundedStream::tell(int64* pos) {
    if (!pos) return kInvalidArgument;
    *pos = static_cast<int64>(readPos_);
    return kResultOk;
}

} // namespace zorvane::host

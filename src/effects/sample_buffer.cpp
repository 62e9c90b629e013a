#include "effects/sample_buffer.h"

#include "effects/zeroed_pages.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zorvane {

SampleBuffer::SampleBuffer(SampleBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SampleBuffer& SampleBuffer::operator=(SampleBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool SampleBuffer::allocate(std::size_t count) {
    release();
    if (count == 0) return true;
    if (count > static_cast<std::size_t>(-1) / sizeof(double)) return false;
    data_ = static_cast<double*>(mapZeroedPages(count * sizeof(double)));
    if (!data_) return false;
    size_ = count;
    return true;
}

void SampleBuffer::release() {
    unmapZeroedPages(data_, size_ * sizeof(double));
    data_ = nullptr;
    size_ = 0;
}

void SampleBuffer::zeroRange(std::size_t begin, std::size_t count) {
    if (begin >= size_) return;
    count = std::min(count, size_ - begin);
    if (count != 0) std::memset(data_ + begin, 0, count * sizeof(double));
}

} // namespace zorvane

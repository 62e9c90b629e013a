#pragma once

#include <cstddef>

namespace zorvane {

// A fixed number of samples, zero when allocated, on pages the system maps
// only when they are first written: a long line that has held nothing but
// silence, or was never reached, costs no memory. Moves only: a copy of a
// line would make all of its pages resident.
class SampleBuffer {
public:
    SampleBuffer() = default;
    ~SampleBuffer() { release(); }
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;
    SampleBuffer(SampleBuffer&& other) noexcept;
    SampleBuffer& operator=(SampleBuffer&& other) noexcept;

    // Replaces the buffer by `count` fresh zero samples (the old memory goes
    // back to the system first). False, leaving the buffer empty, when the
    // system refuses the memory.
    bool allocate(std::size_t count);
    void release();

    // Zeroes `count` samples from `begin` on (within the buffer) and leaves the other pages alone.
    void zeroRange(std::size_t begin, std::size_t count);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    double& operator[](std::size_t i) { return data_[i]; }
    const double& operator[](std::size_t i) const { return data_[i]; }
    double* begin() { return data_; }
    double* end() { return data_ + size_; }
    const double* begin() const { return data_; }
    const double* end() const { return data_ + size_; }

private:
    double* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace zorvane

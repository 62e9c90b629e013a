#pragma once

// A PNG file read back with a decoder that is not the drawing backend's canvas
// (libpng on Linux, GDI+'s decoder on Windows), so the tests check what an image
// viewer would see in the file.

#include "editor/canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::test {

class PngImage {
public:
    explicit PngImage(const std::string& path); // UTF-8

    bool ok() const { return !pixels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Straight-alpha 0xAARRGGBB; 0 outside the image.
    Argb pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

} // namespace zorvane::test

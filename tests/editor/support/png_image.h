#pragma once

// A PNG file read back with libpng, so the tests check what any image viewer would
// see, whichever drawing backend wrote the file.

#include "editor/canvas.h"

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::test {

class PngImage {
public:
    explicit PngImage(const std::string& path) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return;
        // BGRA bytes are straight-alpha 0xAARRGGBB words on a little-endian machine.
        image.format = PNG_FORMAT_BGRA;
        std::vector<std::uint32_t> pixels(PNG_IMAGE_SIZE(image) / 4);
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            png_image_free(&image);
            return;
        }
        width_ = static_cast<int>(image.width);
        height_ = static_cast<int>(image.height);
        pixels_ = std::move(pixels);
    }

    bool ok() const { return !pixels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // 0 outside the image.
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

#include "editor/cairo/cairo_canvas.h"
#include "editor/editor_platform.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>

namespace zorvane {
namespace {

// An ARGB32 image surface; every draw gets its own context, as a window paint does.
class CairoRasterFrame final : public RasterFrame {
public:
    CairoRasterFrame(cairo_surface_t* surface, int width, int height)
        : surface_(surface), width_(width), height_(height) {}
    ~CairoRasterFrame() override { cairo_surface_destroy(surface_); }
    CairoRasterFrame(const CairoRasterFrame&) = delete;
    CairoRasterFrame& operator=(const CairoRasterFrame&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }

    bool draw(const std::function<void(Canvas&)>& body) override {
        cairo_t* cr = cairo_create(surface_);
        const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        if (ok) {
            CairoCanvas canvas(cr, width_, height_);
            body(canvas);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
        return ok;
    }

    Argb pixel(int x, int y) const override {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        const auto p = *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride +
                                                               static_cast<std::size_t>(x) * 4);
        // Cairo stores premultiplied alpha; undo it so probes compare with the palette.
        const std::uint32_t a = p >> 24;
        if (a == 0) return 0;
        if (a == 255) return p;
        const auto unpremultiply = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
        return (a << 24) | (unpremultiply((p >> 16) & 0xff) << 16) | (unpremultiply((p >> 8) & 0xff) << 8) |
               unpremultiply(p & 0xff);
    }

    std::string writePng(const std::string& path) const override {
        const cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
        if (status != CAIRO_STATUS_SUCCESS)
            return std::string("Cannot write the PNG file: ") + cairo_status_to_string(status) + ".";
        return {};
    }

private:
    cairo_surface_t* surface_;
    int width_;
    int height_;
};

} // namespace

std::unique_ptr<RasterFrame> makeRasterFrame(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    try {
        return std::make_unique<CairoRasterFrame>(surface, width, height);
    } catch (...) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
}

} // namespace zorvane

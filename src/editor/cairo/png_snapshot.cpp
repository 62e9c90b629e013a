#include "editor/cairo/png_snapshot.h"

#include "editor/cairo/cairo_canvas.h"
#include "editor/painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zorvane {

RasterFrame::RasterFrame(int width, int height) {
    if (width <= 0 || height <= 0) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return;
    }
    surface_ = s;
    width_ = width;
    height_ = height;
}

RasterFrame::~RasterFrame() {
    if (surface_) cairo_surface_destroy(surface_);
}

RasterFrame::RasterFrame(RasterFrame&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)), width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

RasterFrame& RasterFrame::operator=(RasterFrame&& other) noexcept {
    if (this != &other) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = std::exchange(other.surface_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
    }
    return *this;
}

bool RasterFrame::valid() const { return surface_ != nullptr; }

Argb RasterFrame::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    cairo_surface_flush(surface_);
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

std::string RasterFrame::writePng(const std::string& path) const {
    if (!surface_) return "The image could not be created.";
    const cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        return std::string("Cannot write the PNG file: ") + cairo_status_to_string(status) + ".";
    return {};
}

RasterFrame paintFrame(const PaintModel& model, int width, int height) {
    RasterFrame frame(width, height);
    if (!frame.valid()) return frame;
    cairo_t* cr = cairo_create(frame.surface());
    {
        CairoCanvas canvas(cr, width, height);
        paint(canvas, model);
    }
    cairo_destroy(cr);
    cairo_surface_flush(frame.surface());
    return frame;
}

bool snapshotScaleValid(double scale) {
    return std::isfinite(scale) && scale >= kMinSnapshotScale && scale <= kMaxSnapshotScale;
}

std::string writeSnapshotPng(const PaintModel& model, const std::string& path, double scale) {
    if (path.empty()) return "No output file was given.";
    if (!snapshotScaleValid(scale)) return "The snapshot scale must be between 0.25 and 8.";
    const int width = static_cast<int>(kDesignWidth * scale);
    const int height = static_cast<int>(kDesignHeight * scale);
    const RasterFrame frame = paintFrame(model, width, height);
    if (!frame.valid()) return "The image could not be created.";
    return frame.writePng(path);
}

} // namespace zorvane

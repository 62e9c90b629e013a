#pragma once

// Headless frames: paint a PaintModel into an ARGB image (tests probe its pixels)
// or into a PNG file (the snapshot tool, the view's IZorvaneSnapshot).

#include "editor/canvas.h"
#include "editor/paint_model.h"

#include <cstdint>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace zorvane {

// An image surface holding one painted frame.
class RasterFrame {
public:
    RasterFrame(int width, int height); // a blank (transparent) image
    ~RasterFrame();
    RasterFrame(RasterFrame&&) noexcept;
    RasterFrame& operator=(RasterFrame&&) noexcept;
    RasterFrame(const RasterFrame&) = delete;
    RasterFrame& operator=(const RasterFrame&) = delete;

    bool valid() const;
    int width() const { return width_; }
    int height() const { return height_; }
    // Un-premultiplied 0xAARRGGBB of a device pixel; 0 outside the image.
    Argb pixel(int x, int y) const;
    // Empty on success, otherwise why the file could not be written.
    std::string writePng(const std::string& path) const;

    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// The frame painted at a client size of width x height device pixels (the design
// is stretched to fill it on each axis).
RasterFrame paintFrame(const PaintModel& model, int width, int height);

// Device size of a snapshot at `scale`: 1040*scale x 780*scale, truncated.
inline constexpr double kMinSnapshotScale = 0.25;
inline constexpr double kMaxSnapshotScale = 8.0;
bool snapshotScaleValid(double scale);

// Paints and writes the PNG. Empty on success, otherwise one sentence saying why.
std::string writeSnapshotPng(const PaintModel& model, const std::string& path, double scale);

} // namespace zorvane

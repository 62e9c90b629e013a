#pragma once

// Off-screen frames: the seam through which snapshots and pixel probes paint
// without knowing the drawing backend. Cairo implements it on Linux; a GDI+
// backend implements the same interface on Windows.

#include "editor/canvas.h"
#include "editor/paint_model.h"

#include <functional>
#include <memory>
#include <string>

namespace zorvane {

// One image of width x height device pixels, blank (transparent) when made.
class RasterFrame {
public:
    virtual ~RasterFrame() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    // Runs `body` on a fresh canvas over the whole frame (the 1040 x 780 design
    // stretched onto it on each axis), drawing over what is there. False when the
    // backend could not draw.
    virtual bool draw(const std::function<void(Canvas&)>& body) = 0;
    // Straight-alpha 0xAARRGGBB of a device pixel; 0 outside the image.
    virtual Argb pixel(int x, int y) const = 0;
    // Empty on success, otherwise one sentence saying why the file was not written.
    virtual std::string writePng(const std::string& path) const = 0;
};

// Makes a frame, or nullptr when it cannot (a size of 0 or less, no memory).
using RasterFrameFactory = std::unique_ptr<RasterFrame> (*)(int width, int height);

// The model painted at a client size of width x height device pixels; nullptr when
// no frame could be made or drawn.
std::unique_ptr<RasterFrame> paintFrame(RasterFrameFactory makeFrame, const PaintModel& model, int width, int height);

// Paints the model at `scale` (1040*scale x 780*scale, truncated) and writes the
// PNG. Empty on success, otherwise one sentence saying why.
std::string writeSnapshotPng(RasterFrameFactory makeFrame, const PaintModel& model, const std::string& path,
                             double scale);

} // namespace zorvane

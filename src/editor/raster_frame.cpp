#include "editor/raster_frame.h"

#include "editor/painter.h"
#include "editor/snapshot_interface.h"

namespace zorvane {

std::unique_ptr<RasterFrame> paintFrame(RasterFrameFactory makeFrame, const PaintModel& model, int width, int height) {
    if (makeFrame == nullptr) return nullptr;
    std::unique_ptr<RasterFrame> frame = makeFrame(width, height);
    if (!frame || !frame->draw([&model](Canvas& canvas) { paint(canvas, model); })) return nullptr;
    return frame;
}

std::string writeSnapshotPng(RasterFrameFactory makeFrame, const PaintModel& model, const std::string& path,
                             double scale) {
    if (path.empty()) return "No output file was given.";
    if (!snapshotScaleValid(scale)) return "The snapshot scale must be between 0.25 and 8.";
    const int width = static_cast<int>(kDesignWidth * scale);
    const int height = static_cast<int>(kDesignHeight * scale);
    const std::unique_ptr<RasterFrame> frame = paintFrame(makeFrame, model, width, height);
    if (!frame) return "The image could not be created.";
    return frame->writePng(path);
}

} // namespace zorvane

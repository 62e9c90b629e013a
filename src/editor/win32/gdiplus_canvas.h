#pragma once

// The editor's drawing on GDI+, through its flat interface: the Canvas, the GDI+
// session every editor runs while it lives, and the ARGB images that snapshots are
// drawn into and written out from as PNG. Every GDI+ call the editor makes is in
// gdiplus_canvas.cpp.

#include "editor/canvas.h"
#include "editor/drawing_session.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct HDC__;

namespace Gdiplus {
class GpBitmap;
class GpGraphics;
} // namespace Gdiplus

namespace zorvane::gdiplus {

// GdiplusStartup when made, GdiplusShutdown when it goes. A failed startup is not
// reported: drawing then fails quietly, and there is nothing to shut down.
class Session final : public DrawingSession {
public:
    Session();
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool started() const { return token_ != 0; }

private:
    std::uintptr_t token_ = 0;
};

// width x height straight-alpha 0xAARRGGBB pixels, top row first, transparent when
// made, held in memory of our own that GDI+ draws into.
class Image {
public:
    // Null for a size of 0 or less, or when GDI+ or the memory refuse.
    static std::unique_ptr<Image> create(int width, int height);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t pixel(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    }
    // Through GDI+'s PNG encoder. Empty on success, otherwise one sentence saying why.
    std::string writePng(const std::wstring& path) const;

    Gdiplus::GpBitmap* bitmap() const { return bitmap_; }

private:
    Image(int width, int height, std::vector<std::uint32_t> pixels);

    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
    Gdiplus::GpBitmap* bitmap_ = nullptr;
};

// One frame of drawing: every brush, pen, font, path and string format is made for
// the primitive that uses it and released before that primitive returns.
class GdiplusCanvas final : public Canvas {
public:
    // On a device context of deviceWidth x deviceHeight pixels (the window's
    // off-screen bitmap); the 1040 x 780 design is stretched over it on each axis.
    GdiplusCanvas(HDC__* dc, int deviceWidth, int deviceHeight);
    // On an image, stretched the same way.
    explicit GdiplusCanvas(Image& image);
    ~GdiplusCanvas() override;
    GdiplusCanvas(const GdiplusCanvas&) = delete;
    GdiplusCanvas& operator=(const GdiplusCanvas&) = delete;

    // False when GDI+ gave no graphics object: every primitive then does nothing.
    bool ready() const { return graphics_ != nullptr; }

    void clear(Argb colour) override;
    void fillRect(float x, float y, float w, float h, Argb colour) override;
    void drawText(std::string_view utf8, float x, float y, float w, float h, const TextStyle& style) override;
    void drawLine(const Pen& pen, float x1, float y1, float x2, float y2) override;
    void drawPolyline(const Pen& pen, std::span<const Point> points) override;
    void drawEllipse(const Pen& pen, float x, float y, float w, float h) override;
    void fillEllipse(float x, float y, float w, float h, Argb colour) override;
    void drawArc(const Pen& pen, float x, float y, float w, float h, float startDegrees, float sweepDegrees) override;
    void fillPolygon(std::span<const Point> points, Argb colour) override;
    void save() override;
    void clipRect(float x, float y, float w, float h) override;
    void restore() override;

private:
    void prepare(int deviceWidth, int deviceHeight);

    Gdiplus::GpGraphics* graphics_ = nullptr;
    std::vector<unsigned long> savedStates_; // GraphicsState values, innermost last
};

} // namespace zorvane::gdiplus

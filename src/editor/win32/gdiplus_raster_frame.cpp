// Off-screen frames on Windows: a GDI+ image of our own memory. Each frame keeps
// GDI+ started for itself, so tools and tests can draw one without a view.

#include "editor/editor_platform.h"
#include "editor/win32/gdiplus_canvas.h"
#include "editor/win32/win32_text.h"

#include <new>

namespace zorvane {
namespace {

class GdiplusRasterFrame final : public RasterFrame {
public:
    GdiplusRasterFrame(std::unique_ptr<gdiplus::Session> session, std::unique_ptr<gdiplus::Image> image)
        : session_(std::move(session)), image_(std::move(image)) {}

    int width() const override { return image_->width(); }
    int height() const override { return image_->height(); }

    bool draw(const std::function<void(Canvas&)>& body) override {
        gdiplus::GdiplusCanvas canvas(*image_);
        if (!canvas.ready()) return false;
        body(canvas);
        return true;
    }

    Argb pixel(int x, int y) const override {
        if (x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return 0;
        const Argb p = image_->pixel(x, y);
        return (p >> 24) == 0 ? 0 : p;
    }

    std::string writePng(const std::string& path) const override {
        if (path.empty()) return "No output file was given.";
        return image_->writePng(win32::widen(path));
    }

private:
    // Declared first: the image goes before GDI+ is shut down.
    std::unique_ptr<gdiplus::Session> session_;
    std::unique_ptr<gdiplus::Image> image_;
};

} // namespace

std::unique_ptr<RasterFrame> makeRasterFrame(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    try {
        auto session = std::make_unique<gdiplus::Session>();
        auto image = gdiplus::Image::create(width, height);
        if (!image) return nullptr;
        return std::make_unique<GdiplusRasterFrame>(std::move(session), std::move(image));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<DrawingSession> startDrawingSession() {
    try {
        return std::make_unique<gdiplus::Session>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace zorvane

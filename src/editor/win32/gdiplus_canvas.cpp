#include "editor/win32/gdiplus_canvas.h"

#include "editor/control_specs.h"
#include "editor/win32/win32_text.h"

#include <windows.h>

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <new>

namespace zorvane::gdiplus {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr const wchar_t* kFontFamily = L"Segoe UI";

// The primitives' drawing objects, each released when the primitive is done.
struct Brush {
    GpSolidFill* brush = nullptr;
    explicit Brush(Argb colour) {
        if (GdipCreateSolidFill(colour, &brush) != Ok) brush = nullptr;
    }
    ~Brush() {
        if (brush) GdipDeleteBrush(brush);
    }
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;
};

struct PenObject {
    GpPen* pen = nullptr;
    explicit PenObject(const zorvane::Pen& p) {
        if (GdipCreatePen1(p.colour, p.width, UnitWorld, &pen) != Ok) {
            pen = nullptr;
            return;
        }
        // GDI+ dashes scale with the pen: dash 3 on 1 off, dot 1 on 1 off.
        if (p.style == PenStyle::Dash) GdipSetPenDashStyle(pen, DashStyleDash);
        if (p.style == PenStyle::Dot) GdipSetPenDashStyle(pen, DashStyleDot);
    }
    ~PenObject() {
        if (pen) GdipDeletePen(pen);
    }
    PenObject(const PenObject&) = delete;
    PenObject& operator=(const PenObject&) = delete;
};

struct Font {
    GpFontFamily* family = nullptr;
    GpFont* font = nullptr;
    Font(float size, bool bold) {
        // Where the design's family is not installed, the system's sans-serif one.
        if (GdipCreateFontFamilyFromName(kFontFamily, nullptr, &family) != Ok) {
            family = nullptr;
            if (GdipGetGenericFontFamilySansSerif(&family) != Ok) family = nullptr;
        }
        if (family && GdipCreateFont(family, size, bold ? FontStyleBold : FontStyleRegular, UnitPixel, &font) != Ok)
            font = nullptr;
    }
    ~Font() {
        if (font) GdipDeleteFont(font);
        if (family) GdipDeleteFontFamily(family);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
};

struct StringFormat {
    GpStringFormat* format = nullptr;
    explicit StringFormat(bool centred) {
        if (GdipCreateStringFormat(0, LANG_NEUTRAL, &format) != Ok) {
            format = nullptr;
            return;
        }
        GdipSetStringFormatLineAlign(format, StringAlignmentCenter);
        if (centred) GdipSetStringFormatAlign(format, StringAlignmentCenter);
        GdipSetStringFormatFlags(format, StringFormatFlagsNoWrap);
        GdipSetStringFormatTrimming(format, StringTrimmingEllipsisCharacter);
    }
    ~StringFormat() {
        if (format) GdipDeleteStringFormat(format);
    }
    StringFormat(const StringFormat&) = delete;
    StringFormat& operator=(const StringFormat&) = delete;
};

std::vector<PointF> pointsOf(std::span<const Point> points) {
    std::vector<PointF> out;
    out.reserve(points.size());
    for (const Point& p : points)
        out.push_back(PointF(p.x, p.y));
    return out;
}

bool positive(float w, float h) { return w > 0.0f && h > 0.0f; }

} // namespace

//--- Session

Session::Session() {
    GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = FALSE;
    input.SuppressExternalCodecs = FALSE;
    ULONG_PTR token = 0;
    if (GdiplusStartup(&token, &input, nullptr) != Ok) token = 0;
    token_ = token;
}

Session::~Session() {
    if (token_ != 0) GdiplusShutdown(token_);
}

//--- Image

Image::Image(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

std::unique_ptr<Image> Image::create(int width, int height) {
    if (width <= 0 || height <= 0 || width > 0x7fff || height > 0x7fff) return nullptr;
    std::unique_ptr<Image> image;
    try {
        image.reset(
            new Image(width, height,
                      std::vector<std::uint32_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // GDI+ draws straight into our memory: 32-bit ARGB, not premultiplied.
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppARGB,
                                  reinterpret_cast<BYTE*>(image->pixels_.data()), &bitmap) != Ok ||
        bitmap == nullptr)
        return nullptr;
    image->bitmap_ = bitmap;
    return image;
}

Image::~Image() {
    if (bitmap_) GdipDisposeImage(bitmap_);
}

std::string Image::writePng(const std::wstring& path) const {
    UINT count = 0;
    UINT bytes = 0;
    if (GdipGetImageEncodersSize(&count, &bytes) != Ok || count == 0 || bytes == 0)
        return "Cannot write the PNG file: GDI+ has no image encoders.";
    std::vector<std::uint64_t> storage((bytes + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(storage.data());
    if (GdipGetImageEncoders(count, bytes, codecs) != Ok)
        return "Cannot write the PNG file: GDI+ has no image encoders.";
    const ImageCodecInfo* png = nullptr;
    for (UINT i = 0; i < count && !png; ++i)
        if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, L"image/png") == 0) png = &codecs[i];
    if (!png) return "Cannot write the PNG file: GDI+ has no PNG encoder.";
    const GpStatus status = GdipSaveImageToFile(bitmap_, path.c_str(), &png->Clsid, nullptr);
    if (status != Ok)
        return "Cannot write the PNG file (GDI+ status " + std::to_string(static_cast<int>(status)) + ").";
    return {};
}

//--- GdiplusCanvas

GdiplusCanvas::GdiplusCanvas(HDC__* dc, int deviceWidth, int deviceHeight) {
    if (GdipCreateFromHDC(dc, &graphics_) != Ok) graphics_ = nullptr;
    prepare(deviceWidth, deviceHeight);
}

GdiplusCanvas::GdiplusCanvas(Image& image) {
    GpGraphics* graphics = nullptr;
    if (image.bitmap() == nullptr || GdipGetImageGraphicsContext(image.bitmap(), &graphics) != Ok) graphics = nullptr;
    graphics_ = graphics;
    prepare(image.width(), image.height());
}

void GdiplusCanvas::prepare(int deviceWidth, int deviceHeight) {
    if (!graphics_) return;
    GdipSetSmoothingMode(graphics_, SmoothingModeAntiAlias);
    GdipSetTextRenderingHint(graphics_, TextRenderingHintAntiAliasGridFit);
    GdipScaleWorldTransform(graphics_, static_cast<REAL>(deviceWidth / kDesignWidth),
                            static_cast<REAL>(deviceHeight / kDesignHeight), MatrixOrderPrepend);
}

GdiplusCanvas::~GdiplusCanvas() {
    if (!graphics_) return;
    while (!savedStates_.empty())
        restore();
    GdipDeleteGraphics(graphics_);
}

void GdiplusCanvas::clear(Argb colour) {
    if (graphics_) GdipGraphicsClear(graphics_, colour);
}

void GdiplusCanvas::fillRect(float x, float y, float w, float h, Argb colour) {
    if (!graphics_ || !positive(w, h)) return;
    const Brush b(colour);
    if (b.brush) GdipFillRectangle(graphics_, b.brush, x, y, w, h);
}

void GdiplusCanvas::drawText(std::string_view utf8, float x, float y, float w, float h, const TextStyle& style) {
    if (!graphics_ || utf8.empty() || !positive(w, h) || !(style.size > 0.0f)) return;
    const std::wstring text = win32::widen(utf8);
    if (text.empty()) return;
    const Font font(style.size, style.bold);
    const StringFormat format(style.centred);
    const Brush brush(style.colour);
    if (!font.font || !format.format || !brush.brush) return;
    const RectF box(x, y, w, h);
    GdipDrawString(graphics_, text.c_str(), static_cast<INT>(text.size()), font.font, &box, format.format, brush.brush);
}

void GdiplusCanvas::drawLine(const Pen& pen, float x1, float y1, float x2, float y2) {
    if (!graphics_) return;
    const PenObject p(pen);
    if (p.pen) GdipDrawLine(graphics_, p.pen, x1, y1, x2, y2);
}

void GdiplusCanvas::drawPolyline(const Pen& pen, std::span<const Point> points) {
    if (!graphics_ || points.size() < 2) return;
    const PenObject p(pen);
    const std::vector<PointF> pts = pointsOf(points);
    if (p.pen) GdipDrawLines(graphics_, p.pen, pts.data(), static_cast<INT>(pts.size()));
}

void GdiplusCanvas::drawEllipse(const Pen& pen, float x, float y, float w, float h) {
    if (!graphics_ || !positive(w, h)) return;
    const PenObject p(pen);
    if (p.pen) GdipDrawEllipse(graphics_, p.pen, x, y, w, h);
}

void GdiplusCanvas::fillEllipse(float x, float y, float w, float h, Argb colour) {
    if (!graphics_ || !positive(w, h)) return;
    const Brush b(colour);
    if (b.brush) GdipFillEllipse(graphics_, b.brush, x, y, w, h);
}

void GdiplusCanvas::drawArc(const Pen& pen, float x, float y, float w, float h, float startDegrees,
                            float sweepDegrees) {
    if (!graphics_ || !positive(w, h) || !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) return;
    // A zero sweep is no arc at all (a knob at 0 shows no value arc).
    if (sweepDegrees == 0.0f) return;
    const PenObject p(pen);
    if (p.pen) GdipDrawArc(graphics_, p.pen, x, y, w, h, startDegrees, std::clamp(sweepDegrees, -360.0f, 360.0f));
}

void GdiplusCanvas::fillPolygon(std::span<const Point> points, Argb colour) {
    if (!graphics_ || points.size() < 3) return;
    GpPath* path = nullptr;
    if (GdipCreatePath(FillModeAlternate, &path) != Ok || path == nullptr) return;
    const std::vector<PointF> pts = pointsOf(points);
    GdipAddPathLine2(path, pts.data(), static_cast<INT>(pts.size()));
    GdipClosePathFigure(path);
    const Brush b(colour);
    if (b.brush) GdipFillPath(graphics_, b.brush, path);
    GdipDeletePath(path);
}

void GdiplusCanvas::save() {
    if (!graphics_) return;
    GraphicsState state = 0;
    if (GdipSaveGraphics(graphics_, &state) == Ok) savedStates_.push_back(state);
}

void GdiplusCanvas::clipRect(float x, float y, float w, float h) {
    if (!graphics_) return;
    GdipSetClipRect(graphics_, x, y, std::max(w, 0.0f), std::max(h, 0.0f), CombineModeReplace);
}

void GdiplusCanvas::restore() {
    // An unbalanced restore keeps the canvas's own state.
    if (!graphics_ || savedStates_.empty()) return;
    GdipRestoreGraphics(graphics_, savedStates_.back());
    savedStates_.pop_back();
}

} // namespace zorvane::gdiplus

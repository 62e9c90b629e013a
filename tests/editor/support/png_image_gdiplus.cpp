#include "png_image.h"

#include <windows.h>

#include <gdiplus.h>

namespace zorvane::test {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

std::wstring widePath(const std::string& utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

} // namespace

PngImage::PngImage(const std::string& path) {
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    if (GdiplusStartup(&token, &input, nullptr) != Ok) return;
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromFile(widePath(path).c_str(), &bitmap) == Ok && bitmap != nullptr) {
        UINT w = 0;
        UINT h = 0;
        GdipGetImageWidth(bitmap, &w);
        GdipGetImageHeight(bitmap, &h);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
        // Converted to straight-alpha 32-bit ARGB into our own memory, top row first.
        BitmapData data{};
        data.Width = w;
        data.Height = h;
        data.Stride = static_cast<INT>(w * 4);
        data.PixelFormat = PixelFormat32bppARGB;
        data.Scan0 = pixels.data();
        const GpRect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
        if (w > 0 && h > 0 &&
            GdipBitmapLockBits(bitmap, &all, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat32bppARGB,
                               &data) == Ok) {
            GdipBitmapUnlockBits(bitmap, &data);
            width_ = static_cast<int>(w);
            height_ = static_cast<int>(h);
            pixels_ = std::move(pixels);
        }
        GdipDisposeImage(bitmap);
    }
    GdiplusShutdown(token);
}

} // namespace zorvane::test

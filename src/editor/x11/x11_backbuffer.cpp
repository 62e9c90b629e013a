#include "editor/x11/x11_backbuffer.h"

#include <X11/Xlib.h>
#include <cairo-xlib.h>
#include <cairo.h>

namespace zorvane::x11 {

Backbuffer::Backbuffer(Display* display, unsigned long window, void* visual)
    : display_(display), window_(window), visual_(visual) {}

Backbuffer::~Backbuffer() {
    if (target_ != nullptr) cairo_surface_destroy(target_);
    if (image_ != nullptr) cairo_surface_destroy(image_);
}

bool Backbuffer::paint(int width, int height, const std::function<void(cairo_t*)>& draw) {
    if (width <= 0 || height <= 0) return false;
    if (image_ == nullptr || width != width_ || height != height_) {
        if (image_ != nullptr) cairo_surface_destroy(image_);
        image_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        if (target_ == nullptr)
            target_ = cairo_xlib_surface_create(display_, window_, static_cast<Visual*>(visual_), width, height);
        else
            cairo_xlib_surface_set_size(target_, width, height);
        width_ = width;
        height_ = height;
    }
    if (cairo_surface_status(image_) != CAIRO_STATUS_SUCCESS || cairo_surface_status(target_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image_);
        cairo_surface_destroy(target_);
        image_ = target_ = nullptr;
        return false;
    }

    cairo_t* cr = cairo_create(image_);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image_);

    cairo_t* out = cairo_create(target_);
    cairo_set_operator(out, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(out, image_, 0, 0);
    cairo_paint(out);
    cairo_destroy(out);
    cairo_surface_flush(target_);
    XFlush(display_);
    return true;
}

} // namespace zorvane::x11

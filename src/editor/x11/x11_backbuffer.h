#pragma once

// Flicker-free painting of one X window with Cairo: every frame is drawn into an
// off-screen image and copied onto the window in one operation.

#include <functional>

typedef struct _XDisplay Display;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace zorvane::x11 {

class Backbuffer {
public:
    // `visual` is the window's Xlib Visual*.
    Backbuffer(Display* display, unsigned long window, void* visual);
    ~Backbuffer(); // before the window and the connection go
    Backbuffer(const Backbuffer&) = delete;
    Backbuffer& operator=(const Backbuffer&) = delete;

    // Draws a width x height frame with `draw` and shows it. False when a surface
    // could not be made (the window is left as it was).
    bool paint(int width, int height, const std::function<void(cairo_t*)>& draw);

private:
    Display* display_;
    unsigned long window_;
    void* visual_;
    cairo_surface_t* image_ = nullptr;
    cairo_surface_t* target_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

} // namespace zorvane::x11

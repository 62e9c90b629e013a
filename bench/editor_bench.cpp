// The editor's frame time: one complete paint through the Cairo canvas into an
// image the size of the window, the way the X11 shell draws its back buffer (the
// image and the window's RasterMemo are kept between frames, the context and
// canvas are not). Every frame differs from the one before:
// - BM_EditorFrame: as in a knob drag, the dragged value, its text and its arcs
//   move, and the knob carries the hover ring;
// - BM_EditorPageTurn: every frame shows the next lower page.
// Each iteration also draws the same frame from nothing (no memo, as a snapshot
// is drawn) into an image of its own, so the ratio of the two comes from one run.
// Counters: frame_ms, from_nothing_ms and their ratio.
#include "editor/cairo/cairo_canvas.h"
#include "editor/cairo/raster_memo.h"
#include "editor/painter.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>

namespace zorvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

// An image the size of the window, kept from frame to frame as the back buffer is.
class Image {
public:
    Image(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), width_(width), height_(height) {}
    ~Image() { cairo_surface_destroy(surface_); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool valid() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return width_; }
    int height() const { return height_; }
    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
    int width_;
    int height_;
};

constexpr int kDragSteps = 64;

PaintModel dragModel(std::int32_t page) {
    PaintModel model = defaultPaintModel();
    model.currentPage = page;
    model.presetName = "CUSTOM / MODIFIED";
    model.hoverIndex = controlIndexOf(ParamId::Cutoff);
    return model;
}

void dragStep(PaintModel& model, int frame) {
    model.values[ParamId::Cutoff] = 0.2 + 0.6 * (frame % kDragSteps) / kDragSteps;
}

void paintInto(const Image& frame, const PaintModel& model, RasterMemo* memo) {
    cairo_t* cr = cairo_create(frame.surface());
    {
        CairoCanvas canvas(cr, frame.width(), frame.height(), memo);
        paint(canvas, model);
    }
    cairo_destroy(cr);
    cairo_surface_flush(frame.surface());
}

// The frames that count, apart from the warm-up (callgrind collects this function
// alone with --toggle-collect, so its instructions are steady frames only).
[[gnu::noinline]] void timedFrame(const Image& frame, const PaintModel& model, RasterMemo* memo) {
    paintInto(frame, model, memo);
    benchmark::ClobberMemory(); // and no tail call, so callgrind sees the frame end here
}

enum class Change { Drag, PageTurn };

void change(PaintModel& model, Change how, int frame) {
    if (how == Change::Drag)
        dragStep(model, frame);
    else
        model.currentPage = frame % kEditorPageCount;
}

// Arguments: scale, page.
void paintFrames(benchmark::State& state, Change how) {
    const auto scale = static_cast<double>(state.range(0));
    PaintModel model = dragModel(static_cast<std::int32_t>(state.range(1)));
    const int width = static_cast<int>(kDesignWidth * scale);
    const int height = static_cast<int>(kDesignHeight * scale);
    const Image window(width, height);
    const Image alone(width, height);
    if (!window.valid() || !alone.valid()) {
        state.SkipWithError("no image surface");
        return;
    }
    RasterMemo memo;
    // Font loading and the glyph caches are the first frame's cost only.
    for (int i = 0; i < kDragSteps; ++i) {
        change(model, how, i);
        paintInto(window, model, &memo);
        paintInto(alone, model, nullptr);
    }

    double seconds = 0.0;
    double aloneSeconds = 0.0;
    double frames = 0.0;
    int step = 0;
    for (auto _ : state) {
        change(model, how, ++step);
        const auto t0 = Clock::now();
        timedFrame(window, model, &memo);
        const auto t1 = Clock::now();
        paintInto(alone, model, nullptr);
        const auto t2 = Clock::now();
        seconds += std::chrono::duration<double>(t1 - t0).count();
        aloneSeconds += std::chrono::duration<double>(t2 - t1).count();
        frames += 1.0;
    }
    state.counters["frame_ms"] = seconds / frames * 1e3;
    state.counters["from_nothing_ms"] = aloneSeconds / frames * 1e3;
    state.counters["ratio"] = seconds / aloneSeconds;
}

void BM_EditorFrame(benchmark::State& state) { paintFrames(state, Change::Drag); }
void BM_EditorPageTurn(benchmark::State& state) { paintFrames(state, Change::PageTurn); }

BENCHMARK(BM_EditorFrame)
    ->ArgNames({"scale", "page"})
    ->ArgsProduct({{1, 2}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EditorPageTurn)
    ->ArgNames({"scale", "page"})
    ->ArgsProduct({{1, 2}, {4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace zorvane::bench

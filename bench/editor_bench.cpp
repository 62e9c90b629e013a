// The editor's frame time: one complete frame drawn from the editor's state
// through the Cairo canvas into an image the size of the window, the way the X11
// shell paints its back buffer. Every frame gets a fresh context and canvas, and
// nothing drawn, laid out or rasterised is kept from one frame to the next. The
// frames are those of a knob drag (the dragged value, its text and its arcs move
// from frame to frame, and the knob carries the hover ring), on every lower page,
// at scales 1 and 2.
//
// Configured with ZORVANE_EDITOR_BENCH_BASELINE (bench/CMakeLists.txt), every
// iteration also draws the same frame with that earlier revision's painter and
// canvas into an image of its own, the two taking turns at going first, so that
// their ratio comes from one run on the same machine.
// Counters: frame_ms; with a baseline also base_ms and ratio (frame_ms / base_ms).
//
// Instructions per frame: timedFrame and timedBaseFrame are the only functions
// that draw counted frames (the warm-up goes through paintInto directly), e.g.
//   valgrind --tool=callgrind --toggle-collect='*timedFrame*' --toggle-collect='*timedBaseFrame*'
//     build/bench/zorvane_editor_bench --benchmark_filter='scale:1/page:4' --benchmark_min_time=0.05
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep timed
// and divide each function's inclusive count by its calls (callgrind_annotate
// --tree=caller lists them).
#include "editor/cairo/cairo_canvas.h"
#include "editor/painter.h"
#include "params/param_specs.h"

#ifdef ZORVANE_EDITOR_BASELINE
#include "editor_baseline.h"
#endif

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>

namespace zorvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

// An image the size of the window, kept from frame to frame as the window's back
// buffer is (only its pixels; every frame covers all of them).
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
constexpr int kWarmUpFrames = 8;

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

void paintInto(const Image& image, const PaintModel& model) {
    cairo_t* cr = cairo_create(image.surface());
    {
        CairoCanvas canvas(cr, image.width(), image.height());
        paint(canvas, model);
    }
    cairo_destroy(cr);
    cairo_surface_flush(image.surface());
}

// Not inlined and ending in no tail call, so that callgrind sees each counted
// frame begin and end here.
[[gnu::noinline]] void timedFrame(const Image& image, const PaintModel& model) {
    paintInto(image, model);
    benchmark::ClobberMemory();
}

#ifdef ZORVANE_EDITOR_BASELINE
bool paintBaseInto(const Image& image, const PaintModel& model) {
    const ZorvaneBaselineFrame frame{
        model.values.data(), static_cast<std::int32_t>(kParamCount), model.currentPage,
        model.hoverIndex,    static_cast<int>(model.hoverZone),      model.presetName.c_str()};
    cairo_t* cr = cairo_create(image.surface());
    const bool ok = zorvaneBaselinePaint(cr, image.width(), image.height(), &frame);
    cairo_destroy(cr);
    cairo_surface_flush(image.surface());
    return ok;
}

[[gnu::noinline]] void timedBaseFrame(const Image& image, const PaintModel& model) {
    paintBaseInto(image, model);
    benchmark::ClobberMemory();
}
#endif

// Arguments: scale, page.
void BM_EditorFrame(benchmark::State& state) {
    const auto scale = static_cast<double>(state.range(0));
    PaintModel model = dragModel(static_cast<std::int32_t>(state.range(1)));
    const int width = static_cast<int>(kDesignWidth * scale);
    const int height = static_cast<int>(kDesignHeight * scale);
    const Image image(width, height);
    if (!image.valid()) {
        state.SkipWithError("no image surface");
        return;
    }
#ifdef ZORVANE_EDITOR_BASELINE
    const Image baseImage(width, height);
    if (!baseImage.valid()) {
        state.SkipWithError("no image surface");
        return;
    }
#endif
    // Font loading and the glyph caches of the font library are the first frames'
    // cost only, for both revisions alike.
    for (int i = 0; i < kWarmUpFrames; ++i) {
        dragStep(model, i);
        paintInto(image, model);
#ifdef ZORVANE_EDITOR_BASELINE
        if (!paintBaseInto(baseImage, model)) {
            state.SkipWithError("the baseline has another parameter count");
            return;
        }
#endif
    }

    double seconds = 0.0;
    double baseSeconds = 0.0;
    double frames = 0.0;
    int step = 0;
    for (auto _ : state) {
        dragStep(model, ++step);
        const auto ours = [&] {
            const auto t0 = Clock::now();
            timedFrame(image, model);
            seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        };
#ifdef ZORVANE_EDITOR_BASELINE
        const auto theirs = [&] {
            const auto t0 = Clock::now();
            timedBaseFrame(baseImage, model);
            baseSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        };
        // Whichever goes second finds the caches warmed by the other: take turns.
        if (step % 2 == 0) {
            ours();
            theirs();
        } else {
            theirs();
            ours();
        }
#else
        ours();
#endif
        frames += 1.0;
    }
    state.counters["frame_ms"] = seconds / frames * 1e3;
    if (baseSeconds > 0.0) {
        state.counters["base_ms"] = baseSeconds / frames * 1e3;
        state.counters["ratio"] = seconds / baseSeconds;
    }
}

BENCHMARK(BM_EditorFrame)
    ->ArgNames({"scale", "page"})
    ->ArgsProduct({{1, 2}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace zorvane::bench

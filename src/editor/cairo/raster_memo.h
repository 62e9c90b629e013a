#pragma once

// Remembered rasterisation for the Cairo canvas. Anti-aliased scan conversion
// is most of a frame's cost, and a repaint of the editor draws nearly every shape
// exactly as the frame before did: same operation, same parameters, over the
// same pixels. A RasterMemo keeps, for each operation of the last frame, the
// pixels of its box as they were before it drew and the ones it changed. When
// the same operation comes again and finds the very same pixels in its box, the
// result is copied instead of drawn. Cairo's rasterisation is a function of the
// operation, the transform and the pixels below, so the copy is the frame that
// drawing would have made, bit for bit; anything that differs, a single pixel
// underneath included, draws afresh.
//
// An operation is only named the first time it is seen; its pixels are kept
// when it comes again, so a page drawn once or a value that moves every frame
// costs no copying. Most operations draw onto one flat colour (text and knobs on
// a panel): such a "before" is kept as that colour, and only the rectangle of
// changed pixels is kept of the "after".
//
// Only image surfaces of 32-bit pixels, seen without device offset and without a
// clip from outside, take part.
// Not thread-safe; a RasterMemo belongs to the window that paints with it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace zorvane {

class RasterMemo {
public:
    // A box in device pixels.
    struct Box {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Box&) const = default;
        bool empty() const { return width <= 0 || height <= 0; }
    };

    // `byteBudget` bounds the pixels kept; past it further operations are drawn
    // without being remembered.
    explicit RasterMemo(std::size_t byteBudget = kDefaultByteBudget);
    RasterMemo(const RasterMemo&) = delete;
    RasterMemo& operator=(const RasterMemo&) = delete;

    // Starts a frame drawn through `cr`; one frame at a time. False (and nothing
    // is remembered or replayed this frame) when its target cannot take part. A
    // change of transform, target geometry or drawing state forgets everything.
    bool beginFrame(cairo_t* cr);
    // Forgets the operations this frame did not repeat.
    void endFrame();

    // Copies the remembered result of `key` into the target when its box holds
    // exactly the pixels it was drawn over. True when it did.
    bool replay(std::string_view key);
    // Runs `draw` and remembers what it did to `box`, which must hold every pixel
    // `draw` can change (the box is clipped to the surface).
    template <typename Draw> void record(std::string_view key, Box box, Draw&& draw) {
        Entry* entry = prepare(key, box);
        draw();
        if (entry) finish(*entry);
    }

    // The box in device pixels around a rectangle given in the context's user
    // space, grown by one pixel for anti-aliasing and clipped to the surface.
    Box deviceBox(double x1, double y1, double x2, double y2) const;

    bool active() const { return surface_ != nullptr; }
    // Operations known from the last frame, the bytes of pixels kept for them,
    // and how many of them the current (or last) frame copied instead of drawing.
    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::size_t replays() const { return replays_; }

    static constexpr std::size_t kDefaultByteBudget = std::size_t{32} << 20;

private:
    struct Entry {
        bool kept = false;                 // the pixels below are kept
        Box box;                           // where the operation can draw
        std::vector<std::uint32_t> before; // the pixels of `box` before it, empty when flat
        std::uint32_t flatBefore = 0;      // the one colour of `box` before it, when flat
        Box changed;                       // the pixels it changed lie in here
        std::vector<std::uint32_t> after;  // and became these
        std::uint64_t frame = 0;
        std::size_t bytes() const { return (before.size() + after.size()) * sizeof(std::uint32_t); }
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    };

    Entry* prepare(std::string_view key, Box box);
    void finish(Entry& entry);
    void drop(Entry& entry); // forgets its pixels, keeps its name
    std::uint32_t* row(const Box& box, int r) const;
    void copyOut(const Box& box, std::vector<std::uint32_t>& to) const;
    bool holds(const Entry& entry) const; // the target has the entry's "before"
    Box changedSince(const Entry& entry) const;
    const std::uint32_t* flatRow(std::uint32_t colour, std::size_t width) const; // `width` pixels of it
    void forget();
    static bool unclipped(cairo_t* cr, int width, int height);

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint64_t frame_ = 0;
    std::size_t replays_ = 0;
    // The target of this frame (null when it cannot take part) and what the
    // remembered pixels were made for.
    cairo_surface_t* surface_ = nullptr;
    unsigned char* data_ = nullptr;
    int stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    static constexpr int kStateSize = 14;
    double state_[kStateSize] = {};
    cairo_t* cr_ = nullptr;
    std::unordered_map<std::string, Entry, Hash, Equal> entries_;
    mutable std::vector<std::uint32_t> flatRow_;
};

} // namespace zorvane

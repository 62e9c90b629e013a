#include "editor/cairo/raster_memo.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zorvane {

RasterMemo::RasterMemo(std::size_t byteBudget) : budget_(byteBudget) {}

void RasterMemo::forget() {
    entries_.clear();
    bytes_ = 0;
}

bool RasterMemo::beginFrame(cairo_t* cr) {
    ++frame_;
    replays_ = 0;
    surface_ = nullptr;
    cr_ = cr;
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    double offsetX = 0.0, offsetY = 0.0, scaleX = 1.0, scaleY = 1.0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    if (offsetX != 0.0 || offsetY != 0.0 || scaleX != 1.0 || scaleY != 1.0) return false;
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    if (!data) return false;

    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    const int stride = cairo_image_surface_get_stride(target);
    // A clip set from outside would belong in every operation's name: such a
    // frame is drawn without the memo.
    if (!unclipped(cr, width, height)) return false;

    // Everything else of the context's state that shapes the pixels and that the
    // operations do not set themselves; any change forgets what was drawn under
    // the old state.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double state[kStateSize] = {m.xx,
                                      m.yx,
                                      m.xy,
                                      m.yy,
                                      m.x0,
                                      m.y0,
                                      cairo_get_tolerance(cr),
                                      cairo_get_miter_limit(cr),
                                      static_cast<double>(cairo_get_operator(cr)),
                                      static_cast<double>(cairo_get_antialias(cr)),
                                      static_cast<double>(width),
                                      static_cast<double>(height),
                                      static_cast<double>(stride),
                                      static_cast<double>(format)};
    if (std::memcmp(state, state_, sizeof state) != 0) {
        forget();
        std::memcpy(state_, state, sizeof state);
    }
    width_ = width;
    height_ = height;
    stride_ = stride;
    surface_ = target;
    data_ = data;
    return true;
}

bool RasterMemo::unclipped(cairo_t* cr, int width, int height) {
    // Asked in device pixels, where the answer is exact.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    bool whole = false;
    if (list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1) {
        const cairo_rectangle_t& r = list->rectangles[0];
        whole = r.x <= 0.0 && r.y <= 0.0 && r.x + r.width >= width && r.y + r.height >= height;
    }
    cairo_rectangle_list_destroy(list);
    return whole;
}

void RasterMemo::endFrame() {
    std::erase_if(entries_, [this](const auto& item) {
        if (item.second.frame == frame_) return false;
        bytes_ -= item.second.bytes();
        return true;
    });
    surface_ = nullptr;
    data_ = nullptr;
    cr_ = nullptr;
}

RasterMemo::Box RasterMemo::deviceBox(double x1, double y1, double x2, double y2) const {
    if (!surface_) return {};
    double xs[4] = {x1, x2, x1, x2};
    double ys[4] = {y1, y1, y2, y2};
    for (int i = 0; i < 4; ++i)
        cairo_user_to_device(cr_, &xs[i], &ys[i]);
    const double left = *std::min_element(xs, xs + 4);
    const double right = *std::max_element(xs, xs + 4);
    const double top = *std::min_element(ys, ys + 4);
    const double bottom = *std::max_element(ys, ys + 4);
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
        return {0, 0, width_, height_};
    // A pixel the shape only touches still takes some of its colour.
    const auto clampX = [this](double v) { return static_cast<int>(std::clamp(v, 0.0, double(width_))); };
    const auto clampY = [this](double v) { return static_cast<int>(std::clamp(v, 0.0, double(height_))); };
    const int bx1 = clampX(std::floor(left) - 1.0);
    const int bx2 = clampX(std::ceil(right) + 1.0);
    const int by1 = clampY(std::floor(top) - 1.0);
    const int by2 = clampY(std::ceil(bottom) + 1.0);
    return {bx1, by1, bx2 - bx1, by2 - by1};
}

std::uint32_t* RasterMemo::row(const Box& box, int r) const {
    return reinterpret_cast<std::uint32_t*>(data_ +
                                            static_cast<std::size_t>(box.y + r) * static_cast<std::size_t>(stride_)) +
           box.x;
}

void RasterMemo::copyOut(const Box& box, std::vector<std::uint32_t>& to) const {
    const auto w = static_cast<std::size_t>(box.width);
    to.clear();
    to.reserve(w * static_cast<std::size_t>(box.height));
    for (int r = 0; r < box.height; ++r) {
        const std::uint32_t* p = row(box, r);
        to.insert(to.end(), p, p + w);
    }
}

bool RasterMemo::holds(const Entry& entry) const {
    const Box& b = entry.box;
    const auto w = static_cast<std::size_t>(b.width);
    const std::size_t rowBytes = w * sizeof(std::uint32_t);
    if (entry.before.empty()) {
        // A flat box: its first row is the colour everywhere, and every other row
        // is the first.
        const std::uint32_t* first = row(b, 0);
        for (std::size_t c = 0; c < w; ++c)
            if (first[c] != entry.flatBefore) return false;
        for (int r = 1; r < b.height; ++r)
            if (std::memcmp(row(b, r), first, rowBytes) != 0) return false;
        return true;
    }
    for (int r = 0; r < b.height; ++r)
        if (std::memcmp(row(b, r), entry.before.data() + static_cast<std::size_t>(r) * w, rowBytes) != 0) return false;
    return true;
}

const std::uint32_t* RasterMemo::flatRow(std::uint32_t colour, std::size_t width) const {
    if (flatRow_.size() < width || flatRow_.front() != colour) flatRow_.assign(width, colour);
    return flatRow_.data();
}

RasterMemo::Box RasterMemo::changedSince(const Entry& entry) const {
    const Box& b = entry.box;
    const auto w = static_cast<std::size_t>(b.width);
    const std::uint32_t* flat = entry.before.empty() ? flatRow(entry.flatBefore, w) : nullptr;
    int left = b.width, right = -1, top = b.height, bottom = -1;
    for (int r = 0; r < b.height; ++r) {
        const std::uint32_t* now = row(b, r);
        const std::uint32_t* was = flat ? flat : entry.before.data() + static_cast<std::size_t>(r) * w;
        if (std::memcmp(now, was, w * sizeof(std::uint32_t)) == 0) continue;
        int first = 0;
        while (now[first] == was[first])
            ++first;
        int last = b.width - 1;
        while (now[last] == was[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, r);
        bottom = r;
    }
    if (right < 0) return {b.x, b.y, 0, 0};
    return {b.x + left, b.y + top, right - left + 1, bottom - top + 1};
}

bool RasterMemo::replay(std::string_view key) {
    if (!surface_) return false;
    const auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    Entry& entry = it->second;
    // The same operation twice in one frame draws over its own first result:
    // the second one is drawn, not remembered.
    if (!entry.kept || entry.frame == frame_) return false;
    cairo_surface_flush(surface_);
    if (!holds(entry)) return false;
    // Outside `changed` the result is what is there already.
    const Box& c = entry.changed;
    const auto w = static_cast<std::size_t>(c.width);
    for (int r = 0; r < c.height; ++r)
        std::memcpy(row(c, r), entry.after.data() + static_cast<std::size_t>(r) * w, w * sizeof(std::uint32_t));
    if (!c.empty()) cairo_surface_mark_dirty_rectangle(surface_, c.x, c.y, c.width, c.height);
    entry.frame = frame_;
    ++replays_;
    return true;
}

RasterMemo::Entry* RasterMemo::prepare(std::string_view key, Box box) {
    if (!surface_ || box.empty()) return nullptr;
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        entries_.try_emplace(std::string(key)).first->second.frame = frame_;
        return nullptr;
    }
    Entry& entry = it->second;
    if (entry.frame == frame_) return nullptr;
    entry.frame = frame_;
    // Seen before, or drawn over other pixels this time: the new result replaces
    // the old.
    bytes_ -= entry.bytes();
    drop(entry);
    if (bytes_ >= budget_) return nullptr;
    entry.box = box;
    cairo_surface_flush(surface_);
    // Flat boxes are the common case: look before copying.
    const std::uint32_t first = row(box, 0)[0];
    const auto w = static_cast<std::size_t>(box.width);
    const std::uint32_t* flat = flatRow(first, w);
    bool isFlat = true;
    for (int r = 0; r < box.height && isFlat; ++r)
        isFlat = std::memcmp(row(box, r), flat, w * sizeof(std::uint32_t)) == 0;
    if (isFlat)
        entry.flatBefore = first;
    else
        copyOut(box, entry.before);
    return &entry;
}

void RasterMemo::drop(Entry& entry) {
    entry.kept = false;
    std::vector<std::uint32_t>().swap(entry.before);
    std::vector<std::uint32_t>().swap(entry.after);
}

void RasterMemo::finish(Entry& entry) {
    // A context in error draws nothing, which is no result to copy later.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        drop(entry);
        return;
    }
    cairo_surface_flush(surface_);
    entry.changed = changedSince(entry);
    copyOut(entry.changed, entry.after);
    entry.kept = true;
    bytes_ += entry.bytes();
}

} // namespace zorvane

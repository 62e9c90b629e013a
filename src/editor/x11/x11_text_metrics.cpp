#include "editor/x11/x11_text_metrics.h"

#include "editor/cairo/cairo_canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

namespace zorvane::x11 {
namespace {

// Length of the UTF-8 sequence starting with `lead` (1 for stray continuation bytes,
// so a damaged string still advances).
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xf0) return 4;
    if (lead >= 0xe0) return 3;
    if (lead >= 0xc0) return 2;
    return 1;
}

// Longest prefix of `word` (whole characters, at least one) that fits.
std::size_t fittingPrefix(std::string_view word, double size, double maxWidth, bool bold) {
    std::size_t fit = std::min(word.size(), sequenceLength(static_cast<unsigned char>(word[0])));
    while (fit < word.size()) {
        const std::size_t next = std::min(word.size(), fit + sequenceLength(static_cast<unsigned char>(word[fit])));
        if (textWidth(word.substr(0, next), size, bold) > maxWidth) break;
        fit = next;
    }
    return fit;
}

void wrapParagraph(std::string_view text, double size, double maxWidth, bool bold, std::vector<std::string>& lines) {
    const std::size_t linesBefore = lines.size();
    std::string line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos >= text.size()) break;
        const std::size_t blank = text.find(' ', pos);
        std::string_view word = text.substr(pos, blank == std::string_view::npos ? text.npos : blank - pos);
        pos += word.size();
        const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (textWidth(candidate, size, bold) <= maxWidth) {
            line = candidate;
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
        while (textWidth(word, size, bold) > maxWidth) {
            const std::size_t cut = fittingPrefix(word, size, maxWidth, bold);
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
            if (word.empty()) break;
        }
        line = std::string(word);
    }
    if (!line.empty() || lines.size() == linesBefore) lines.push_back(std::move(line));
}

} // namespace

double textWidth(std::string_view utf8, double size, bool bold) {
    if (utf8.empty() || !(size > 0.0)) return 0.0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout);

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, CairoCanvas::fontFamily());
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));

    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

std::vector<std::string> wrapText(std::string_view utf8, double size, double maxWidth, bool bold) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (true) {
        const std::size_t feed = utf8.find('\n', pos);
        wrapParagraph(utf8.substr(pos, feed == std::string_view::npos ? utf8.npos : feed - pos), size, maxWidth, bold,
                      lines);
        if (feed == std::string_view::npos) break;
        pos = feed + 1;
    }
    return lines;
}

} // namespace zorvane::x11

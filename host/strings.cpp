#include "host/strings.h"

#include <algorithm>

namespace zorvane::host {

namespace {

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16 code units (char16_t, or wchar_t where that is 16 bits wide) to UTF-8.
template <typename Unit> std::string utf8FromUnits(const Unit* text, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        char32_t u = static_cast<char16_t>(text[i]);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    return out;
}

} // namespace

std::string toUtf8(const Steinberg::Vst::TChar* text, size_t maxUnits) {
    if (!text) return {};
    size_t n = 0;
    while (n < maxUnits && text[n] != 0)
        ++n;
    return utf8FromUnits(text, n);
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    size_t i = 0;
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < text.size()) {
        unsigned char b = byte(i);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        size_t need = b < 0x80                   ? 0
                      : (b >= 0xC2 && b <= 0xDF) ? 1
                      : (b >= 0xE0 && b <= 0xEF) ? 2
                      : (b >= 0xF0 && b <= 0xF4) ? 3
                                                 : 99;
        if (need == 0) {
            cp = b;
        } else if (need != 99) {
            bool ok = true;
            char32_t v = b & (need == 1 ? 0x1F : need == 2 ? 0x0F : 0x07);
            for (size_t k = 1; ok && k <= need; ++k) {
                if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80)
                    ok = false;
                else
                    v = (v << 6) | (byte(i + k) & 0x3F);
            }
            static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
            if (ok && v >= kMin[need] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
                len = need + 1;
            }
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

void copyToString128(std::string_view text, Steinberg::Vst::String128 out) {
    std::u16string wide = toUtf16(text);
    size_t n = std::min<size_t>(wide.size(), 127);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<Steinberg::Vst::TChar>(wide[i]);
    out[n] = 0;
}

// Done here rather than by std::filesystem's own conversions, which throw on
// malformed text: a bad byte or an unpaired surrogate becomes U+FFFD instead.
std::filesystem::path pathFromUtf8(std::string_view text) {
    using Native = std::filesystem::path::string_type;
    if constexpr (sizeof(Native::value_type) == 1) {
        return std::filesystem::path(Native(text.begin(), text.end()));
    } else {
        const std::u16string wide = toUtf16(text);
        return std::filesystem::path(Native(wide.begin(), wide.end()));
    }
}

std::string utf8FromPath(const std::filesystem::path& path) {
    const auto& native = path.native();
    if constexpr (sizeof(native[0]) == 1)
        return std::string(native.begin(), native.end());
    else
        return utf8FromUnits(native.data(), native.size());
}

} // namespace zorvane::host

#pragma once

// Text measuring for the windows whose size follows their text (menus, message
// boxes), with the font and settings the Cairo canvas draws with.

#include <string>
#include <string_view>
#include <vector>

namespace zorvane::x11 {

// Width of one line of UTF-8 text at `size` (same units as the size).
double textWidth(std::string_view utf8, double size, bool bold = false);

// Breaks text into lines no wider than maxWidth: at blanks where possible, inside a
// word only when the word alone is too wide, and always at line feeds.
std::vector<std::string> wrapText(std::string_view utf8, double size, double maxWidth, bool bold = false);

} // namespace zorvane::x11

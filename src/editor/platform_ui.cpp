#include "editor/platform_ui.h"

namespace zorvane {

std::string escapeMenuMnemonics(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out.push_back(c);
        if (c == '&') out.push_back('&');
    }
    return out;
}

} // namespace zorvane

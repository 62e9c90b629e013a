#include "tools/manual/generated_blocks.h"

#include <set>
#include <string_view>

namespace zorvane::manual {

namespace {

constexpr std::string_view kBegin = "<!-- BEGIN GENERATED ";
constexpr std::string_view kEnd = "<!-- END GENERATED ";
constexpr std::string_view kClose = " -->";

// The name of a marker line of the given kind, or empty when the line is none.
std::string markerName(std::string_view line, std::string_view kind) {
    if (line.size() <= kind.size() + kClose.size() || line.substr(0, kind.size()) != kind ||
        line.substr(line.size() - kClose.size()) != kClose)
        return {};
    return std::string(line.substr(kind.size(), line.size() - kind.size() - kClose.size()));
}

} // namespace

SpliceResult spliceGeneratedBlocks(const std::string& document, const std::map<std::string, std::string>& blocks) {
    SpliceResult result;
    std::set<std::string> filled;
    std::string open; // the block being skipped, if any
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < document.size()) {
        const std::size_t eol = document.find('\n', pos);
        const std::size_t next = eol == std::string::npos ? document.size() : eol + 1;
        const std::string_view line(document.data() + pos, (eol == std::string::npos ? document.size() : eol) - pos);
        const std::string_view lineWithBreak(document.data() + pos, next - pos);
        ++lineNumber;
        pos = next;
        const std::string begin = markerName(line, kBegin);
        const std::string end = markerName(line, kEnd);
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (!begin.empty()) {
            if (!open.empty()) return {{}, where + "block \"" + begin + "\" begins inside \"" + open + "\""};
            const auto found = blocks.find(begin);
            if (found == blocks.end()) return {{}, where + "no generator for block \"" + begin + "\""};
            if (!filled.insert(begin).second) return {{}, where + "block \"" + begin + "\" appears twice"};
            result.text += lineWithBreak;
            result.text += found->second;
            if (!found->second.empty() && found->second.back() != '\n') result.text += '\n';
            open = begin;
        } else if (!end.empty()) {
            if (end != open) return {{}, where + "END of \"" + end + "\" without its BEGIN"};
            result.text += lineWithBreak;
            open.clear();
        } else if (open.empty()) {
            result.text += lineWithBreak;
        }
    }
    if (!open.empty()) return {{}, "block \"" + open + "\" has no END line"};
    for (const auto& [name, text] : blocks)
        if (!filled.count(name)) return {{}, "the document has no block \"" + name + "\""};
    return result;
}

} // namespace zorvane::manual

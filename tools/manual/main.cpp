// zorvane-manual: writes the generated sections of the user manual (the
// parameter reference, the factory presets, the MIDI controllers and the
// render tool's options) between the markers of docs/MANUAL.md, or, with
// --check, fails when the file differs from what it would write.
#include "tools/manual/generated_blocks.h"
#include "tools/manual/manual_sections.h"

#include <cstdio>
#include <exception>
#include <map>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kRegenerate = "cmake --build build --target manual";

bool readFile(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return static_cast<bool>(in) || in.eof();
}

} // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[2]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: zorvane-manual MANUAL.md [--check]\n");
        return 2;
    }
    const char* path = argv[1];
    std::string document;
    if (!readFile(path, document)) {
        std::fprintf(stderr, "zorvane-manual: cannot read %s\n", path);
        return 2;
    }
    std::map<std::string, std::string> sections;
    try {
        sections = zorvane::manual::manualSections();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvane-manual: %s\n", e.what());
        return 2;
    }
    const zorvane::manual::SpliceResult result = zorvane::manual::spliceGeneratedBlocks(document, sections);
    if (!result.error.empty()) {
        std::fprintf(stderr, "zorvane-manual: %s: %s\n", path, result.error.c_str());
        return 2;
    }
    if (check) {
        if (result.text == document) return 0;
        std::fprintf(stderr,
                     "zorvane-manual: %s is stale: its generated sections no longer match the parameter, "
                     "editor, preset and MIDI tables. Regenerate it with `%s` and commit the result.\n",
                     path, kRegenerate);
        return 1;
    }
    if (result.text == document) return 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << result.text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "zorvane-manual: cannot write %s\n", path);
        return 2;
    }
    std::printf("zorvane-manual: updated %s\n", path);
    return 0;
}

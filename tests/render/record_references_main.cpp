// record_references: renders the reference sounds with a render tool and
// stores them as the references the reference render test compares with.
//
//   record_references --tool PATH --out DIR [--work DIR]
//
// The 64-bit renders are kept in DIR when --work names one.
// Prints one line per sound; exits with 1 when a render or a file fails.

#include "reference_renders.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path tool, out, work;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--tool")
            tool = argv[i + 1];
        else if (arg == "--out")
            out = argv[i + 1];
        else if (arg == "--work")
            work = argv[i + 1];
        else
            tool.clear();
    }
    if (tool.empty() || out.empty() || argc % 2 == 0) {
        std::fputs("usage: record_references --tool PATH --out DIR [--work DIR]\n", stderr);
        return 2;
    }
    const bool keepWork = !work.empty(); // the renders stay there for a look
    if (!keepWork) work = out / ".work";
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work);
    fs::create_directories(out);
    int failures = 0;
    std::uintmax_t bytes = 0;
    for (const zorvane::test::ReferenceSound& sound : zorvane::test::referenceSounds(work)) {
        const fs::path wav = work / (sound.name + ".wav"), flac = out / (sound.name + ".flac");
        std::string error;
        if (!zorvane::test::renderReference(tool, sound, wav, error) ||
            !zorvane::test::writeReference(wav, flac, error)) {
            std::printf("%-12s failed: %s\n", sound.name.c_str(), error.c_str());
            ++failures;
            continue;
        }
        bytes += fs::file_size(flac);
        std::printf("%-12s %8ju bytes\n", sound.name.c_str(), static_cast<std::uintmax_t>(fs::file_size(flac)));
    }
    if (!keepWork) fs::remove_all(work, ec);
    std::printf("%ju bytes in all\n", bytes);
    return failures == 0 ? 0 : 1;
}

// render_agreement: renders the 24 factory presets and the every-stage sound
// with two zorvane-render builds of one commit (the x86-64 Linux one as the
// reference, and the Windows or the ARM64 one), in 64-bit samples, and compares
// each pair sample by sample. The C runtimes' maths differ in the last bits, so
// the check is a tolerance, not bit identity.
//
//   render_agreement --rate HZ --work DIR --reference-tool PATH
//                    --tool PROGRAM [--tool-arg ARG]... [--tolerance T]
//
// The other tool runs through PROGRAM and its arguments (the Wine runner, or
// qemu-aarch64), the reference tool directly. Prints one line per sound and
// the largest difference seen and how many sounds are bit-identical; exits
// with 1 when any sample differs by more than T (default 1e-8) or a render
// fails.

#include "params/param_specs.h"
#include "render_comparison.h"
#include "render_tool_run.h"
#include "support/sounds.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zorvane;

constexpr int kFactoryPresets = 24;

int usage() {
    std::fputs("usage: render_agreement --rate HZ --work DIR --reference-tool PATH --tool PROGRAM\n"
               "                        [--tool-arg ARG]... [--tolerance T]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string rate, referenceTool;
    fs::path work;
    std::vector<std::string> otherTool;
    double tolerance = 1e-8;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--rate")
            rate = value;
        else if (arg == "--work")
            work = value;
        else if (arg == "--reference-tool")
            referenceTool = value;
        else if (arg == "--tool" || arg == "--tool-arg")
            otherTool.push_back(value);
        else if (arg == "--tolerance")
            tolerance = std::strtod(value.c_str(), nullptr);
        else
            return usage();
    }
    if (rate.empty() || work.empty() || referenceTool.empty() || otherTool.empty()) return usage();

    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work / "reference");
    fs::create_directories(work / "other");
    std::string error;
    const fs::path everyStage = work / "every-stage.zorvpreset";
    if (!test::writeEveryStagePreset(everyStage, error)) {
        std::fprintf(stderr, "render_agreement: %s\n", error.c_str());
        return 1;
    }

    struct Sound {
        std::string label;
        std::string preset; // what --preset gets
    };
    std::vector<Sound> sounds;
    for (int n = 1; n <= kFactoryPresets; ++n)
        sounds.push_back({"preset " + std::to_string(n), std::to_string(n)});
    sounds.push_back({"every stage", everyStage.string()});

    double largest = 0.0;
    std::string largestAt = "nothing";
    int failures = 0, identical = 0;
    for (std::size_t s = 0; s < sounds.size(); ++s) {
        const std::string file = std::to_string(s + 1) + ".wav";
        const std::vector<std::string> options = {"--preset", sounds[s].preset, "--length", "10", "--rate",
                                                  rate,       "--format",       "float64"};
        std::vector<std::string> reference = {referenceTool};
        reference.insert(reference.end(), options.begin(), options.end());
        reference.insert(reference.end(), {"-o", (work / "reference" / file).string()});
        std::vector<std::string> other = otherTool;
        other.insert(other.end(), options.begin(), options.end());
        other.insert(other.end(), {"-o", (work / "other" / file).string()});
        if (!test::runDiscardingOutput(reference, error) || !test::runDiscardingOutput(other, error)) {
            std::printf("%-12s render failed: %s\n", sounds[s].label.c_str(), error.c_str());
            ++failures;
            continue;
        }
        const test::RenderComparison c = test::compareWavFiles(work / "reference" / file, work / "other" / file);
        if (!c.error.empty()) {
            std::printf("%-12s %s\n", sounds[s].label.c_str(), c.error.c_str());
            ++failures;
            continue;
        }
        const bool within = c.largestDifference <= tolerance;
        if (!within) ++failures;
        if (c.differing == 0) ++identical;
        std::printf("%-12s largest difference %.3g, %zu of %zu samples differ%s\n", sounds[s].label.c_str(),
                    c.largestDifference, c.differing, c.samples, within ? "" : "  <-- above the tolerance");
        if (c.largestDifference > largest) {
            largest = c.largestDifference;
            largestAt = sounds[s].label;
        }
    }
    std::printf("%s Hz: largest difference %.3g (%s), %d of %zu sounds bit-identical, tolerance %.3g\n", rate.c_str(),
                largest, largestAt.c_str(), identical, sounds.size(), tolerance);
    return failures == 0 ? 0 : 1;
}

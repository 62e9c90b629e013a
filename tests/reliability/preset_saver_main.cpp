// preset_saver TARGET ROUND: saves generations 1, 2, 3, ... of ROUND onto
// TARGET until it is killed, and writes one byte to standard output when
// each of the first two saves is complete (the test learns from them how long
// a save takes). Ends with status 3 when a save fails.
#include "preset_generations.h"
#include "presets/preset_storage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: preset_saver TARGET ROUND\n");
        return 2;
    }
    const std::filesystem::path target = argv[1];
    const int round = std::atoi(argv[2]);
    for (long n = 1;; ++n) {
        std::string message;
        if (!zorvane::savePresetFile(target, zorvane::test::presetGeneration(round, n), message)) {
            std::fprintf(stderr, "preset_saver: %s\n", message.c_str());
            return 3;
        }
        if (n <= 2) {
            std::fputc(1, stdout);
            std::fflush(stdout);
        }
    }
}

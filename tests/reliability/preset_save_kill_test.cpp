// Saving a preset is safe against the process dying at any moment: a child
// saves onto one target in a loop and is killed (SIGKILL, TerminateProcess) at
// a random moment within its next two saves, many times over. Afterwards the target is always a complete
// preset written by one of the saves, and the folder listing never offers one
// of the temporary files a killed save left behind.

#include "preset_generations.h"
#include "presets/preset_storage.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace zorvane {
namespace {

namespace fs = std::filesystem;
using test::presetGeneration;

// Empty when `p` is exactly one of the generations saved in `round` (or the
// initial preset); otherwise what is wrong. `n` gets the generation number.
std::string checkGeneration(const PresetData& p, int round, long& n) {
    n = 0;
    if (p.name == "Initial") return {};
    const std::string prefix = "Gen " + std::to_string(round) + "-";
    if (p.name.rfind(prefix, 0) != 0) return "unexpected name \"" + p.name + "\"";
    n = std::strtol(p.name.c_str() + prefix.size(), nullptr, 10);
    const PresetData expected = presetGeneration(round, n);
    for (std::size_t i = 0; i < kParamCount; ++i)
        if (p.values[i] != expected.values[i]) return "values of another save under \"" + p.name + "\"";
    return {};
}

// A pause of a few microseconds, precise where a sleep would round up to the
// scheduler's tick (Windows, Wine).
void spinFor(std::chrono::microseconds pause) {
    const auto until = std::chrono::steady_clock::now() + pause;
    while (std::chrono::steady_clock::now() < until) {
    }
}

TEST(PresetSaveKill, TargetSurvivesSaversKilledAtRandomMoments) {
    test::TempDir folder;
    const fs::path target = folder.path() / "Kill Target.zorvpreset";
    std::string message;
    PresetData initial = presetGeneration(0, 0);
    initial.name = "Initial";
    ASSERT_TRUE(savePresetFile(target, initial, message)) << message;
    // A leftover of a save that died before its rename, as a killed saver leaves them.
    ASSERT_TRUE(savePresetFile(temporaryPresetPath(target, 1, 2), initial, message)) << message;

    std::mt19937 rng(20240611);
    // At least kRounds rounds, and more (up to kMaxRounds) until one kill has come
    // after a third save: on a loaded machine the saver may be held up so long
    // that every kill of the first rounds lands early.
    constexpr int kRounds = 200;
    constexpr int kMaxRounds = 2000;
    int rounds = 0;
    int killedLater = 0; // rounds in which the kill came after a third save had replaced the target
    int restarts = 0;    // saver programs that never started
    for (int round = 1; round <= kRounds || (killedLater == 0 && round <= kMaxRounds); ++round) {
        rounds = round;
        SCOPED_TRACE("round " + std::to_string(round));
        test::ChildProcess saver;
        std::string error;
        if (!saver.start(ZORVANE_PRESET_SAVER, {target.string(), std::to_string(round)}, error)) {
            // Under Wine, with other programs starting at the same time, CreateProcessW
            // itself now and then fails with ERROR_INTERNAL_ERROR (1359).
            ASSERT_TRUE(error.find("error 1359") != std::string::npos && restarts < 3) << error;
            ++restarts;
            --round;
            continue;
        }
        // The time between the first two saves is what one save takes on this
        // disk, now: the kill lands anywhere in the two saves after them.
        char byte = 0;
        const bool first = saver.readByte(byte);
        if (!first && saver.endedWith() == 1 && restarts < 3) {
            // Under Wine a program now and then fails to start at all (the loader
            // ends with status 1 before main); the saver never ends with 1 itself.
            ++restarts;
            --round;
            continue;
        }
        const auto firstDone = std::chrono::steady_clock::now();
        const bool second = first && saver.readByte(byte);
        const auto oneSave =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - firstDone);
        const auto range = std::max<long long>(2 * oneSave.count(), 100);
        spinFor(std::chrono::microseconds(std::uniform_int_distribution<long long>(0, range)(rng)));
        std::string how;
        const bool killed = saver.kill(how);
        ASSERT_TRUE(second) << "the saver stopped before its second save: " << how;
        ASSERT_TRUE(killed) << "the saver ended by itself (a save failed): " << how;

        PresetData read;
        ASSERT_TRUE(readPresetFile(target, read, message)) << message;
        long n = 0;
        const std::string wrong = checkGeneration(read, round, n);
        ASSERT_TRUE(wrong.empty()) << wrong;
        ASSERT_GE(n, 2) << "a completed save of this round is not in the target";
        if (n > 2) ++killedLater;

        const auto listed = listUserPresets(folder.path(), message);
        EXPECT_TRUE(message.empty()) << message;
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].name, "Kill Target");
        EXPECT_EQ(listed[0].path.filename(), target.filename());
    }

    int leftovers = 0;
    for (const auto& e : fs::directory_iterator(folder.path()))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) ++leftovers;
    std::printf("%d of %d kills came after a third save; %d temporary files left behind; %d savers restarted\n",
                killedLater, rounds, leftovers, restarts);
    EXPECT_GT(killedLater, 0) << "no kill landed while the saver was replacing the file";
}

} // namespace
} // namespace zorvane

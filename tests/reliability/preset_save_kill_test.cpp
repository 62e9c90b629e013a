// Saving a preset is safe against the process dying at any moment: a child
// saves onto one target in a loop and is killed with SIGKILL at a random
// moment, many times over. Afterwards the target is always a complete preset
// written by one of the saves, and the folder listing never offers one of the
// temporary files a killed save left behind.

#include "params/param_specs.h"
#include "presets/preset_storage.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvane {
namespace {

namespace fs = std::filesystem;

double markerOf(long generation) { return static_cast<double>(generation % 1000 + 1) / 1001.0; }

PresetData generation(int round, long n) {
    PresetData p;
    p.name = "Gen " + std::to_string(round) + "-" + std::to_string(n);
    for (std::size_t i = 0; i < kParamCount; ++i)
        if (!isPerformanceControl(paramAt(i))) p.values[i] = markerOf(n);
    return p;
}

// Saves generations 1, 2, 3, ... onto `target` until killed; tells the parent
// through `ready` once the first save is complete. Never returns.
[[noreturn]] void saveForever(const fs::path& target, int round, int ready) {
    for (long n = 1;; ++n) {
        std::string message;
        if (!savePresetFile(target, generation(round, n), message)) ::_exit(3);
        if (n == 1) {
            const char byte = 1;
            if (::write(ready, &byte, 1) != 1) ::_exit(4);
            ::close(ready);
        }
    }
}

// Empty when `p` is exactly one of the generations saved in `round` (or the
// initial preset); otherwise what is wrong. `n` gets the generation number.
std::string checkGeneration(const PresetData& p, int round, long& n) {
    n = 0;
    if (p.name == "Initial") return {};
    const std::string prefix = "Gen " + std::to_string(round) + "-";
    if (p.name.rfind(prefix, 0) != 0) return "unexpected name \"" + p.name + "\"";
    n = std::strtol(p.name.c_str() + prefix.size(), nullptr, 10);
    const PresetData expected = generation(round, n);
    for (std::size_t i = 0; i < kParamCount; ++i)
        if (p.values[i] != expected.values[i]) return "values of another save under \"" + p.name + "\"";
    return {};
}

TEST(PresetSaveKill, TargetSurvivesSaversKilledAtRandomMoments) {
    test::TempDir folder;
    const fs::path target = folder.path() / "Kill Target.zorvpreset";
    std::string message;
    PresetData initial = generation(0, 0);
    initial.name = "Initial";
    ASSERT_TRUE(savePresetFile(target, initial, message)) << message;
    // A leftover of a save that died before its rename, as a killed saver leaves them.
    ASSERT_TRUE(savePresetFile(temporaryPresetPath(target, 1, 2), initial, message)) << message;

    std::mt19937 rng(20240611);
    constexpr int kRounds = 200;
    int killedLater = 0; // rounds in which the kill came after more than one save
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            saveForever(target, round, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        char byte = 0;
        const bool started = ::read(pipeFds[0], &byte, 1) == 1;
        ::close(pipeFds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the saver stopped before its first save, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saver ended by itself (a save failed), status " << status;

        PresetData read;
        ASSERT_TRUE(readPresetFile(target, read, message)) << message;
        long n = 0;
        const std::string wrong = checkGeneration(read, round, n);
        ASSERT_TRUE(wrong.empty()) << wrong;
        ASSERT_GE(n, 1) << "the first save of this round is not in the target";
        if (n > 1) ++killedLater;

        const auto listed = listUserPresets(folder.path(), message);
        EXPECT_TRUE(message.empty()) << message;
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].name, "Kill Target");
        EXPECT_EQ(listed[0].path.filename(), target.filename());
    }

    int leftovers = 0;
    for (const auto& e : fs::directory_iterator(folder.path()))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) ++leftovers;
    std::printf("%d of %d kills came after the second save; %d temporary files left behind\n", killedLater, kRounds,
                leftovers);
    EXPECT_GT(killedLater, 0) << "no kill landed while the saver was replacing the file";
}

} // namespace
} // namespace zorvane

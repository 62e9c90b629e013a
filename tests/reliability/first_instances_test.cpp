// The very first instances of a freshly loaded module, created by eight
// threads at the same moment, as a plug-in scanner or a test runner may do.
// Each round is a fresh process (the module's process-wide objects exist only
// once per load): it loads the bundle, lets eight threads create, play and
// destroy an instance each, and unloads the module again. Every round must end
// cleanly: no crash (at unload, say), no hang, and every thread heard the same
// sound as the others. Run it under ThreadSanitizer too.

#include "host/event_list.h"
#include "host/module.h"
#include "host/plugin_instance.h"
#include "host/process_block.h"

#include "zorvane_bundle_path.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvane {
namespace {

using namespace Steinberg;

constexpr int kThreads = 8;
constexpr int32 kBlock = 256;
constexpr int kBlocks = 8;
// Child exit codes besides 0.
constexpr int kExitLoadFailed = 10;
constexpr int kExitCreateFailed = 11;
constexpr int kExitBadSound = 12;

// What one thread heard: every sample of both channels.
using Recording = std::vector<float>;

// Creates, starts and plays one instance; false when anything refused.
bool playOneInstance(const std::shared_ptr<host::PluginModule>& module, Recording& heard) {
    std::string error;
    auto plugin = host::PluginInstance::create(module, error);
    if (!plugin || !plugin->start(48000.0, kBlock)) return false;
    host::EventList events(4);
    for (int b = 0; b < kBlocks; ++b) {
        events.clear();
        if (b == 0) events.addNoteOn(0, 45, 0.9f);
        if (plugin->process(kBlock, nullptr, &events, nullptr) != kResultOk) return false;
        for (int32 ch = 0; ch < 2; ++ch)
            for (int32 i = 0; i < kBlock; ++i)
                heard.push_back(static_cast<float>(plugin->block()->sample(ch, i)));
    }
    plugin->stop();
    return true;
}

// One round, in the child: returns its exit code.
int firstInstancesRound() {
    std::string error;
    auto module = host::PluginModule::load(ZORVANE_BUNDLE_PATH, error);
    if (!module) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitLoadFailed;
    }
    std::atomic<int> waiting{kThreads};
    std::array<Recording, kThreads> heard;
    std::array<bool, kThreads> played{};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // All threads leave this spin together, so their first calls into
            // the module overlap as closely as the scheduler allows.
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
            }
            played[t] = playOneInstance(module, heard[t]);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        if (!played[t]) return kExitCreateFailed;

    // The same input on separate instances is the same sound, and a sound.
    float peak = 0.0f;
    for (float x : heard[0]) {
        if (!std::isfinite(x)) return kExitBadSound;
        peak = std::max(peak, std::fabs(x));
    }
    if (peak < 0.01f) return kExitBadSound;
    for (int t = 1; t < kThreads; ++t)
        if (heard[t] != heard[0]) return kExitBadSound;

    module.reset(); // ModuleExit and dlclose: where the fault showed
    return 0;
}

// How a child ended, as text; empty when it exited with 0.
std::string describe(int status) {
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    if (!WIFEXITED(status)) return "ended with status " + std::to_string(status);
    switch (WEXITSTATUS(status)) {
    case 0: return {};
    case kExitLoadFailed: return "could not load the bundle";
    case kExitCreateFailed: return "an instance was refused or failed to play";
    case kExitBadSound: return "the threads did not all hear the same, audible sound";
    default: return "exited with " + std::to_string(WEXITSTATUS(status));
    }
}

// Runs one round in a fresh child process. A child that neither ends nor
// crashes within `limit` is deadlocked: it is killed and reported.
std::string runRound(std::chrono::seconds limit) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) ::_exit(firstInstancesRound());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) return describe(status);
        if (done < 0) return "waitpid failed";
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return "hung (deadlock?) and was killed";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(FirstInstances, EightThreadsCreatingTheFirstInstancesAtOnceLoadPlayAndUnloadCleanly) {
    // Before the module created the SDK's process-wide objects itself, 367 of
    // 3000 rounds (12 %) crashed at unload, and 65 of 3000 while the
    // processor's constructor still filled its delay lines, which spread the
    // threads apart: 300 rounds miss even the rarer fault with a chance of
    // about one in a thousand. ThreadSanitizer reported the race in 50 of 50
    // rounds (40 of 300 with the slower constructor) and runs ten times
    // slower, so 50 rounds are as sure under it.
#if defined(__SANITIZE_THREAD__)
    constexpr int kRounds = 50;
#else
    constexpr int kRounds = 300;
#endif
    int failures = 0;
    std::string first;
    for (int round = 0; round < kRounds; ++round) {
        const std::string outcome = runRound(std::chrono::seconds(60));
        if (!outcome.empty()) {
            if (failures++ == 0) first = "round " + std::to_string(round) + ": " + outcome;
        }
    }
    EXPECT_EQ(failures, 0) << "of " << kRounds << " rounds; first: " << first;
}

} // namespace
} // namespace zorvane

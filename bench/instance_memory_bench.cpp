// Resident memory per plug-in instance, through the built bundle as a host
// drives it: after creation (processor and controller initialised), after
// setting up at 48 and 192 kHz with processing switched on but no note played,
// and after 10 s of the default sound playing an acid line at 48 kHz. Each case
// runs in a fresh child process, so memory an earlier case freed can neither
// hide nor add to this one's; the module is loaded before the baseline.

#include "acid_line.h"
#include "host/event_list.h"
#include "host/module.h"
#include "host/plugin_instance.h"

#include "zorvane_bundle_path.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvane::bench {
namespace {

using namespace Steinberg;

enum class Stage { Created, SetUp48k, SetUp192k, Played48k };

constexpr int32 kBlock = 512;

// Resident memory: all of it, and the anonymous part (heap and mapped lines,
// without the pages of the module's code and constant data, which every
// instance shares).
struct Resident {
    long total = 0;
    long anonymous = 0;
};

Resident resident() {
    std::ifstream status("/proc/self/status");
    Resident r;
    std::string key;
    long kB = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> kB) r.total = kB * 1024;
        if (key == "RssAnon:" && status >> kB) r.anonymous = kB * 1024;
    }
    return r;
}

// The demo line's notes that fall into the block starting at sample `start`.
void acidLineBlock(host::EventList& events, int start) {
    events.clear();
    for (int n = start; n < start + kBlock; ++n) {
        struct {
            host::EventList& events;
            int32 offset;
            void noteOn(int pitch, double velocity) {
                events.addNoteOn(offset, static_cast<int16>(pitch), static_cast<float>(velocity));
            }
            void noteOff(int pitch) { events.addNoteOff(offset, static_cast<int16>(pitch)); }
        } sink{events, n - start};
        acidLineEvents(n, sink);
    }
}

// In the child: the growth of resident memory from the loaded module to the
// stage, over all instances; total -1 when anything failed.
Resident measure(int instances, Stage stage) {
    const Resident failed{-1, -1};
    std::string error;
    auto module = host::PluginModule::load(ZORVANE_BUNDLE_PATH, error);
    if (!module) return failed;
    ::malloc_trim(0);
    const Resident before = resident();
    std::vector<std::unique_ptr<host::PluginInstance>> plugins;
    for (int i = 0; i < instances; ++i) {
        plugins.push_back(host::PluginInstance::create(module, error));
        if (!plugins.back()) return failed;
    }
    if (stage != Stage::Created) {
        const double rate = stage == Stage::SetUp192k ? 192000.0 : 48000.0;
        for (auto& p : plugins)
            if (!p->start(rate, kBlock)) return failed;
    }
    if (stage == Stage::Played48k) {
        host::EventList events(8);
        for (auto& p : plugins) {
            for (int start = 0; start < kBenchSamples; start += kBlock) {
                acidLineBlock(events, start);
                if (p->process(kBlock, nullptr, &events) != kResultOk) return failed;
            }
        }
    }
    const Resident after = resident();
    return {after.total - before.total, after.anonymous - before.anonymous};
}

Resident measureInChild(int instances, Stage stage) {
    const Resident failed{-1, -1};
    int fds[2];
    if (::pipe(fds) != 0) return failed;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return failed;
    if (child == 0) {
        ::close(fds[0]);
        const Resident bytes = measure(instances, stage);
        const bool sent = ::write(fds[1], &bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    Resident bytes = failed;
    if (::read(fds[0], &bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) bytes = failed;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? bytes : failed;
}

void BM_InstanceMemory(benchmark::State& state) {
    const auto instances = static_cast<int>(state.range(0));
    const auto stage = static_cast<Stage>(state.range(1));
    Resident bytes;
    for (auto _ : state)
        bytes = measureInChild(instances, stage);
    if (bytes.total < 0) {
        state.SkipWithError("the measuring child failed");
        return;
    }
    static constexpr const char* kStageNames[] = {"created", "set up 48 kHz", "set up 192 kHz",
                                                  "played 10 s at 48 kHz"};
    state.SetLabel(kStageNames[state.range(1)]);
    state.counters["kB_per_instance"] = static_cast<double>(bytes.total) / 1024.0 / instances;
    state.counters["anon_kB_per_instance"] = static_cast<double>(bytes.anonymous) / 1024.0 / instances;
}
BENCHMARK(BM_InstanceMemory)
    ->ArgNames({"instances", "stage"})
    ->ArgsProduct({{1, 64}, {0, 1, 2, 3}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zorvane::bench

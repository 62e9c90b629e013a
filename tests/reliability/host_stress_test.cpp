// The built bundle under a hostile host: random block sizes (0..8192), parameter
// points that are NaN, infinite or outside [0, 1] at random offsets, note
// storms with out-of-range keys and unmatched note-offs, a transport that
// starts, stops and jumps to absurd positions, and a new sample rate between
// runs. Every sample must be finite and inside the limiter's range, process
// must never allocate, and the instrument must still play afterwards.

#include "host/event_list.h"
#include "host/module.h"
#include "host/parameter_changes.h"
#include "host/plugin_instance.h"
#include "host/process_block.h"
#include "params/param_specs.h"
#include "support/module_allocations.h"

#include "zorvane_bundle_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace zorvane {
namespace {

using namespace Steinberg;
using host::PluginInstance;
using host::PluginModule;

constexpr int32 kMaxBlock = 8192;
constexpr double kLimit = 0.95;

std::shared_ptr<PluginModule> loadBundle() {
    std::string error;
    auto module = PluginModule::load(ZORVANE_BUNDLE_PATH, error);
    EXPECT_TRUE(module) << error;
    return module;
}

// The first sample of the block that is not finite or beyond the limiter, as text; empty when all are fine.
std::string badSample(host::ProcessBlock& block, int32 numSamples) {
    for (int32 ch = 0; ch < 2; ++ch)
        for (int32 i = 0; i < numSamples; ++i) {
            const double x = block.sample(ch, i);
            if (!std::isfinite(x) || std::fabs(x) > kLimit)
                return "channel " + std::to_string(ch) + " sample " + std::to_string(i) + " = " + std::to_string(x);
        }
    return {};
}

double peak(host::ProcessBlock& block, int32 numSamples) {
    double p = 0.0;
    for (int32 ch = 0; ch < 2; ++ch)
        for (int32 i = 0; i < numSamples; ++i)
            p = std::max(p, std::fabs(block.sample(ch, i)));
    return p;
}

class HostileHost {
public:
    explicit HostileHost(std::uint64_t seed) : rng(seed) {}

    // Parameter values a careless or broken host sends.
    double paramValue() {
        static constexpr double kNasty[] = {std::numeric_limits<double>::quiet_NaN(),
                                            std::numeric_limits<double>::infinity(),
                                            -std::numeric_limits<double>::infinity(),
                                            -0.0,
                                            -1e-300,
                                            1e-310,
                                            1.0000001,
                                            -3.5,
                                            42.0,
                                            std::numeric_limits<double>::max(),
                                            0.0,
                                            1.0};
        if (chance(0.5)) return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        return kNasty[pick(std::size(kNasty))];
    }

    float velocity() {
        static constexpr float kNasty[] = {std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -1.0f,
                                           0.0f,
                                           1.0f,
                                           7.5f,
                                           1e30f};
        if (chance(0.8)) return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
        return kNasty[pick(std::size(kNasty))];
    }

    int32 blockSize() {
        if (chance(0.05)) return 0;
        if (chance(0.3)) return 1 + static_cast<int32>(pick(64));
        return static_cast<int32>(pick(kMaxBlock + 1));
    }

    // Up to a dozen queues; IDs from 85 on must be skipped by the plug-in.
    void fillParameters(host::ParameterChanges& changes, int32 numSamples) {
        changes.clear();
        const int points = static_cast<int>(pick(13));
        for (int k = 0; k < points; ++k) {
            const auto id = static_cast<Vst::ParamID>(chance(0.05) ? kParamCount + pick(1000) : pick(kParamCount));
            changes.add(id, static_cast<int32>(pick(static_cast<std::size_t>(numSamples) + 2)), paramValue());
        }
    }

    // A note storm in increasing offset order, a few of them beyond the block.
    void fillEvents(host::EventList& events, int32 numSamples) {
        events.clear();
        const int count = chance(0.3) ? 0 : static_cast<int>(pick(65));
        std::vector<int32> offsets(static_cast<std::size_t>(count));
        for (auto& o : offsets)
            o = static_cast<int32>(pick(static_cast<std::size_t>(numSamples) + 4));
        std::sort(offsets.begin(), offsets.end());
        for (int32 offset : offsets) {
            const auto pitch = static_cast<int16>(static_cast<int>(pick(141)) - 6); // -6 .. 134
            const auto channel = static_cast<int16>(pick(16));
            const auto noteId = chance(0.5) ? -1 : static_cast<int32>(pick(100));
            if (chance(0.55)) {
                events.addNoteOn(offset, pitch, velocity(), noteId, channel);
            } else if (chance(0.9)) {
                events.addNoteOff(offset, pitch, velocity(), noteId, channel); // mostly unmatched
            } else {
                Vst::Event e{};
                e.sampleOffset = offset;
                e.type = Vst::Event::kPolyPressureEvent;
                e.polyPressure.pitch = pitch;
                e.polyPressure.pressure = velocity();
                events.addEvent(e);
            }
        }
    }

    // Transport: usually a running song, sometimes stopped, jumping, broken, or absent.
    Vst::ProcessContext* context(int32 numSamples) {
        if (chance(0.05)) return nullptr;
        if (chance(0.1)) transport.playing = !transport.playing;
        if (chance(0.05)) {
            static constexpr double kPositions[] = {-1e6,
                                                    -3.25,
                                                    0.0,
                                                    1e8,
                                                    1e9,
                                                    5e15,
                                                    std::numeric_limits<double>::quiet_NaN(),
                                                    std::numeric_limits<double>::infinity()};
            transport.projectTimeMusic = kPositions[pick(std::size(kPositions))];
        }
        if (chance(0.05)) {
            static constexpr double kTempos[] = {0.0,
                                                 -120.0,
                                                 1e-3,
                                                 20.0,
                                                 130.0,
                                                 999.0,
                                                 1e6,
                                                 std::numeric_limits<double>::quiet_NaN(),
                                                 std::numeric_limits<double>::infinity()};
            transport.tempo = kTempos[pick(std::size(kTempos))];
        }
        transport.tempoValid = !chance(0.05);
        transport.positionValid = !chance(0.05);
        host::fillProcessContext(transport, context_);
        transport.advance(numSamples);
        return &context_;
    }

    double sampleRate() {
        static constexpr double kEdges[] = {8000.0, 384000.0, 44100.0, 48000.0};
        if (chance(0.3)) return kEdges[pick(std::size(kEdges))];
        return std::uniform_real_distribution<double>(8000.0, 384000.0)(rng);
    }

    host::Transport transport;

private:
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }

    std::mt19937_64 rng;
    Vst::ProcessContext context_{};
};

// Proof that the counter sees the plug-in's own allocations (through the
// dynamic linker on Linux, the DLL's redirected imports on Windows): creating
// a processor is a `new` inside the module.
TEST(HostStress, AllocationCounterSeesThePluginsAllocations) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    const host::ClassInfo* processorClass = module->findClass(kVstAudioEffectClass);
    ASSERT_NE(processorClass, nullptr);
    test::ModuleAllocations allocations(*module);
    const std::size_t before = allocations.count();
    auto component = module->create<Vst::IComponent>(processorClass->cid);
    const std::size_t made = allocations.count() - before;
    ASSERT_TRUE(component);
    EXPECT_GT(made, 0u) << "the module allocates unseen: the allocation checks below would be blind";
}

TEST(HostStress, HostileHostNeverBreaksTheOutput) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    std::string error;
    auto plugin = PluginInstance::create(module, error);
    ASSERT_TRUE(plugin) << error;

    HostileHost host(0x5eed2024);
    host::ParameterChanges changes(16, 16);
    host::EventList events(80);
    host::ParameterChanges restore(static_cast<int>(kParamCount), 1);
    host::EventList oneNote(1);

    constexpr int kRuns = 8;
    constexpr int kBlocksPerRun = 300;
    std::size_t allocationsInProcess = 0;
    test::ModuleAllocations allocations(*module);
    long long samples = 0;
    for (int run = 0; run < kRuns; ++run) {
        const double rate = host.sampleRate();
        const int32 sampleSize = run % 2 == 0 ? Vst::kSample32 : Vst::kSample64;
        SCOPED_TRACE("run " + std::to_string(run) + " at " + std::to_string(rate) + " Hz, " +
                     (sampleSize == Vst::kSample32 ? "32" : "64") + "-bit");
        ASSERT_TRUE(plugin->start(rate, kMaxBlock, sampleSize));
        host.transport.sampleRate = rate;

        for (int b = 0; b < kBlocksPerRun; ++b) {
            const int32 n = host.blockSize();
            host.fillParameters(changes, n);
            host.fillEvents(events, n);
            Vst::ProcessContext* context = host.context(n);
            plugin->block()->fill(std::numeric_limits<double>::quiet_NaN()); // unwritten samples show up
            tresult result;
            const std::size_t before = allocations.count();
            result = plugin->process(n, &changes, &events, context);
            allocationsInProcess += allocations.count() - before;
            ASSERT_EQ(result, kResultOk) << "block " << b;
            const std::string bad = badSample(*plugin->block(), n);
            ASSERT_TRUE(bad.empty()) << "block " << b << " of " << n << " samples: " << bad;
            samples += n;
        }

        // Whatever the storm left behind, the default sound plays a note again.
        restore.clear();
        for (std::size_t i = 0; i < kParamCount; ++i)
            restore.add(static_cast<Vst::ParamID>(i), 0, normalizedDefaults()[i]);
        oneNote.clear();
        oneNote.addNoteOn(0, 45, 0.9f);
        host.transport = host::Transport{};
        host.transport.sampleRate = rate;
        double loudest = 0.0;
        const auto quarterSecond = static_cast<int32>(rate / 4.0);
        for (int32 done = 0; done < quarterSecond; done += 4096) {
            Vst::ProcessContext* context = host.context(4096);
            ASSERT_EQ(plugin->process(4096, done == 0 ? &restore : nullptr, done == 0 ? &oneNote : nullptr, context),
                      kResultOk);
            ASSERT_TRUE(badSample(*plugin->block(), 4096).empty());
            loudest = std::max(loudest, peak(*plugin->block(), 4096));
        }
        EXPECT_GT(loudest, 0.01) << "a held note at the default sound is silent after the storm";
        plugin->stop();
    }
    EXPECT_EQ(allocationsInProcess, 0u) << "process allocated";
    EXPECT_GT(samples, 1000000) << "the storm rendered less than intended";
}

// A refused sample rate changes nothing: the plug-in keeps playing at the last one.
TEST(HostStress, RefusedSampleRatesLeaveTheLastSetupInForce) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    std::string error;
    auto plugin = PluginInstance::create(module, error);
    ASSERT_TRUE(plugin) << error;
    ASSERT_TRUE(plugin->start(22050.0, 512));
    plugin->stop();
    for (double rate : {7999.0, 384001.0, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(plugin->setupProcessing(rate, 512), kInvalidArgument);
    }
    ASSERT_EQ(plugin->setActive(true), kResultOk);
    plugin->setProcessing(true);
    host::EventList note(1);
    note.addNoteOn(0, 45, 0.9f);
    double loudest = 0.0;
    for (int b = 0; b < 16; ++b) {
        ASSERT_EQ(plugin->process(512, nullptr, b == 0 ? &note : nullptr, nullptr), kResultOk);
        ASSERT_TRUE(badSample(*plugin->block(), 512).empty());
        loudest = std::max(loudest, peak(*plugin->block(), 512));
    }
    EXPECT_GT(loudest, 0.01);
}

} // namespace
} // namespace zorvane

// The processor's getState and setState on the main thread while process runs
// on the audio thread, through the built bundle. Each state written holds one
// marker value in every sound parameter; each state read back must be exactly
// the last one written, never a mixture, while the audio thread keeps writing
// the live controls and playing notes. Run it under ThreadSanitizer too.

#include "host/event_list.h"
#include "host/memory_stream.h"
#include "host/module.h"
#include "host/parameter_changes.h"
#include "host/plugin_instance.h"
#include "params/param_specs.h"
#include "sequencer/sequencer_state.h"

#include "zorvane_bundle_path.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstring>
#include <thread>

namespace zorvane {
namespace {

using namespace Steinberg;

constexpr std::size_t kStateBytes = 12 + 8 * kParamCount;
// What the audio thread sends to the live controls.
constexpr double kLiveValues[] = {0.25, 0.75};

bool isLiveControl(std::size_t i) { return i >= index(ParamId::PitchBend) && i <= index(ParamId::AllNotesOff); }

host::Bytes uniformState(double marker) {
    host::Bytes b(kStateBytes);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    put32(0, 0x5A525653u);
    put32(4, 1);
    put32(8, kParamCount);
    const auto bits = std::bit_cast<std::uint64_t>(marker);
    for (std::size_t i = 0; i < kParamCount; ++i)
        for (int k = 0; k < 8; ++k)
            b[12 + 8 * i + k] = static_cast<std::uint8_t>(bits >> (8 * k));
    return b;
}

double valueAt(const host::Bytes& state, std::size_t i) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k)
        bits |= static_cast<std::uint64_t>(state[12 + 8 * i + k]) << (8 * k);
    return std::bit_cast<double>(bits);
}

// Empty when the state read back is the marker state; otherwise what differs.
std::string differences(const host::Bytes& state, double marker) {
    if (state.size() != kStateBytes + kSequencerTrailerBytes)
        return "state of " + std::to_string(state.size()) + " bytes";
    if (std::memcmp(state.data(), uniformState(marker).data(), 12) != 0) return "another header";
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const double v = valueAt(state, i);
        if (isLiveControl(i)) {
            // Set by the state to its default, or since then by the audio thread.
            if (v != normalizedDefaults()[i] && v != kLiveValues[0] && v != kLiveValues[1])
                return "live control " + std::to_string(i) + " = " + std::to_string(v);
        } else if (v != marker) {
            return "parameter " + std::to_string(i) + " = " + std::to_string(v) + ", marker " + std::to_string(marker);
        }
    }
    return {};
}

TEST(StateThreads, StateCallsDuringProcessNeverSeeAMixedState) {
    std::string error;
    auto module = host::PluginModule::load(ZORVANE_BUNDLE_PATH, error);
    ASSERT_TRUE(module) << error;
    auto plugin = host::PluginInstance::create(module, error);
    ASSERT_TRUE(plugin) << error;
    ASSERT_TRUE(plugin->start(48000.0, 256));

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> audioFailed{false};
    std::thread audio([&] {
        host::ParameterChanges changes(4, 4);
        host::EventList events(4);
        for (long b = 0; !stop.load(std::memory_order_relaxed); ++b) {
            changes.clear();
            events.clear();
            const auto n = static_cast<int32>(1 + b % 256);
            changes.add(static_cast<Vst::ParamID>(index(ParamId::PitchBend) + b % 4), static_cast<int32>(b % n),
                        kLiveValues[b % 2]);
            if (b % 3 == 0) events.addNoteOn(0, static_cast<int16>(30 + b % 40), 0.8f);
            if (b % 5 == 0) events.addNoteOff(n - 1, static_cast<int16>(30 + (b + 7) % 40));
            if (plugin->process(n, &changes, &events, nullptr) != kResultOk) audioFailed = true;
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });

    constexpr int kStates = 20000;
    int mismatches = 0;
    std::string firstMismatch;
    const long blocksBefore = blocks.load();
    for (int k = 0; k < kStates; ++k) {
        const double marker = static_cast<double>(k % 997 + 1) / 1000.0; // (0, 1), exact through the stream
        if (plugin->setProcessorState(uniformState(marker)) != kResultOk) {
            ++mismatches;
            if (firstMismatch.empty()) firstMismatch = "setState refused state " + std::to_string(k);
            continue;
        }
        // Read it back a few times while the audio thread goes on.
        for (int r = 0; r < 3; ++r) {
            host::Bytes state;
            const tresult result = plugin->getProcessorState(state);
            const std::string diff = result == kResultOk ? differences(state, marker) : "getState failed";
            if (!diff.empty()) {
                ++mismatches;
                if (firstMismatch.empty()) firstMismatch = "state " + std::to_string(k) + ": " + diff;
            }
        }
    }
    const long blocksDuring = blocks.load() - blocksBefore;
    stop = true;
    audio.join();

    EXPECT_EQ(mismatches, 0) << firstMismatch;
    EXPECT_FALSE(audioFailed.load());
    // Without overlap the test proves nothing.
    EXPECT_GT(blocksDuring, 20) << "the audio thread hardly ran while the states were exchanged";
    plugin->stop();
}

} // namespace
} // namespace zorvane

// Whole-engine properties: output independent of the host's block size, and no
// heap allocation inside process.
#include "processor_fixture.h"

#include "params/param_specs.h"
#include "support/alloc_counter.h"
#include "support/sounds.h"
#include "tools/render/acid_line.h"

#include <random>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace zorvane {
namespace {

struct TimedPoint {
    int at;
    ParamId id;
    double value;
};
struct TimedNote {
    int at;
    int pitch;
    float velocity; // 0 = note-off
};

struct Timeline {
    int length = 0;
    std::vector<TimedPoint> points; // sorted by time
    std::vector<TimedNote> notes;   // sorted by time
};

// The render tool's acid line for two seconds (sliding notes that overlap,
// accents, rests), with automation of continuous and stepped parameters and of
// the live controls.
Timeline acidLine(std::initializer_list<test::PlainSetting> sound = {}) {
    Timeline t;
    for (const auto& [id, plain] : sound)
        t.points.push_back({0, id, plainToNormalized(id, plain)});
    t.length = 96000;
    struct {
        std::vector<TimedNote>& notes;
        int at = 0;
        void noteOn(int pitch, int velocity) { notes.push_back({at, pitch, static_cast<float>(velocity) / 127.0f}); }
        void noteOff(int pitch) { notes.push_back({at, pitch, 0.0f}); }
    } sink{t.notes};
    for (; sink.at < t.length; ++sink.at)
        render::acidLineEvents(sink.at, 3000, sink);
    for (int at = 0; at < t.length; at += 97) {
        const double phase = at / static_cast<double>(t.length);
        t.points.push_back({at, ParamId::Cutoff, 0.2 + 0.6 * phase});
        if (at % (97 * 7) == 0) t.points.push_back({at, ParamId::Resonance, 0.5 + 0.4 * std::sin(at * 1e-3)});
    }
    t.points.push_back({5003, ParamId::Waveform, 1.0});
    t.points.push_back({20011, ParamId::Morph, 0.6});
    t.points.push_back({30001, ParamId::AmpEnvelopeMode, 1.0});
    t.points.push_back({40013, ParamId::PitchBend, 0.8});
    t.points.push_back({45007, ParamId::ModWheel, 0.5});
    t.points.push_back({50021, ParamId::SustainPedal, 1.0});
    t.points.push_back({60029, ParamId::SustainPedal, 0.0});
    t.points.push_back({65003, ParamId::Waveform, 1.0 / 3.0 * 3.0});
    t.points.push_back({70001, ParamId::MonoCheck, 1.0});
    t.points.push_back({80009, ParamId::Bypass, 1.0});
    t.points.push_back({82003, ParamId::Bypass, 0.0});
    std::stable_sort(t.points.begin(), t.points.end(), [](auto& a, auto& b) { return a.at < b.at; });
    return t;
}

struct Rendered {
    std::vector<float> left, right;
    std::size_t allocations = 0;
};

Rendered renderTimeline(const Timeline& t, int blockSize) {
    test::ProcessorRig rig(48000.0, Steinberg::Vst::kSample32, 4096);
    rig.transport(false, 128.0, 0.0, Steinberg::Vst::ProcessContext::kTempoValid);
    Rendered out;
    out.left.reserve(t.length);
    out.right.reserve(t.length);
    std::size_t pi = 0, ni = 0;
    for (int start = 0; start < t.length; start += blockSize) {
        const int n = std::min(blockSize, t.length - start);
        for (; pi < t.points.size() && t.points[pi].at < start + n; ++pi)
            rig.param(index(t.points[pi].id), t.points[pi].at - start, t.points[pi].value);
        for (; ni < t.notes.size() && t.notes[ni].at < start + n; ++ni) {
            const TimedNote& e = t.notes[ni];
            if (e.velocity > 0.0f)
                rig.noteOn(e.at - start, static_cast<Steinberg::int16>(e.pitch), e.velocity);
            else
                rig.noteOff(e.at - start, static_cast<Steinberg::int16>(e.pitch));
        }
        test::AllocationScope scope;
        rig.process(n);
        out.allocations += scope.allocations();
        out.left.insert(out.left.end(), rig.left32.begin(), rig.left32.begin() + n);
        out.right.insert(out.right.end(), rig.right32.begin(), rig.right32.begin() + n);
    }
    return out;
}

class EngineProperties : public ::testing::TestWithParam<bool> {
protected:
    // false: the default sound; true: every effect stage engaged.
    Timeline line() const { return GetParam() ? acidLine(test::kEverythingEngaged) : acidLine(); }
};

TEST_P(EngineProperties, BlockSizeNeverChangesTheOutput) {
    const Timeline t = line();
    const Rendered reference = renderTimeline(t, 4096);
    float peak = 0.0f;
    for (float v : reference.left)
        peak = std::max(peak, std::fabs(v));
    ASSERT_GT(peak, 0.01f); // not silence: the comparison below means something
    for (int block : {1, 7, 64}) {
        const Rendered r = renderTimeline(t, block);
        ASSERT_EQ(r.left.size(), reference.left.size());
        std::size_t firstDiff = r.left.size();
        for (std::size_t i = 0; i < r.left.size(); ++i)
            if (std::memcmp(&r.left[i], &reference.left[i], sizeof(float)) != 0 ||
                std::memcmp(&r.right[i], &reference.right[i], sizeof(float)) != 0) {
                firstDiff = i;
                break;
            }
        EXPECT_EQ(firstDiff, r.left.size()) << "block " << block << " differs at sample " << firstDiff;
    }
}

TEST_P(EngineProperties, ProcessNeverAllocates) {
    const Timeline t = line();
    for (int block : {1, 64, 4096})
        EXPECT_EQ(renderTimeline(t, block).allocations, 0u) << "block " << block;
    // The counter does see allocations, so a zero above means something. A
    // new-expression may be optimised away (clang does); a direct call of the
    // replaceable allocation function may not, and the volatile keeps its result.
    test::AllocationScope scope;
    void* volatile probe = ::operator new(100);
    ::operator delete(probe);
    EXPECT_EQ(scope.allocations(), 1u);
}

TEST_P(EngineProperties, OutputIsFiniteAndWithinTheLimiter) {
    const Rendered r = renderTimeline(line(), 512);
    for (std::size_t i = 0; i < r.left.size(); ++i) {
        ASSERT_TRUE(std::isfinite(r.left[i]) && std::isfinite(r.right[i])) << i;
        ASSERT_LE(std::fabs(r.left[i]), 0.95f);
        ASSERT_LE(std::fabs(r.right[i]), 0.95f);
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, EngineProperties, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "EverythingEngaged" : "DefaultSound"; });

// Any parameter values, extremes included, and any notes: every sample finite
// and inside the limiter's bound.
TEST(EngineRandomised, AnyParametersStayFiniteAndBounded) {
    std::mt19937_64 rng(0x5EED2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> pitch(0, 127);
    for (int set = 0; set < 48; ++set) {
        SynthEngine e;
        e.prepare(set % 3 == 0 ? 8000.0 : (set % 3 == 1 ? 48000.0 : 192000.0));
        for (std::uint32_t id = 0; id < kParamCount; ++id) {
            if (id == index(ParamId::AllNotesOff)) continue;
            const double r = unit(rng);
            // A third of the values sit on the ends of their ranges.
            const double v = r < 0.17 ? 0.0 : (r < 0.34 ? 1.0 : unit(rng));
            e.setParameter(id, v);
        }
        if (set % 4 == 0) e.setParameter(index(ParamId::Bypass), 0.0);
        e.reset();
        e.setTempo(30.0 + 270.0 * unit(rng));
        for (int n = 0; n < 12000; ++n) {
            if (n % 1500 == 0) e.noteOn(pitch(rng), static_cast<float>(unit(rng)), -1);
            if (n % 1500 == 900) e.noteOff(pitch(rng), -1);
            const Stereo f = e.renderSample();
            ASSERT_TRUE(std::isfinite(f.left) && std::isfinite(f.right)) << "set " << set << " sample " << n;
            ASSERT_LE(std::fabs(f.left), 0.95) << "set " << set;
            ASSERT_LE(std::fabs(f.right), 0.95) << "set " << set;
        }
    }
}

} // namespace
} // namespace zorvane

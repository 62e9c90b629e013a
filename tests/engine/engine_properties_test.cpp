// Whole-engine properties: output independent of the host's block size, and no
// heap allocation inside process.
#include "processor_fixture.h"

#include "params/param_specs.h"
#include "support/alloc_counter.h"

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

// A busy two-second acid line: overlapping (sliding) notes, accents, rests,
// automation of continuous and stepped parameters and of the live controls.
Timeline acidLine() {
    Timeline t;
    t.length = 96000;
    const int step = 3000;
    const int pitches[] = {36, 48, 36, 39, 0, 41, 36, 43, 48, 0, 36, 46, 39, 36, 0, 43};
    for (int i = 0; i < 32; ++i) {
        const int p = pitches[i % 16];
        if (!p) continue;
        const int on = i * step;
        const bool slide = i % 5 == 2;
        const float vel = i % 4 == 0 ? 1.0f : 0.6f;
        t.notes.push_back({on, p, vel});
        t.notes.push_back({on + (slide ? step + 700 : step / 2), p, 0.0f});
    }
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
    std::stable_sort(t.notes.begin(), t.notes.end(), [](auto& a, auto& b) { return a.at < b.at; });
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
        // One queue per parameter id in this block, points in time order.
        std::vector<test::ParamQueue*> queues(kParamCount, nullptr);
        for (; pi < t.points.size() && t.points[pi].at < start + n; ++pi) {
            const TimedPoint& p = t.points[pi];
            auto& q = queues[index(p.id)];
            if (!q) q = &rig.params.queue(index(p.id));
            q->add(p.at - start, p.value);
        }
        for (; ni < t.notes.size() && t.notes[ni].at < start + n; ++ni) {
            const TimedNote& e = t.notes[ni];
            if (e.velocity > 0.0f)
                rig.events.noteOn(e.at - start, static_cast<Steinberg::int16>(e.pitch), e.velocity);
            else
                rig.events.noteOff(e.at - start, static_cast<Steinberg::int16>(e.pitch));
        }
        test::AllocationScope scope;
        rig.process(n);
        out.allocations += scope.allocations();
        out.left.insert(out.left.end(), rig.left32.begin(), rig.left32.begin() + n);
        out.right.insert(out.right.end(), rig.right32.begin(), rig.right32.begin() + n);
    }
    return out;
}

TEST(EngineProperties, BlockSizeNeverChangesTheOutput) {
    const Timeline t = acidLine();
    const Rendered reference = renderTimeline(t, 4096);
    float peak = 0.0f;
    for (float v : reference.left) peak = std::max(peak, std::fabs(v));
    ASSERT_GT(peak, 0.05f);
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

TEST(EngineProperties, ProcessNeverAllocates) {
    const Timeline t = acidLine();
    for (int block : {1, 64, 4096}) EXPECT_EQ(renderTimeline(t, block).allocations, 0u) << "block " << block;
    // The counter does see allocations, so a zero above means something.
    test::AllocationScope scope;
    auto* probe = new std::vector<int>(100);
    delete probe;
    EXPECT_GE(scope.allocations(), 2u);
}

TEST(EngineProperties, OutputIsFiniteAndWithinTheLimiter) {
    const Rendered r = renderTimeline(acidLine(), 512);
    for (std::size_t i = 0; i < r.left.size(); ++i) {
        ASSERT_TRUE(std::isfinite(r.left[i]) && std::isfinite(r.right[i])) << i;
        ASSERT_LE(std::fabs(r.left[i]), 0.95f);
        ASSERT_LE(std::fabs(r.right[i]), 0.95f);
    }
}

} // namespace
} // namespace zorvane

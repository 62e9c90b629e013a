// The rests where nothing is heard: the voice asleep after 2 s of silence, a
// stage resting while its amount is 0. They change the sound only by what
// their cleared states leave out, which must stay at least 60 dB below the
// sound itself over a render, against an engine that never rests, and must
// never click as sound returns.

#include "tools/render/acid_line.h"
#include "engine_fixture.h"
#include "support/sounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace zorvane {
namespace {

using test::setPlain;

constexpr double kRate = 48000.0;

struct Comparison {
    double signalEnergy = 0.0;
    double differenceEnergy = 0.0;
    double largestDifference = 0.0;
    std::size_t largestAt = 0;
    std::size_t frames = 0;
    double ratioDb() const { return 10.0 * std::log10(differenceEnergy / signalEnergy); }
};

// Both engines under the same script; `script(e, at)` runs before frame `at`.
class Pair {
public:
    explicit Pair(const std::function<void(SynthEngine&)>& sound) : resting_(kRate), running_(kRate) {
        running_.setRestWhereInaudible(false);
        running_.setRestWhereSilent(false);
        for (SynthEngine* e : {&resting_, &running_}) {
            sound(*e);
            e->reset();
        }
    }
    template <class F> void both(F&& f) {
        f(resting_);
        f(running_);
    }
    void render(std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) {
            const bool asleep = resting_.voice().asleep;
            const Stereo a = resting_.renderSample();
            const Stereo b = running_.renderSample();
            if (asleep && !resting_.voice().asleep) wakes_.push_back(c_.frames);
            restingLeft_.push_back(a.left);
            runningLeft_.push_back(b.left);
            for (const auto& [x, y] : {std::pair{a.left, b.left}, std::pair{a.right, b.right}}) {
                const double d = x - y;
                c_.signalEnergy += y * y;
                c_.differenceEnergy += d * d;
                if (std::fabs(d) > c_.largestDifference) {
                    c_.largestDifference = std::fabs(d);
                    c_.largestAt = c_.frames;
                }
            }
            ++c_.frames;
        }
    }
    // Two bars of the built-in acid line at 130 BPM.
    void phrase() {
        constexpr long kStep = 5538; // a sixteenth at 130 BPM
        for (long n = 0; n < 32 * kStep + kStep; ++n) {
            struct Sink {
                Pair& p;
                void noteOn(int key, int velocity) {
                    p.both([&](SynthEngine& e) { e.noteOn(key, velocity / 127.0, -1); });
                }
                void noteOff(int key) {
                    p.both([&](SynthEngine& e) { e.noteOff(key, -1); });
                }
            };
            if (n < 32 * kStep) render::acidLineEvents(n, kStep, Sink{*this});
            render(1);
        }
    }
    void pause(double seconds) { render(static_cast<std::size_t>(seconds * kRate)); }
    const Comparison& comparison() const { return c_; }
    SynthEngine& resting() { return resting_; }
    const std::vector<std::size_t>& voiceWakes() const { return wakes_; }
    // The largest step between two neighbouring samples of the left channel
    // in frames [from, from + count), resting and running.
    std::pair<double, double> largestSteps(std::size_t from, std::size_t count) const {
        double a = 0.0, b = 0.0;
        for (std::size_t i = from + 1; i < from + count && i < restingLeft_.size(); ++i) {
            a = std::max(a, std::fabs(restingLeft_[i] - restingLeft_[i - 1]));
            b = std::max(b, std::fabs(runningLeft_[i] - runningLeft_[i - 1]));
        }
        return {a, b};
    }

private:
    std::vector<std::size_t> wakes_;
    std::vector<double> restingLeft_, runningLeft_;
    test::PreparedEngine resting_;
    test::PreparedEngine running_;
    Comparison c_;
};

void report(const std::string& what, const Comparison& c) {
    std::printf("%s: difference %.1f dB of the signal's energy; largest sample difference %.3g at %.4f s\n",
                what.c_str(), c.ratioDb(), c.largestDifference, static_cast<double>(c.largestAt) / kRate);
    ::testing::Test::RecordProperty(what + " dB", std::to_string(c.ratioDb()));
}

void defaultSound(SynthEngine&) {}
void everything(SynthEngine& e) {
    for (const auto& [id, plain] : test::kEverythingEngaged)
        setPlain(e, id, plain);
}

struct Automation {
    ParamId id;
    double rest;   // the value at which the stage is not heard
    double amount; // while raised
};

// Four phrases with pauses between them; with an automation, the amount sits
// at its resting value for the first two phrases (longer than the delay's
// line), is raised as the third one starts and goes back as the fourth does.
void renderPhrases(Pair& p, double pauseSeconds, const Automation* automation) {
    for (int k = 0; k < 4; ++k) {
        if (automation && k == 2) p.both([&](SynthEngine& e) { setPlain(e, automation->id, automation->amount); });
        if (automation && k == 3) p.both([&](SynthEngine& e) { setPlain(e, automation->id, automation->rest); });
        p.phrase();
        p.pause(pauseSeconds);
    }
}

TEST(InaudibleRest, PhrasesWithPausesStayBelowMinus60Db) {
    // In pauses of 3 s the stages at 0 rest and the voice does not sleep yet:
    // its contours take about as long to reach 0 after the default release.
    for (const auto& [name, sound] : {std::pair{"default", &defaultSound}, std::pair{"every stage", &everything}}) {
        Pair p(sound);
        renderPhrases(p, 3.0, nullptr);
        report(std::string(name) + ", pauses of 3 s", p.comparison());
        EXPECT_LT(p.comparison().ratioDb(), -60.0) << name;
        EXPECT_TRUE(p.voiceWakes().empty()) << name;
    }
}

TEST(InaudibleRest, AmountsFromZeroAndBackStayBelowMinus60Db) {
    const Automation automations[] = {
        {ParamId::PhaserDryWet, 0.0, 60.0},     {ParamId::FlangerDryWet, 0.0, 45.0},
        {ParamId::CompressorDryWet, 0.0, 70.0}, {ParamId::GatorDepth, 0.0, 80.0},
        {ParamId::CrusherDryWet, 0.0, 30.0},    {ParamId::DelayDryWet, 0.0, 30.0},
        {ParamId::ReverbDryWet, 0.0, 25.0},     {ParamId::DistortionDryWet, 0.0, 40.0},
        {ParamId::SpatialWidth, 100.0, 160.0}, // at 100 % the default spatializer passes its input
    };
    for (const Automation& a : automations) {
        Pair p([&](SynthEngine& e) { setPlain(e, a.id, a.rest); });
        renderPhrases(p, 3.0, &a);
        const std::string what = std::string(specOf(a.id).name) + " 0 -> x -> 0";
        report(what, p.comparison());
        EXPECT_LT(p.comparison().ratioDb(), -60.0) << what;
    }
}

// After 6 s of silence the voice sleeps; the next note starts from its
// cleared ladder without a click: no step between neighbouring samples in its
// first 10 ms larger than the running voice's own.
TEST(InaudibleRest, AVoiceWokenFromSleepDoesNotClick) {
    for (const auto& [name, sound] : {std::pair{"default", &defaultSound}, std::pair{"every stage", &everything}}) {
        Pair p(sound);
        renderPhrases(p, 6.0, nullptr);
        report(std::string(name) + ", pauses of 6 s (the voice sleeps)", p.comparison());
        ASSERT_EQ(p.voiceWakes().size(), 3u) << name;
        for (const std::size_t wake : p.voiceWakes()) {
            const auto [resting, running] = p.largestSteps(wake, static_cast<std::size_t>(0.01 * kRate));
            std::printf("  wake at %.3f s: largest step %.3g resting, %.3g running\n", wake / kRate, resting, running);
            EXPECT_LE(resting, running * 1.25) << name << ", wake at sample " << wake;
        }
    }
}

} // namespace
} // namespace zorvane

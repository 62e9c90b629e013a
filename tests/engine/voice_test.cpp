#include "engine/amp_envelope.h"
#include "engine/biquad.h"
#include "engine/oscillator.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <cmath>
#include <utility>

namespace zorvane {
namespace {

using test::phaseDelta;
using test::PreparedEngine;
using test::render;
using test::setPlain;

TEST(Oscillator, Note69RunsAt440HzAndHighNotesAreCapped) {
    const struct {
        double rate;
        int note;
        int octave;
        int transpose;
        double hz;
    } cases[] = {
        {48000.0, 69, 0, 0, 440.0},         {44100.0, 81, 0, 0, 880.0},
        {48000.0, 57, 1, 0, 440.0},         {48000.0, 127, 3, 24, 0.18 * 48000.0}, // 8640 Hz cap
        {8000.0, 127, 0, 0, 0.18 * 8000.0},
    };
    for (const auto& c : cases) {
        SynthEngine e;
        e.prepare(c.rate);
        setPlain(e, ParamId::Octave, c.octave);
        setPlain(e, ParamId::Transpose, c.transpose);
        e.noteOn(c.note, 0.5f, -1);
        render(e, 32);
        const double before = e.voice().oscPhase;
        e.renderSample();
        EXPECT_NEAR(phaseDelta(before, e.voice().oscPhase), c.hz / c.rate, 1e-12) << c.note << " at " << c.rate;
    }
}

TEST(Oscillator, PitchBendShiftsBySemitones) {
    PreparedEngine e;
    e.setParameter(static_cast<std::uint32_t>(ParamId::PitchBend), 1.0); // +2 st
    e.reset();                                                           // snap the smoothing
    e.noteOn(67, 0.5f, -1);
    const double before = e.voice().oscPhase;
    e.renderSample();
    EXPECT_NEAR(phaseDelta(before, e.voice().oscPhase), 440.0 / 48000.0, 1e-12);
}

// One engine through a row of pitch changes: the increment must follow each one,
// however long the pitch sat still before it, and a new rate under the same pitch.
TEST(Oscillator, IncrementFollowsEveryPitchChangeAndANewRate) {
    PreparedEngine e;
    const auto increment = [&] {
        const double before = e.voice().oscPhase;
        e.renderSample();
        return phaseDelta(before, e.voice().oscPhase) / 2.0;
    };
    const double wholeTone = std::exp2(2.0 / 12.0);
    e.noteOn(69, 0.5f, -1);
    render(e, 4800);
    EXPECT_NEAR(increment(), 440.0 / 96000.0, 1e-15);
    setPlain(e, ParamId::Octave, 1);
    render(e, 32);
    EXPECT_NEAR(increment(), 880.0 / 96000.0, 1e-15);
    e.prepare(96000.0);
    e.noteOn(69, 0.5f, -1);
    render(e, 32);
    EXPECT_NEAR(increment(), 880.0 / 192000.0, 1e-15);
    e.setParameter(index(ParamId::PitchBend), 1.0); // +2 st, smoothed
    render(e, 96000);
    EXPECT_NEAR(increment(), 880.0 * wholeTone / 192000.0, 1e-14);
    e.noteOn(57, 0.5f, -1); // LEGATO over the held key: glides an octave down
    render(e, 96000);
    EXPECT_NEAR(increment(), 440.0 * wholeTone / 192000.0, 1e-14);
}

TEST(Oscillator, BandLimitedEdgesStayInsideTheSwing) {
    const double dt = 0.05;
    // Right after an edge the corrected value lies strictly between the levels.
    for (double p : {0.01, 0.03, 0.51, 0.53}) {
        const double v = oscillatorValue(3, p, dt);
        EXPECT_GT(v, -1.0);
        EXPECT_LT(v, 1.0);
    }
    EXPECT_EQ(oscillatorValue(3, 0.25, dt), 1.0);
    EXPECT_EQ(oscillatorValue(3, 0.75, dt), -1.0);
    EXPECT_NEAR(oscillatorValue(0, 0.5, dt), 0.0, 1e-15);
    EXPECT_NEAR(oscillatorValue(1, 0.75, dt), -0.5, 1e-15);
    EXPECT_NEAR(oscillatorValue(2, 0.25, dt), 1.0, 1e-15);
    // The saw's residual shrinks the wrap from a jump of 2 to a small symmetric step.
    const double before = oscillatorValue(0, 0.999, 0.01), after = oscillatorValue(0, 0.001, 0.01);
    EXPECT_NEAR(before + after, 0.0, 1e-12);
    EXPECT_LT(before - after, 0.5);
}

TEST(Decimator, ButterworthSectionsPassDcAndCutNyquist) {
    Biquad a, b;
    designLowpass(a, 0.42 * 48000.0, 96000.0, 0.5411961);
    designLowpass(b, 0.42 * 48000.0, 96000.0, 1.306563);
    double dc = 0.0, ny = 0.0;
    for (int i = 0; i < 4000; ++i) {
        dc = b.step(a.step(1.0));
    }
    a.clearState();
    b.clearState();
    double peak = 0.0;
    for (int i = 0; i < 4000; ++i) {
        ny = b.step(a.step(i % 2 ? 1.0 : -1.0));
        if (i > 3000) peak = std::fmax(peak, std::fabs(ny));
    }
    EXPECT_NEAR(dc, 1.0, 1e-9);
    EXPECT_LT(peak, 0.01);
    Biquad fresh;
    EXPECT_EQ(fresh.step(0.3), 0.3); // undesigned sections pass their input
}

TEST(VoiceCutoff, EnvelopeOpensUpToTheLimit) {
    // Cutoff 14000 with the envelope open: fc stops at 18 kHz above ~42.9 kHz and at 0.42 fs below.
    const struct {
        double rate;
        double limit;
    } cases[] = {{48000.0, 18000.0}, {44100.0, 18000.0}, {32000.0, 13440.0}};
    for (const auto& c : cases) {
        SynthEngine e;
        e.prepare(c.rate);
        setPlain(e, ParamId::Cutoff, 14000.0);
        e.reset();
        e.noteOn(60, 1.0f, -1);
        EXPECT_NEAR(e.filterCutoff(), c.limit, 1e-9) << c.rate;
    }
}

TEST(VoiceCutoff, EnvelopeAccentAndModWheelInOctaves) {
    PreparedEngine e;
    setPlain(e, ParamId::Cutoff, 200.0);
    setPlain(e, ParamId::Envelope, 2.0);
    setPlain(e, ParamId::Accent, 100.0);
    setPlain(e, ParamId::ModWheel, 50.0); // one octave
    e.reset();
    EXPECT_NEAR(e.filterCutoff(), 400.0, 1e-9); // envelope at rest
    e.noteOn(60, 0.7f, -1);                     // no accent
    EXPECT_NEAR(e.filterCutoff(), 200.0 * std::exp2(1.0 + 2.0), 1e-9);
    e.noteOn(62, 1.0f, -1); // full accent: 65 % deeper
    EXPECT_NEAR(e.filterCutoff(), 200.0 * std::exp2(1.0 + 2.0 * 1.65), 1e-9);

    PreparedEngine low;
    setPlain(low, ParamId::Cutoff, 30.0);
    setPlain(low, ParamId::Envelope, 0.0);
    low.reset();
    low.noteOn(60, 1.0f, -1);
    EXPECT_NEAR(low.filterCutoff(), 30.0, 1e-12);
}

// The voice makes each sample's ladder coefficients during the sample before.
// Through every kind of change between two steps, the coefficients it runs with
// must be, bit for bit, the ones made from its inputs as they are then.
TEST(VoiceCutoff, TheLadderRunsOnCoefficientsOfItsCurrentInputs) {
    ParamValues plain{};
    const ParamValues& normalized = normalizedDefaults();
    for (std::size_t i = 0; i < kParamCount; ++i)
        plain[i] = normalizedToPlain(paramAt(i), normalized[i]);
    Voice v;
    v.prepare(48000.0, 0.002);
    v.reset(0.0);
    v.updateCoefficients(plain);
    struct Change {
        int at;
        const char* what;
        void (*apply)(Voice&, ParamValues&);
    };
    const Change changes[] = {
        {10, "trigger", [](Voice& v, ParamValues&) { v.trigger(); }},
        {500, "accent", [](Voice& v, ParamValues&) { v.setVelocity(1.0); }},
        {900, "wheel", [](Voice& v, ParamValues&) { v.setLiveControls(0.0, 37.5); }},
        {901, "bend only", [](Voice& v, ParamValues&) { v.setLiveControls(1.5, 37.5); }},
        {1200, "cutoff", [](Voice&, ParamValues& p) { p[ParamId::Cutoff] = 1234.5; }},
        {1300, "resonance", [](Voice&, ParamValues& p) { p[ParamId::Resonance] = 95.0; }},
        {1400, "drive", [](Voice&, ParamValues& p) { p[ParamId::FilterDrive] = 11.0; }},
        {1500, "envelope", [](Voice&, ParamValues& p) { p[ParamId::Envelope] = 0.0; }},
        {2600, "envelope back", [](Voice&, ParamValues& p) { p[ParamId::Envelope] = 5.0; }},
        {2700, "retrigger", [](Voice& v, ParamValues&) { v.trigger(); }},
        {3000, "new rate", [](Voice& v, ParamValues&) { v.prepare(96000.0, 0.001); }},
        {3100, "reset", [](Voice& v, ParamValues&) { v.reset(0.0); }},
    };
    const auto same = [](const LadderCoefs& a, const LadderCoefs& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    std::size_t next = 0;
    v.gate = true;
    for (int n = 0; n < 3500; ++n) {
        for (; next < std::size(changes) && changes[next].at == n; ++next) {
            ParamValues before = plain;
            changes[next].apply(v, plain);
            if (plain != before) v.updateCoefficients(plain);
        }
        const LadderCoefs fresh =
            LadderCoefs::make(v.filterCutoff(v.modWheel), v.sampleRate, v.resonanceK, v.driveGain, v.driveRoot);
        ASSERT_TRUE(same(v.currentLadder(), fresh))
            << "sample " << n << " after " << (next > 0 ? changes[next - 1].what : "nothing");
        v.step();
    }
}

TEST(AmpEnvelope, AttackDecaySustainReleaseTimings) {
    PreparedEngine e; // 48 kHz; attack 2 ms, decay 180 ms, sustain 70 %, release 55 ms
    e.noteOn(60, 1.0f, -1);
    EXPECT_DOUBLE_EQ(e.voice().ampEnv.attackStep, 1.0 / 96.0);
    render(e, 95);
    EXPECT_EQ(e.voice().ampEnv.stage, AmpStage::Attack);
    e.renderSample();
    EXPECT_EQ(e.voice().ampEnv.stage, AmpStage::Decay);
    EXPECT_EQ(e.voice().ampEnv.levelNow(), 1.0);

    // Half-way through the decay.
    render(e, 4320);
    EXPECT_NEAR(e.voice().ampEnv.stageTime, 0.5, 1e-9);
    EXPECT_NEAR(e.voice().ampEnv.levelNow(), 0.7 + 0.3 * 0.0306534, 1e-6);
    render(e, 4320);
    EXPECT_EQ(e.voice().ampEnv.stage, AmpStage::Sustain);
    EXPECT_EQ(e.voice().ampEnv.levelNow(), e.voice().ampEnv.sustain); // lands exactly on the sustain level
    EXPECT_NEAR(e.voice().ampEnv.levelNow(), 0.7, 1e-12);

    e.noteOff(60, -1);
    EXPECT_EQ(e.voice().ampEnv.stage, AmpStage::Release);
    render(e, 2639); // 55 ms = 2640 samples
    EXPECT_EQ(e.voice().ampEnv.stage, AmpStage::Release);
    EXPECT_GT(e.voice().ampEnv.levelNow(), 0.0);
    e.renderSample();
    EXPECT_EQ(e.voice().ampEnv.stage, AmpStage::Idle);
    EXPECT_EQ(e.voice().ampEnv.levelNow(), 0.0);
}

TEST(AmpEnvelope, ReleaseAndRetriggerStartFromTheCurrentLevel) {
    AmpEnvelope env;
    env.attackStep = 0.1;
    env.releaseStep = 0.25;
    env.trigger();
    for (int i = 0; i < 4; ++i)
        env.step();
    EXPECT_NEAR(env.level, 0.4, 1e-12);
    env.release();
    EXPECT_NEAR(env.startLevel, 0.4, 1e-12);
    env.step();
    EXPECT_LT(env.level, 0.4);
    env.step();
    const double mid = env.level;
    env.trigger();
    EXPECT_EQ(env.startLevel, mid);
    env.step();
    EXPECT_NEAR(env.level, mid + (1.0 - mid) * 0.1, 1e-12);
    // A release from Idle does nothing.
    AmpEnvelope idle;
    idle.release();
    EXPECT_EQ(idle.stage, AmpStage::Idle);
}

TEST(AmpEnvelope, AnUnheardLevelIsWorkedOutExactlyWhenRead) {
    AmpEnvelope heard, unheard;
    for (AmpEnvelope* e : {&heard, &unheard}) {
        e->attackStep = 0.25;
        e->decayStep = 0.01;
        e->releaseStep = 0.02;
        e->sustain = 0.6;
        e->trigger();
    }
    for (int i = 0; i < 300; ++i) {
        if (i == 40) heard.sustain = unheard.sustain = 0.3; // a control update mid-decay
        if (i == 70) {
            heard.release();
            unheard.release(); // reads the pending level as its start
        }
        if (i == 90) {
            heard.trigger();
            unheard.trigger();
        }
        if (i == 130) {
            heard.release();
            unheard.release();
        }
        heard.step(true);
        unheard.step(false);
        ASSERT_EQ(unheard.stage, heard.stage) << i;
        // Read only now and then, so the level stays pending over long stretches.
        if (i % 23 == 0) {
            ASSERT_EQ(unheard.currentLevel(), heard.level) << i;
        }
    }
}

TEST(AmpEnvelope, ZeroSustainHoldsSilenceUntilRelease) {
    AmpEnvelope env;
    env.sustain = 0.0;
    env.attackStep = 1.0;
    env.decayStep = 0.5;
    env.trigger();
    for (int i = 0; i < 4; ++i)
        env.step();
    EXPECT_EQ(env.stage, AmpStage::Sustain);
    EXPECT_EQ(env.level, 0.0);
    env.release();
    env.step();
    EXPECT_EQ(env.level, 0.0);
}

TEST(ClassicContour, RisesFastSinksWithTheFilterEnvelopeAndReleases) {
    PreparedEngine e;
    setPlain(e, ParamId::Accent, 0.0);
    e.reset();
    e.noteOn(60, 1.0f, -1);
    render(e, 480); // 10 ms = five time constants of the rise
    EXPECT_NEAR(e.voice().classicLevel, 0.7 + 0.3 * e.voice().filterEnv, 0.02);
    render(e, 48000 * 2);
    EXPECT_NEAR(e.voice().classicLevel, 0.7, 1e-3);

    e.noteOff(60, -1);
    const double start = e.voice().classicLevel;
    render(e, 2640); // 55 ms: one time constant
    EXPECT_NEAR(e.voice().classicLevel / start, std::exp(-1.0), 1e-3);
}

TEST(ClassicContour, AccentRaisesLevelAndEnvelopeDepth) {
    PreparedEngine e;
    setPlain(e, ParamId::Accent, 100.0);
    e.reset();
    e.noteOn(60, 1.0f, -1);
    render(e, 48000 * 3);
    EXPECT_NEAR(e.voice().classicLevel, 1.5 * 0.7, 1e-3);
}

TEST(AmpModeBlend, CrossfadesAndLandsExactly) {
    PreparedEngine e;
    e.noteOn(60, 1.0f, -1);
    render(e, 100);
    setPlain(e, ParamId::AmpEnvelopeMode, 1);
    e.renderSample();
    EXPECT_GT(e.voice().ampModeBlend, 0.0);
    EXPECT_LT(e.voice().ampModeBlend, 1.0);
    int n = 1;
    while (e.voice().ampModeBlend != 1.0 && n < 48000) {
        e.renderSample();
        ++n;
    }
    EXPECT_EQ(e.voice().ampModeBlend, 1.0);
    EXPECT_GT(n, 384); // more than one time constant of 8 ms
    // A reset never crossfades.
    e.setParameter(static_cast<std::uint32_t>(ParamId::AmpEnvelopeMode), 0.3);
    e.reset();
    EXPECT_EQ(e.voice().ampModeBlend, 0.0);
}

// A note whose velocity differs from the sounding one, in ADSR mode: the
// level factor glides instead of stepping the amplitude within a sample.
class AdsrVelocityChange : public ::testing::Test {
protected:
    void SetUp() override {
        setPlain(e, ParamId::AmpEnvelopeMode, 1);
        setPlain(e, ParamId::Accent, 100);
        e.reset();
    }

    // The largest change of the amplitude from one sample to the next over
    // `samples` samples.
    double largestStep(int samples) {
        double worst = 0.0, last = e.voice().amplitude;
        for (int i = 0; i < samples; ++i) {
            e.renderSample();
            worst = std::max(worst, std::fabs(e.voice().amplitude - last));
            last = e.voice().amplitude;
        }
        return worst;
    }

    // The ADSR amplitude as the note's own accent and velocity give it.
    double noteAmplitude() const {
        const Voice& v = e.voice();
        return (1.0 + 0.5 * v.accentLevel * v.accentAmount) * v.ampEnv.level * v.velocityGain;
    }

    PreparedEngine e;
};

TEST_F(AdsrVelocityChange, ALegatoNoteGlidesToItsLevelAndLandsOnIt) {
    setPlain(e, ParamId::SlideMode, 1); // LEGATO: the envelope carries on
    e.reset();
    for (const auto& [from, to] : {std::pair{1.0, 0.2}, std::pair{0.2, 1.0}}) {
        e.noteOn(48, from, -1);
        render(e, 24000); // in the sustain
        const double before = e.voice().amplitude;
        e.noteOn(50, to, -1);
        e.noteOff(48, -1);
        const double step = largestStep(4800);
        const double after = e.voice().amplitude;
        // The whole change spread over the 2 ms glide: the first sample moves
        // about 1 % of it (it moved all of it at once without the glide).
        EXPECT_GT(std::fabs(after - before), 0.3) << from << " -> " << to;
        EXPECT_LT(step, 0.02 * std::fabs(after - before)) << from << " -> " << to;
        EXPECT_EQ(e.voice().amplitude, noteAmplitude()) << "landed, " << from << " -> " << to;
        e.allNotesOff();
        render(e, 48000);
    }
}

TEST_F(AdsrVelocityChange, ARetriggerWhileReleasingRisesWithoutAStep) {
    // The level factor of a velocity with "Accent" at 100 %.
    auto levelFactor = [](double velocity) {
        return (1.0 + 0.5 * std::clamp((velocity - 0.7) / 0.3, 0.0, 1.0)) * (0.62 + 0.38 * velocity);
    };
    // Retriggers early in the release; `jump` is what a step of the level
    // factor would move the amplitude by at once.
    auto retriggerStep = [&](double first, double second, double& jump) {
        e.reset();
        e.noteOn(48, first, -1);
        render(e, 24000);
        e.noteOff(48, -1);
        render(e, 264); // a tenth of the 55 ms release
        jump = e.voice().ampEnv.levelNow() * std::fabs(levelFactor(second) - levelFactor(first));
        e.noteOn(50, second, -1);
        return largestStep(960);
    };
    // The same notes at one velocity are the yardstick: the attack from the
    // release level is all that moves the amplitude then.
    double none = 0.0;
    const double steady = retriggerStep(0.2, 0.2, none);
    for (const auto& [from, to] : {std::pair{1.0, 0.2}, std::pair{0.2, 1.0}}) {
        double jump = 0.0;
        const double step = retriggerStep(from, to, jump);
        EXPECT_GT(jump, 0.2);
        EXPECT_LT(step, steady + 0.1 * jump) << from << " -> " << to;
    }
}

// Whatever did not click before sounds bit for bit as before: notes that start
// the envelope from silence, lines of one velocity, and the CLASSIC contour.
TEST_F(AdsrVelocityChange, NotesFromSilenceAndSteadyLinesKeepTheirExactLevel) {
    const struct Line {
        int slideMode;
        double velocities[3];
    } lines[] = {
        {0, {0.3, 1.0, 0.5}}, // separate notes, each after the last has died away
        {1, {0.9, 0.9, 0.9}}, // one velocity, legato
        {0, {1.0, 1.0, 1.0}}, // one velocity, retriggered
    };
    for (const Line& line : lines) {
        setPlain(e, ParamId::SlideMode, line.slideMode);
        e.reset();
        const bool silenceBetween = line.velocities[0] != line.velocities[1];
        for (int n = 0; n < 3; ++n) {
            e.noteOn(48 + n, line.velocities[n], -1);
            if (n > 0) e.noteOff(47 + n, -1);
            for (int i = 0; i < 12000; ++i) {
                e.renderSample();
                ASSERT_EQ(e.voice().amplitude, noteAmplitude()) << "line " << line.slideMode << ", note " << n;
            }
            if (silenceBetween) {
                e.noteOff(48 + n, -1);
                render(e, 4000); // beyond the 55 ms release
                ASSERT_EQ(e.voice().ampEnv.stage, AmpStage::Idle);
            }
        }
        e.allNotesOff();
    }

    setPlain(e, ParamId::AmpEnvelopeMode, 0);
    setPlain(e, ParamId::SlideMode, 1);
    e.reset();
    e.noteOn(48, 1.0, -1);
    render(e, 4000);
    e.noteOn(50, 0.2, -1);
    for (int i = 0; i < 4000; ++i) {
        e.renderSample();
        ASSERT_EQ(e.voice().amplitude, e.voice().classicLevel);
    }
}

} // namespace
} // namespace zorvane

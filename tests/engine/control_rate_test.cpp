#include "engine_fixture.h"
#include "presets/morph.h"
#include "support/sounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace zorvane {
namespace {

using test::PreparedEngine;
using test::render;
using test::setPlain;

TEST(Smoothing, CutoffJumpFollowsTheEightMillisecondPole) {
    PreparedEngine e;
    e.setParameter(static_cast<std::uint32_t>(ParamId::Cutoff), 0.0);
    e.reset();
    e.setParameter(static_cast<std::uint32_t>(ParamId::Cutoff), 1.0);
    render(e, 384); // 8 ms at 48 kHz
    EXPECT_NEAR(e.smoothedValues()[ParamId::Cutoff], 1.0 - std::exp(-1.0), 1e-3);
    render(e, 48000);
    // IDs below MORPH approach but never snap.
    EXPECT_NE(e.smoothedValues()[ParamId::Cutoff], 0.0);
    EXPECT_NEAR(e.smoothedValues()[ParamId::Cutoff], 1.0, 1e-12);
}

TEST(Smoothing, ParametersFromMorphOnSnapOntoTheTarget) {
    PreparedEngine e;
    e.setParameter(static_cast<std::uint32_t>(ParamId::CompressorThreshold), 0.0);
    render(e, 48000);
    EXPECT_EQ(e.smoothedValues()[ParamId::CompressorThreshold], 0.0);
}

TEST(Smoothing, SteppedParametersAreNotSmoothed) {
    PreparedEngine e;
    const double before = e.smoothedValues()[ParamId::Waveform];
    setPlain(e, ParamId::Waveform, 3);
    render(e, 100);
    EXPECT_EQ(e.smoothedValues()[ParamId::Waveform], before);
    EXPECT_EQ(e.voice().waveformIndex, 3);
}

TEST(ControlRate, SteppedChangeTakesEffectAtTheNextMultipleOfSixteen) {
    PreparedEngine e;
    render(e, 20); // the stream is at sample 20
    setPlain(e, ParamId::Waveform, 2);
    for (int n = 20; n < 32; ++n) {
        e.renderSample();
        EXPECT_EQ(e.voice().waveformIndex, 0) << n;
    }
    e.renderSample(); // sample 32 runs the update first
    EXPECT_EQ(e.voice().waveformIndex, 2);
}

// After a long rest (nothing moved, so the updates had nothing to do) each kind
// of input still reaches its coefficients at the next multiple of 16.
TEST(ControlRate, EveryInputStillArrivesAfterARest) {
    PreparedEngine e;
    render(e, 1000); // the stream is at sample 1000
    e.setTempo(100.0);
    render(e, 9); // samples 1000 to 1008; 1008 runs the update first
    EXPECT_EQ(e.effects().delay.targetSamples, 0.75 * 60.0 / 100.0 * 48000.0); // "1/8 D"
    EXPECT_EQ(e.effects().gator.quarterNotesPerSample, 100.0 / (48000.0 * 60.0));
    render(e, 1000);
    const double cutoff = e.filterCutoff();
    e.setParameter(index(ParamId::ModWheel), 0.5); // smoothed, read every sample
    render(e, 48000);
    EXPECT_NEAR(e.filterCutoff() / cutoff, 2.0, 1e-9); // 50 % = one octave
    render(e, 1000);
    setPlain(e, ParamId::ReverbModel, 2); // a stepped effect setting
    render(e, 15);
    EXPECT_EQ(e.effects().reverb.model, 0);
    render(e, 1);
    EXPECT_EQ(e.effects().reverb.model, 2);
}

TEST(ControlRate, CoefficientsFollowTheSmoothedValueInSixteenSampleSteps) {
    PreparedEngine e;
    e.setParameter(static_cast<std::uint32_t>(ParamId::Cutoff), 0.0);
    e.reset();
    e.setParameter(static_cast<std::uint32_t>(ParamId::Cutoff), 1.0);
    double last = e.voice().cutoffHz;
    for (int n = 0; n < 160; ++n) {
        e.renderSample();
        if (n % 16 == 0) {
            EXPECT_GE(e.voice().cutoffHz, last);
            last = e.voice().cutoffHz;
        } else {
            EXPECT_EQ(e.voice().cutoffHz, last) << n;
        }
    }
    EXPECT_GT(last, 30.0);
}

TEST(ControlRate, MorphReachesTheVoiceButNotTheTargets) {
    PreparedEngine e;
    setPlain(e, ParamId::Morph, 100.0);
    e.reset();
    EXPECT_NEAR(e.voice().cutoffHz, 450.0 * std::pow(2.0, 3.5), 1e-6);
    EXPECT_NEAR(e.voice().resonanceK, 89.0 * 0.0394, 1e-9);
    EXPECT_NEAR(e.voice().envOctaves, 4.25, 1e-12);
    EXPECT_NEAR(e.plainValues()[ParamId::FilterDrive], 13.1, 1e-9);
    EXPECT_NEAR(normalizedToPlain(ParamId::Cutoff, e.targetValues()[ParamId::Cutoff]), 450.0, 1e-9);
}

TEST(ControlRate, ResetSnapsSmoothingAndRunsAnUpdate) {
    PreparedEngine e;
    setPlain(e, ParamId::Resonance, 10.0);
    setPlain(e, ParamId::AmpEnvelopeMode, 1);
    e.reset();
    EXPECT_EQ(e.smoothedValues(), e.targetValues());
    EXPECT_NEAR(e.voice().resonanceK, 0.394, 1e-12);
    EXPECT_EQ(e.voice().ampModeBlend, 1.0);
    EXPECT_EQ(e.controlCounter(), 0u);
}

// Whatever was playing, a reset leaves nothing behind that can be heard: the
// same phrase afterwards renders bit for bit as on a fresh engine. The phrase
// starts with a short rest (a gate left open would sound) and moves a
// parameter (so the control updates must fall on the same samples).
TEST(ControlRate, ResetSoundsLikeAFreshEngine) {
    const auto phrase = [](SynthEngine& e, int samples) {
        std::vector<Stereo> out;
        for (int n = 0; n < samples; ++n) {
            const int key = 36 + n / 3000 % 12;
            if (n % 3000 == 40) e.noteOn(key, n % 6000 == 40 ? 1.0 : 0.6, -1);
            if (n % 3000 == 2500) e.noteOff(key, -1);
            if (n == 7001) e.setParameter(index(ParamId::Resonance), 0.3);
            out.push_back(e.renderSample());
        }
        return out;
    };
    for (int mode : {0, 1}) {
        PreparedEngine played, fresh;
        for (SynthEngine* e : {&played, &fresh}) {
            for (const auto& [id, plain] : test::kEverythingEngaged)
                setPlain(*e, id, plain);
            setPlain(*e, ParamId::SlideMode, 2);
            setPlain(*e, ParamId::SubOscillator, 50.0);
            setPlain(*e, ParamId::AmpEnvelopeMode, mode);
            e->reset();
        }
        phrase(played, 30000);
        played.setParameter(index(ParamId::SustainPedal), 1.0);
        played.noteOn(40, 0.8, -1); // a key and the pedal still down, smoothing caught mid-way
        for (SynthEngine* e : {&played, &fresh}) {
            e->setParameter(index(ParamId::Cutoff), 0.9);
            e->setParameter(index(ParamId::Resonance), 0.6);
        }
        render(played, 100);
        played.reset();
        fresh.reset();

        const std::vector<Stereo> a = phrase(played, 24000), b = phrase(fresh, 24000);
        double peak = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof(Stereo)), 0) << "mode " << mode << " sample " << i;
            peak = std::fmax(peak, std::fabs(b[i].left));
        }
        EXPECT_GT(peak, 0.01) << mode; // the comparison is over sound, not silence
    }
}

TEST(Morph, Table) {
    const struct {
        ParamId id;
        double plain;
        double morph;
        double expected;
    } cases[] = {
        {ParamId::Cutoff, 450.0, 100.0, 450.0 * std::pow(2.0, 3.5)},
        {ParamId::Cutoff, 2000.0, 100.0, 14000.0},
        {ParamId::Resonance, 78.0, 100.0, 89.0},
        {ParamId::Envelope, 3.5, 100.0, 4.25},
        {ParamId::FilterDrive, 4.0, 100.0, 13.1},
        {ParamId::DistortionDrive, 15.0, 100.0, 25.5},
        {ParamId::DistortionDryWet, 20.0, 100.0, 64.0},
        {ParamId::DistortionTone, 7000.0, 100.0, 10850.0},
        {ParamId::Decay, 240.0, 100.0, 240.0 * std::pow(2.0, 0.65)},
        {ParamId::Resonance, 78.0, 50.0, 78.0 + 11.0 * 0.5},
        {ParamId::Resonance, 78.0, 25.0, 78.0 + 22.0 * 0.5 * 0.15625},
        {ParamId::Resonance, 78.0, 250.0, 89.0}, // clamps to the ends
        {ParamId::Resonance, 78.0, -20.0, 78.0},
    };
    for (const auto& c : cases) {
        ParamValues v{};
        for (std::size_t i = 0; i < kParamCount; ++i)
            v[i] = kParamSpecs[i].defaultValue;
        v[c.id] = c.plain;
        v[ParamId::Morph] = c.morph;
        applyMorph(v);
        EXPECT_NEAR(v[c.id], c.expected, 1e-9) << specOf(c.id).name << " morph " << c.morph;
    }
}

TEST(Morph, ZeroLeavesEverythingBitForBit) {
    ParamValues v{};
    for (std::size_t i = 0; i < kParamCount; ++i)
        v[i] = kParamSpecs[i].min + 0.37 * i;
    v[ParamId::Morph] = 0.0;
    const ParamValues before = v;
    applyMorph(v);
    EXPECT_EQ(v, before);
    v[ParamId::Morph] = 100.0;
    applyMorph(v);
    EXPECT_EQ(v[ParamId::Output], before[ParamId::Output]);
    EXPECT_EQ(v[ParamId::Morph], 100.0);
}

} // namespace
} // namespace zorvane

#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace zorvane {
namespace {

using test::render;
using test::setPlain;

constexpr int C3 = 48, D3 = 50, E3 = 52;

class NoteHandling : public ::testing::Test {
protected:
    void withMode(int mode, double glideMs = 65.0) {
        setPlain(e, ParamId::SlideMode, mode);
        setPlain(e, ParamId::Glide, glideMs);
        e.reset();
    }
    // Long enough for a first glide from the reset pitch to arrive and the
    // envelopes to leave their peaks.
    void settle() { render(e, 48000); }
    test::PreparedEngine e;
};

struct OverlapCase {
    int mode;
    bool glides;
    bool filterRestarts;
    bool adsrRestarts;
};

TEST_F(NoteHandling, OverlappingNoteInEachSlideMode) {
    const OverlapCase cases[] = {
        {0, false, true, true},  // OFF: jump, both envelopes restart
        {1, true, false, false}, // LEGATO: glide, envelopes carry on
        {2, true, true, true},   // ALWAYS: glide, envelopes restart
    };
    for (const auto& c : cases) {
        withMode(c.mode);
        e.noteOn(C3, 0.5f, -1);
        settle();
        ASSERT_LT(e.voice().filterEnv, 0.99);
        ASSERT_NEAR(e.voice().currentPitch, C3, 1e-9);
        ASSERT_EQ(e.voice().ampEnv.stage, AmpStage::Sustain);
        e.noteOn(D3, 0.5f, -1);
        EXPECT_EQ(e.currentNote(), D3);
        EXPECT_EQ(e.voice().targetPitch, D3);
        EXPECT_EQ(e.voice().currentPitch == D3, !c.glides) << "mode " << c.mode;
        EXPECT_EQ(e.voice().filterEnv == 1.0, c.filterRestarts) << "mode " << c.mode;
        EXPECT_EQ(e.voice().ampEnv.stage == AmpStage::Attack, c.adsrRestarts) << "mode " << c.mode;
        if (c.glides) {
            e.renderSample();
            EXPECT_GT(e.voice().currentPitch, C3);
            EXPECT_LT(e.voice().currentPitch, D3);
            render(e, 48000 * 65 / 1000 * 3); // three glide times: well within 0.01 st
            EXPECT_NEAR(e.voice().currentPitch, D3, 0.01);
        }
    }
}

TEST_F(NoteHandling, AlwaysGlidesAfterASilenceFromTheLastPitch) {
    withMode(2);
    e.noteOn(60, 0.5f, -1);
    EXPECT_EQ(e.voice().currentPitch, 36.0); // from the reset pitch
    render(e, 48000);
    e.noteOff(60, -1);
    render(e, 4800);
    e.noteOn(72, 0.5f, -1);
    EXPECT_NEAR(e.voice().currentPitch, 60.0, 1e-6);
}

TEST_F(NoteHandling, GlideBelowTwoTenthsOfAMillisecondJumps) {
    withMode(2, 0.15);
    e.noteOn(60, 0.5f, -1);
    EXPECT_EQ(e.voice().currentPitch, 60.0);
    // Between 0.1 and 0.2 ms the coefficient is still on, so a fallback glides briefly.
    e.renderSample();
    EXPECT_GT(e.voice().glideCoef, 0.0);
}

TEST_F(NoteHandling, LegatoRetriggersTheAdsrOnlyFromReleaseOrIdle) {
    withMode(1);
    e.noteOn(C3, 0.5f, -1);
    settle();
    e.stagesForStateInjection().voice.ampEnv.release();
    e.noteOn(D3, 0.5f, -1); // still overlapping in the key sense: C3 is held
    EXPECT_EQ(e.voice().ampEnv.stage, AmpStage::Attack);
    EXPECT_LT(e.voice().filterEnv, 1.0);
}

TEST_F(NoteHandling, FallbackToTheHeldKey) {
    for (int mode : {0, 1, 2}) {
        withMode(mode);
        e.noteOn(C3, 0.5f, -1);
        settle();
        e.noteOn(E3, 1.0f, -1);
        settle();
        const double envBefore = e.voice().filterEnv;
        e.noteOff(E3, -1);
        EXPECT_EQ(e.currentNote(), C3) << mode;
        EXPECT_EQ(e.voice().targetPitch, C3) << mode;
        EXPECT_EQ(e.voice().filterEnv == 1.0, mode == 0) << mode;
        if (mode != 0) {
            EXPECT_EQ(e.voice().filterEnv, envBefore);
        }
        // The level and accent become the held key's again.
        EXPECT_DOUBLE_EQ(e.voice().velocityGain, 0.62 + 0.38 * 0.5);
        EXPECT_EQ(e.voice().accentLevel, 0.0);
        EXPECT_TRUE(e.gate());
    }
}

TEST_F(NoteHandling, ReleaseOfTheLastKeyEndsTheGate) {
    e.noteOn(C3, 0.8f, -1);
    settle();
    e.noteOff(C3, -1);
    EXPECT_FALSE(e.gate());
    EXPECT_EQ(e.currentNote(), -1);
    EXPECT_EQ(e.voice().ampEnv.stage, AmpStage::Release);
    // A stray note-off is harmless.
    e.noteOff(100, -1);
    EXPECT_EQ(e.currentNote(), -1);
}

TEST_F(NoteHandling, SustainPedalKeepsReleasedKeysUntilLifted) {
    setPlain(e, ParamId::SustainPedal, 1);
    e.noteOn(C3, 0.5f, -1);
    e.noteOff(C3, -1);
    e.noteOn(E3, 0.5f, -1);
    e.noteOff(E3, -1);
    EXPECT_TRUE(e.gate());
    EXPECT_EQ(e.currentNote(), E3);
    setPlain(e, ParamId::SustainPedal, 0);
    EXPECT_FALSE(e.gate());
    EXPECT_EQ(e.voice().ampEnv.stage, AmpStage::Release);

    // With a key still held at pedal up, the note falls back to it.
    e.reset();
    setPlain(e, ParamId::SustainPedal, 1);
    e.noteOn(C3, 0.5f, -1);
    e.noteOn(E3, 0.5f, -1);
    e.noteOff(E3, -1);
    EXPECT_EQ(e.currentNote(), E3);
    e.setParameter(static_cast<std::uint32_t>(ParamId::SustainPedal), std::nan(""));
    EXPECT_EQ(e.currentNote(), C3);
    EXPECT_FALSE(e.sustainDown());
}

TEST_F(NoteHandling, NoteIdsGuardTheirOwnRelease) {
    e.noteOn(C3, 0.5f, 7);
    e.noteOn(C3, 0.5f, 8);
    e.noteOff(C3, 7); // belongs to the earlier instance
    EXPECT_TRUE(e.gate());
    e.noteOff(C3, -1);
    EXPECT_FALSE(e.gate());
}

TEST_F(NoteHandling, AllNotesOffWithValueZeroEndsTheNote) {
    e.noteOn(C3, 0.5f, -1);
    setPlain(e, ParamId::SustainPedal, 1);
    settle();
    e.setParameter(static_cast<std::uint32_t>(ParamId::AllNotesOff), 0.0);
    EXPECT_FALSE(e.gate());
    EXPECT_FALSE(e.sustainDown());
    EXPECT_EQ(e.voice().ampEnv.stage, AmpStage::Release);
    for (const NoteSlot& s : e.notes())
        EXPECT_FALSE(s.active || s.held);
    EXPECT_GT(e.voice().classicLevel, 0.0); // fades through the release instead of stopping dead
}

TEST_F(NoteHandling, VelocityGainAndAccent) {
    const struct {
        float velocity;
        double gain;
        double accent;
    } cases[] = {
        {0.0f, 0.62, 0.0}, {0.7f, 0.62 + 0.38 * 0.7f, 0.0}, {1.0f, 1.0, 1.0}, {0.85f, 0.62 + 0.38 * 0.85f, 0.5}};
    for (const auto& c : cases) {
        e.noteOn(C3, c.velocity, -1);
        EXPECT_NEAR(e.voice().velocityGain, c.gain, 1e-7) << c.velocity;
        EXPECT_NEAR(e.voice().accentLevel, c.accent, 1e-6) << c.velocity;
    }
    e.noteOn(C3, 3.0f, -1);
    EXPECT_EQ(e.notes()[C3].velocity, 1.0); // stored clamped, accent clamped anyway
    EXPECT_EQ(e.voice().accentLevel, 1.0);
}

TEST_F(NoteHandling, NoteFromSilenceRestartsTheFreeRunningBeatClock) {
    const GatorStage& clock = e.effects().gator;
    e.setMusicalPosition(12.5);
    e.clearMusicalPosition(); // the host stopped giving positions: the clock runs on
    render(e, 1000);
    ASSERT_EQ(clock.samplesSincePosition, 1000u);
    e.noteOn(C3, 0.5f, -1);
    EXPECT_EQ(clock.songPosition, 0.0);
    EXPECT_EQ(clock.samplesSincePosition, 0u);
    // While a note sounds it is left alone ...
    render(e, 50);
    e.noteOn(D3, 0.5f, -1);
    EXPECT_EQ(clock.samplesSincePosition, 50u);
    // ... and so it is under a host position, even from silence.
    e.allNotesOff();
    e.setMusicalPosition(3.0);
    render(e, 10);
    e.noteOn(E3, 0.5f, -1);
    EXPECT_EQ(clock.songPosition, 3.0);
    EXPECT_EQ(clock.samplesSincePosition, 10u);
}

} // namespace
} // namespace zorvane

// The rests where silent: once nothing sounds and every tail has died to
// exactly zero, silent samples skip the chain and move only its clocks, and the
// voice skips the step of its silent amplitude contours. An engine that rests
// so must sound, bit for bit, like one that runs everything at every sample
// (setRestWhereSilent(false), and processEffects(renderVoiceSample()), which
// never rests) - through the silence, and after it with the settings changed
// during it and the muted stages raised.

#include "engine_fixture.h"
#include "support/sounds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace zorvane {
namespace {

using test::setPlain;

struct RestRun {
    std::size_t restedSamples = 0;      // samples the resting engine rendered at rest
    std::size_t silentVoiceSamples = 0; // samples whose voice skipped its contours
    int wakes = 0;
    double peakAfterSilence = 0.0;
};

// Renders the same events into both engines: a phrase, silence until the
// resting engine has rested for `restSeconds` (at most 150 s), then `during`
// (settings moved while resting), `afterward` (settings raised as sound
// returns) and a second phrase.
RestRun renderThroughSilence(SynthEngine& resting, SynthEngine& running, double restSeconds,
                             const std::function<void(SynthEngine&)>& during,
                             const std::function<void(SynthEngine&)>& afterward) {
    // The rests where nothing is heard depart from the running engine by
    // design (the tests below measure them): both engines without them.
    resting.setRestWhereInaudible(false);
    running.setRestWhereInaudible(false);
    running.setRestWhereSilent(false);
    RestRun run;
    int n = 0;
    bool wasResting = false;
    const auto frame = [&](bool afterSilence) {
        if (resting.voice().contoursSilent()) ++run.silentVoiceSamples;
        const Stereo a = resting.renderSample();
        const Stereo b = running.processEffects(running.renderVoiceSample());
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "sample " << n << ": " << a.left << " vs " << b.left;
        if (afterSilence) run.peakAfterSilence = std::max(run.peakAfterSilence, std::fabs(b.left));
        if (resting.effects().resting) ++run.restedSamples;
        if (wasResting && !resting.effects().resting) ++run.wakes;
        wasResting = resting.effects().resting;
        ++n;
    };
    const auto phrase = [&](bool afterSilence) {
        for (int step = 0; step < 8; ++step) {
            const int key = 36 + (step * 5) % 12;
            for (SynthEngine* e : {&resting, &running})
                e->noteOn(key, step % 3 == 0 ? 1.0 : 0.6, -1);
            for (int i = 0; i < 3000; ++i)
                frame(afterSilence);
            for (SynthEngine* e : {&resting, &running})
                e->noteOff(key, -1);
            for (int i = 0; i < 1000; ++i)
                frame(afterSilence);
        }
    };
    phrase(false);
    // An odd length, so that sound returns between two of the phaser's refreshes.
    const std::size_t restTarget = static_cast<std::size_t>(restSeconds * 48000.0) + 7;
    for (int i = 0; i < 150 * 48000 && run.restedSamples < restTarget; ++i) {
        if (run.restedSamples == restTarget / 2 && resting.effects().resting) {
            during(resting);
            during(running);
        }
        frame(false);
        if (::testing::Test::HasFailure()) return run;
    }
    afterward(resting);
    afterward(running);
    phrase(true);
    for (int i = 0; i < 48000; ++i)
        frame(true); // and into the tail
    return run;
}

class EngineRest : public ::testing::TestWithParam<bool> {
protected:
    // false: the default sound; true: every effect stage engaged.
    void sound(SynthEngine& e) const {
        if (GetParam())
            for (const auto& [id, plain] : test::kEverythingEngaged)
                setPlain(e, id, plain);
        e.reset();
    }
};

TEST_P(EngineRest, SoundsLikeTheWholeChainThroughSilenceAndAfter) {
    test::PreparedEngine resting, running;
    sound(resting);
    sound(running);
    const RestRun run = renderThroughSilence(
        resting, running, 20.0,
        [](SynthEngine& e) {
            // While resting: an open low cut closes (its rounding residue would be
            // heard), the delay time and the LFO rates move, the tempo changes.
            setPlain(e, ParamId::ReverbLowCut, 200.0);
            setPlain(e, ParamId::DelayTime, 123.0);
            setPlain(e, ParamId::DelaySync, 0.0);
            setPlain(e, ParamId::FlangerRate, 2.5);
            setPlain(e, ParamId::PhaserRate, 1.7);
            setPlain(e, ParamId::GatorRate, 4.0);
            setPlain(e, ParamId::SpatialMode, 1.0);
            e.setTempo(97.0);
            // The amplitude's mode crossfade runs in the silence, and the
            // phrase after it plays through the ADSR.
            setPlain(e, ParamId::AmpEnvelopeMode, 1.0);
        },
        [](SynthEngine& e) {
            // The stages that were muted come in with the sound.
            setPlain(e, ParamId::PhaserDryWet, 60.0);
            setPlain(e, ParamId::FlangerDryWet, 45.0);
            setPlain(e, ParamId::GatorDepth, 80.0);
            setPlain(e, ParamId::CompressorDryWet, 70.0);
            setPlain(e, ParamId::CrusherDryWet, 30.0);
            setPlain(e, ParamId::ReverbModulationDepth, 40.0);
            setPlain(e, ParamId::DelayModulationDepth, 2.0);
        });
    EXPECT_GE(run.restedSamples, static_cast<std::size_t>(20 * 48000)) << "the chain came to rest";
    EXPECT_GE(run.silentVoiceSamples, static_cast<std::size_t>(20 * 48000)) << "the voice's contours came to rest";
    EXPECT_GE(run.wakes, 1);
    EXPECT_GT(run.peakAfterSilence, 0.01); // the comparison after the silence is over sound
}

TEST_P(EngineRest, SoundsLikeTheWholeChainWhenSoundReturnsToUnchangedSettings) {
    // Nothing moves while resting or as sound returns: the stages pick up their
    // lines just where the rest left them.
    test::PreparedEngine resting, running;
    sound(resting);
    sound(running);
    const auto nothing = [](SynthEngine&) {};
    const RestRun run = renderThroughSilence(resting, running, 3.0, nothing, nothing);
    EXPECT_GE(run.restedSamples, static_cast<std::size_t>(3 * 48000)) << "the chain came to rest";
    EXPECT_GE(run.wakes, 1);
    EXPECT_GT(run.peakAfterSilence, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Sounds, EngineRest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "EverythingEngaged" : "DefaultSound"; });

// A fresh engine rests from its first sample: silence costs it no page of its
// lines (the memory test in effects/ counts them); a note wakes it at once.
TEST(EngineRest, AFreshEngineRestsAtOnceAndANoteWakesIt) {
    test::PreparedEngine e;
    e.renderSample();
    EXPECT_TRUE(e.effects().resting);
    e.noteOn(48, 0.8, -1);
    e.renderSample(); // the voice starts from silence: its first sample is not zero
    EXPECT_FALSE(e.effects().resting);
}

} // namespace
} // namespace zorvane

#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"
#include "engine/acid_ladder.h"
#include "engine/amp_envelope.h"
#include "engine/biquad.h"
#include "engine/corner_exp2.h"
#include "engine/oscillator.h"
#include "effects/rest_clock.h"
#include "params/param_id.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace zorvane {

// The one voice: glide, main and sub oscillator, the driven ladder at twice
// the sample rate with its decimator, the filter envelope and the two
// amplitude contours. The note handling writes the gate, the pitch, the
// velocity values and the triggers; the control update refreshes the
// coefficients every 16 samples; render() makes a slice of mono samples for
// the effects, with the live controls of each sample.
struct Voice {
    double sampleRate = 48000.0;
    double ladderRate = 96000.0; // 2 fs, at which the ladder and the decimator run
    double smoothingCoef = 0.0;  // the parameters' 8 ms one-pole, which the mode crossfade shares

    // Live inputs: the gate from the note handling, the rest before every step
    bool gate = false; // a key is sounding: the CLASSIC contour follows it
    bool adsr = false; // the target of "Amp envelope mode" asks for the ADSR
    // Silent contours skip their step (see step()); false runs it at every
    // sample, for a comparison that proves the skip changes nothing.
    bool restWhenSilent = true;
    // Sleep: after kSleepAfterSeconds with no key down and both contours silent
    // the voice stops stepping (nothing it makes is heard): the phases move on
    // in closed form, the ladder and the decimator start from silence at the
    // next note. Off, the voice runs on through any silence.
    static constexpr double kSleepAfterSeconds = 2.0;
    bool sleepWhenSilent = true;
    bool asleep = false;
    double bend = 0.0;     // plain "Pitch bend", semitones, smoothed
    double modWheel = 0.0; // plain "Mod wheel", percent, smoothed

    // The note being played
    double currentPitch = 36.0; // fractional MIDI note while gliding
    double targetPitch = 36.0;
    double accentLevel = 0.0;  // 0..1
    double velocityGain = 1.0; // kept across reset
    // The two as the ADSR's level factor sees them: a note that finds the
    // envelope sounding (legato, or a retrigger while it decays or releases)
    // glides them to its own values with the 2 ms attack coefficient instead of
    // stepping the amplitude within one sample; a note that starts the envelope
    // from silence takes them at once.
    double adsrAccentLevel = 0.0;
    double adsrVelocityGain = 1.0;

    // Oscillators
    double oscPhase = 0.0; // [0, 1)
    double subPhase = 0.0; // [0, 1), its own phase one octave down

    // Acid filter
    std::array<double, 4> ladderState{};
    BiquadCascade decimator; // two sections of a 4th-order Butterworth at 0.42 fs, run at 2 fs

    // Envelopes
    double filterEnv = 0.0; // 1 at a trigger, then decays
    double classicLevel = 0.0;
    AmpEnvelope ampEnv;
    double ampModeBlend = 0.0; // 0 = CLASSIC, 1 = ADSR
    double amplitude = 0.0;    // of the last step, before the 1.5 output scaling

    // Coefficients (control rate)
    double cutoffHz = 450.0;
    double resonanceK = 0.0;
    double envOctaves = 0.0;
    double decayMultiplier = 0.0;
    double accentAmount = 0.0;
    double driveGain = 1.0;
    double driveRoot = 1.0; // sqrt(driveGain): the ladder input is divided by it
    double classicAttackCoef = 0.0;
    double classicReleaseCoef = 0.0;
    double glideCoef = 0.0;
    double pitchOffset = 0.0;
    double subLevel = 0.0;
    std::int32_t waveformIndex = 0;
    // Of the note and settings (refreshAccentFactors): (1 + 0.65 accent) x "Envelope",
    // the filter envelope's depth in octaves, and 1 + 0.5 accent, the level factor.
    double envelopeOctaves = 0.0;
    double accentGain = 1.0;
    double cutoffLimit = 18000.0; // min(0.42 fs, 18 kHz)

    // Designs the decimator for the doubled rate; the states are left alone.
    void prepare(double rate, double parameterSmoothingCoef);
    // Silence: gate closed, pitch and phases back to the start. `ampMode` (0 or
    // 1) is where the mode crossfade starts, so a reset never fades. The
    // coefficients and the velocity gain stay.
    void reset(double ampMode);
    // `plain` holds every parameter in its own unit, after MORPH.
    void updateCoefficients(const ParamValues& plain);

    // Restarts both envelopes: the filter envelope from the top, the ADSR from
    // wherever its level is, so a retrigger never clicks.
    void trigger() {
        filterEnv = 1.0;
        ladderStale = true;
        ampEnv.trigger();
    }

    // Level and accent of the note now sounding, from its velocity as received.
    void setVelocity(double velocity) {
        velocityGain = 0.62 + 0.38 * velocity;
        accentLevel = std::clamp((velocity - 0.7) / 0.3, 0.0, 1.0);
        refreshAccentFactors();
        if (ampEnv.currentLevel() == 0.0) {
            adsrVelocityGain = velocityGain;
            adsrAccentLevel = accentLevel;
        }
        updateLevelFactorGliding();
    }
    void updateLevelFactorGliding() {
        levelFactorGliding = adsrVelocityGain != velocityGain || adsrAccentLevel != accentLevel;
    }

    // Counts a rendered stretch of `samples` and falls asleep when it is time.
    void noteSilence(std::size_t samples) {
        if (gate || !contoursSilent()) {
            silentSamples = 0;
            return;
        }
        silentSamples += samples;
        if (sleepWhenSilent && static_cast<double>(silentSamples) >= kSleepAfterSeconds * sampleRate) fallAsleep();
    }
    void fallAsleep() {
        asleep = true;
        ladderState = {};
        decimator.clearState();
        filterEnv = 0.0;
        ladderStale = true;
        amplitude = 0.0;
    }
    // Wakes when a key or a contour would be heard again.
    bool stillAsleep() {
        if (asleep && (gate || !contoursSilent())) {
            asleep = false;
            silentSamples = 0;
        }
        return asleep;
    }
    // `samples` of sleep: the glide runs on, the phases move on by as many
    // sub-steps in closed form.
    void sleepFor(std::size_t samples) {
        if (glideCoef > 0.0) {
            for (std::size_t i = 0; i < samples && currentPitch != targetPitch; ++i)
                currentPitch = targetPitch + (currentPitch - targetPitch) * glideCoef;
        } else {
            currentPitch = targetPitch;
        }
        const double octaves = (pitchOffset + currentPitch + bend - 69.0) / 12.0;
        if (memo.pitch.changed({octaves})) {
            const double f = 440.0 * std::exp2(octaves);
            phaseIncrement = std::min(f, 0.18 * sampleRate) / ladderRate;
        }
        oscPhase = phaseAfter(oscPhase, phaseIncrement, 2 * samples);
        subPhase = phaseAfter(subPhase, phaseIncrement * 0.5, 2 * samples);
    }

    // The filter states, the decimator after them (which the ladder's output
    // has already reached) and the CLASSIC level start again from silence.
    void clearAfterFault() {
        ladderState = {};
        decimator.clearState();
        classicLevel = 0.0;
    }

    // The two accent factors of the current note and settings, worked out when
    // the accent level, the "Accent" amount or the envelope depth change.
    void refreshAccentFactors() {
        envelopeOctaves = (1.0 + 0.65 * accentLevel * accentAmount) * envOctaves;
        accentGain = 1.0 + 0.5 * accentLevel * accentAmount;
        ladderStale = true;
    }

    // The ladder's corner for the next sample: envelope, accent and mod wheel
    // (percent) above the cutoff, kept between 20 Hz and min(0.42 fs, 18 kHz).
    double filterCutoff(double modWheel) const { return cutoffFor(envelopeOctaves * filterEnv, modWheel); }
    double cutoffFor(double depth, double modWheel) const {
        const double fc = cutoffHz * cornerExp2(0.02 * modWheel + depth);
        return fc < 20.0 ? 20.0 : (fc > cutoffLimit ? cutoffLimit : fc);
    }

    // Makes the ladder coefficients in `slot` for an envelope depth (octaves) and
    // the mod wheel and settings as they are. The settings' own part of both
    // slots is made by updateCoefficients.
    void fillLadder(int slot, double depth) {
        ladders[slot].setCorner(cutoffFor(depth, modWheel), ladderRate, driveGain);
        ladderDepth[slot] = depth;
    }

    // The ladder coefficients the next step runs with: the slot made during the
    // last step, unless one of the other things they are made of has changed
    // since. Those change only through calls that mark the slot stale: a
    // trigger, the accent, the wheel, an update, a new rate, a reset.
    const LadderCoefs& currentLadder() {
        if (ladderStale) [[unlikely]]
            refreshLadder();
        return ladders[ladderSlot];
    }
    void refreshLadder() {
        fillLadder(ladderSlot, envelopeOctaves * filterEnv);
        ladderStale = false;
    }

    // The smoothed "Pitch bend" (semitones) and "Mod wheel" (percent).
    void setLiveControls(double semitones, double wheel) {
        bend = semitones;
        if (wheel != modWheel) ladderStale = true;
        modWheel = wheel;
    }

    // Both amplitude contours sit at an exact 0 that their next step keeps:
    // CLASSIC at 0 with the gate closed, the ADSR idle (its level 0), no mode
    // crossfade or level-factor glide under way.
    bool contoursSilent() const { return contoursSilentWith(classicLevel); }

    // The smoothed live controls of one sample, for render().
    struct LiveControls {
        double bend;
        double wheel;
    };

    // `n` samples into `out`. `live` holds the live controls of each sample
    // when they move within the slice; nullptr keeps them as they are. After a
    // sample that is not finite the filter states start from silence
    // (clearAfterFault); the returned mask has bit i set for each such sample i.
    std::uint32_t render(double* out, std::size_t n, const LiveControls* live) {
        const bool withSub = subLevel != 0.0;
        switch (waveformIndex) {
        case 1: return withSub ? renderWith<1, true>(out, n, live) : renderWith<1, false>(out, n, live);
        case 2: return withSub ? renderWith<2, true>(out, n, live) : renderWith<2, false>(out, n, live);
        case 3: return withSub ? renderWith<3, true>(out, n, live) : renderWith<3, false>(out, n, live);
        default: return withSub ? renderWith<0, true>(out, n, live) : renderWith<0, false>(out, n, live);
        }
    }
    // One output sample of the voice.
    double step() {
        double y;
        render(&y, 1, nullptr);
        return y;
    }

private:
    template <std::int32_t Waveform, bool WithSub>
    std::uint32_t renderWith(double* out, std::size_t n, const LiveControls* live) {
        // The states that run from sample to sample in locals, which nothing
        // written to `out` can alias.
        std::array<double, 4> s = ladderState;
        double phase = oscPhase;
        double sub = subPhase;
        double env = filterEnv;
        double classic = classicLevel;
        double pitch = currentPitch;
        std::uint32_t faults = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (live) setLiveControls(live[i].bend, live[i].wheel);
            // On its target the glide stays there: target + 0 x coef.
            if (glideCoef > 0.0) {
                if (pitch != targetPitch) pitch = targetPitch + (pitch - targetPitch) * glideCoef;
            } else {
                pitch = targetPitch;
            }

            // A held note's pitch sits still: the same exponent gives the same increment.
            const double octaves = (pitchOffset + pitch + bend - 69.0) / 12.0;
            if (memo.pitch.changed({octaves})) {
                const double f = 440.0 * std::exp2(octaves);
                const double fOsc = std::min(f, 0.18 * sampleRate);
                phaseIncrement = fOsc / ladderRate;
            }
            const double dt = phaseIncrement;

            // This sample's coefficients, most often made during the last one. Then
            // the filter envelope moves on (nothing below reads it before the
            // envelopes do) and the next sample's coefficients are made now, from it
            // and the mod wheel as they are: their exp2 and tan run beside the
            // ladder's long chain of dependent steps instead of in front of it.
            // Whatever changes before the next sample (a trigger, the wheel, an
            // update) shows in the inputs.
            if (ladderStale) [[unlikely]] {
                fillLadder(ladderSlot, envelopeOctaves * env);
                ladderStale = false;
            }
            const LadderCoefs& ladder = ladders[ladderSlot];
            env = snapDenormal(env * decayMultiplier);
            const double nextDepth = envelopeOctaves * env;
            if (nextDepth != ladderDepth[ladderSlot]) { // an envelope at rest keeps its coefficients
                ladderSlot ^= 1;
                fillLadder(ladderSlot, nextDepth);
            }

            // Two sub-steps at twice the rate; only the second one's decimated
            // output is kept.
            double filtered[2];
            for (int k = 0; k < 2; ++k) {
                const double y = oscillatorValue(Waveform, phase, dt);
                phase = advancePhase(phase, dt);
                sub = advancePhase(sub, dt * 0.5);
                // The sub costs a sin; with the level at 0 it adds nothing.
                const double x = WithSub ? y + subLevel * std::sin(kTwoPi * sub) : y;
                filtered[k] = ladderStep(s, ladder, x);
            }
            const double filterOut = decimator.run(filtered[0], filtered[1]);

            double sample;
            // Silent contours stay silent, and either amplitude is an exact 0:
            // 0 x filterOut keeps the sign (and a NaN) the full computation would
            // give the sample.
            if (restWhenSilent && contoursSilentWith(classic)) {
                amplitude = 0.0;
                sample = 0.0 * filterOut;
            } else {
                // Envelopes: the filter of this sample used the envelope of the previous one.
                const double m = adsr ? 1.0 : 0.0;
                const double classicTarget = gate ? accentGain * (0.7 + 0.3 * env) * velocityGain : 0.0;
                const double c = gate ? classicAttackCoef : classicReleaseCoef;
                classic = snapDenormal(classicTarget + (classic - classicTarget) * c);
                ampEnv.step(m != 0.0 || ampModeBlend != 0.0); // its level is heard only then
                if (ampModeBlend != m) {
                    ampModeBlend += (m - ampModeBlend) * smoothingCoef;
                    if (std::fabs(ampModeBlend - m) < 1e-12) ampModeBlend = m;
                }

                if (levelFactorGliding) glideAdsrLevelFactor();

                double amp;
                if (ampModeBlend == 0.0) {
                    amp = classic;
                } else {
                    const double adsrAccentGain = 1.0 + 0.5 * adsrAccentLevel * accentAmount;
                    const double adsrAmp = adsrAccentGain * ampEnv.level * adsrVelocityGain;
                    amp = ampModeBlend == 1.0 ? adsrAmp : classic + (adsrAmp - classic) * ampModeBlend;
                }
                amplitude = amp;
                sample = amp * 1.5 * filterOut;
            }
            out[i] = sample;
            if (!std::isfinite(sample)) [[unlikely]] {
                s = {};
                decimator.clearState();
                classic = 0.0;
                faults |= std::uint32_t{1} << i;
            }
        }
        ladderState = s;
        oscPhase = phase;
        subPhase = sub;
        filterEnv = env;
        classicLevel = classic;
        currentPitch = pitch;
        return faults;
    }

    bool contoursSilentWith(double classic) const {
        return !gate && classic == 0.0 && ampEnv.stage == AmpStage::Idle && ampModeBlend == (adsr ? 1.0 : 0.0) &&
               !levelFactorGliding;
    }

public:
    // One sample of the ADSR level factor's glide; it lands exactly on the
    // note's values, so from then on the ADSR amplitude is what it would be
    // without the glide.
    void glideAdsrLevelFactor() {
        adsrVelocityGain = velocityGain + (adsrVelocityGain - velocityGain) * classicAttackCoef;
        adsrAccentLevel = accentLevel + (adsrAccentLevel - accentLevel) * classicAttackCoef;
        if (std::fabs(adsrVelocityGain - velocityGain) < 1e-12) adsrVelocityGain = velocityGain;
        if (std::fabs(adsrAccentLevel - accentLevel) < 1e-12) adsrAccentLevel = accentLevel;
        updateLevelFactorGliding();
    }

private:
    // Caches, kept by the calls that must refresh them.
    // The two adsr level factors differ from the note's values: their glide is
    // under way. Kept by the three that write them (setVelocity, reset, the glide).
    bool levelFactorGliding = false;
    double phaseIncrement = 0.0; // oscillator phase step per sub-step, for the pitch memo below
    // The ladder coefficients of this sample and of the next, and the envelope
    // depths they were made for (see renderWith()). Marked stale by whatever
    // else they are made of: a trigger, the accent, the wheel, an update, a new
    // rate, a reset.
    std::array<LadderCoefs, 2> ladders{};
    std::array<double, 2> ladderDepth{};
    int ladderSlot = 0;
    bool ladderStale = true; // the current slot no longer fits the inputs
    struct {
        InputMemo<2> decay, release;
        InputMemo<1> drive, attack;
        InputMemo<3> glide;
        InputMemo<1> pitch; // the pitch exponent in octaves; forgotten with a new rate
    } memo;
    std::uint64_t silentSamples = 0; // since the contours fell silent with no key down
};

} // namespace zorvane

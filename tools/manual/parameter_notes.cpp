#include "tools/manual/parameter_notes.h"

#include <array>
#include <cstddef>

namespace zorvane::manual {

namespace {

struct Note {
    ParamId id;
    const char* text;
};

using P = ParamId;

constexpr std::array<Note, kParamCount> kNotes{{
    {P::Waveform, "Shape of the main oscillator: rising or falling saw, sine or square."},
    {P::Transpose, "Shifts the played notes in semitones (main oscillator and sub together)."},
    {P::SubOscillator, "Level of the sine sub-oscillator one octave below the main oscillator."},
    {P::Cutoff, "Corner frequency of the 24 dB per octave ladder low-pass: the brightness of the sound."},
    {P::Resonance, "Feedback of the ladder filter: a peak at the cutoff that turns into the acid squelch."},
    {P::Envelope, "How far the filter envelope opens the cutoff on each new note, in octaves."},
    {P::Decay, "How fast the filter envelope falls back after a note starts."},
    {P::Accent, "How much accented notes (velocity above 0.7) open the filter further and play louder."},
    {P::Glide, "Time the pitch takes to slide to a new note when the slide mode lets it glide."},
    {P::SlideMode,
     "OFF: every note jumps and restarts the envelopes. LEGATO: overlapping notes glide and keep the envelopes. "
     "ALWAYS: every note glides from the last pitch and restarts the envelopes."},
    {P::FilterDrive, "Gain into the ladder filter: more drive saturates the filter input."},
    {P::Release, "Fade after the note ends (key released, sustain pedal lifted) with the ADSR amplitude envelope."},
    {P::BitDepth, "Resolution of the bitcrusher: fewer bits give coarser, noisier steps."},
    {P::RateReduction, "Sample-rate reduction of the bitcrusher: each sample is held for this many samples."},
    {P::CrusherDryWet, "Blend of the bitcrusher with the clean voice."},
    {P::DistortionDrive, "Gain into the distortion's saturator."},
    {P::DistortionTone, "Low-pass after the distortion: lower values tame the harsh upper harmonics."},
    {P::DistortionDryWet, "Blend of the distorted with the clean signal."},
    {P::DelayTime, "Delay time in milliseconds, used while SYNC is FREE."},
    {P::DelaySync, "Delay time as a note length at the host's tempo, or FREE for Delay time."},
    {P::DelayFeedback, "How much of each repeat is fed back: more repeats, longer echo tails."},
    {P::DelayDryWet, "Blend of the echoes with the dry signal."},
    {P::ReverbSize, "Room size of the reverb."},
    {P::ReverbDamping, "High-frequency damping in the reverb tail: higher values give a darker tail."},
    {P::ReverbDryWet, "Blend of the reverb with the signal from the delay."},
    {P::Output, "Output level of the instrument, before the output limiter."},
    {P::PitchBend, "Bends the pitch by up to two semitones either way; set by the MIDI pitch-bend wheel."},
    {P::ModWheel, "Opens the filter by up to two octaves (0.02 octave per percent); set by the modulation wheel."},
    {P::SustainPedal, "While down, released keys keep sounding; set by the sustain pedal (MIDI controller 64)."},
    {P::AllNotesOff, "Ends every note, which then fades out through its release; set by MIDI controllers 120 and 123."},
    {P::Bypass, "The host's bypass switch: fades the instrument's output out and back in."},
    {P::DelayLongSync, "The long synced delay times 1/2, 3/4 and 1/1; STANDARD uses Delay sync."},
    {P::DelayPingPong, "0 %: repeats from the centre; 100 %: repeats alternate between left and right."},
    {P::DelayStereoWidth, "Stereo width of the echoes; above 100 % wider than the source."},
    {P::DelayFilters, "Switches the delay's low-cut and high-cut filters in the repeats and their feedback."},
    {P::DelayLowCut, "Low-cut corner for the repeats (with FILTERS ON)."},
    {P::DelayHighCut, "High-cut corner for the repeats (with FILTERS ON)."},
    {P::DelaySaturation, "Saturation in the delay's feedback path: repeats grow warmer and denser."},
    {P::DelayDucking, "Turns the echoes down while the dry sound is playing, so they fill the gaps."},
    {P::DelayDuckRelease, "How fast the echoes come back after the dry sound stops (with ducking)."},
    {P::DelayModulationDepth, "Depth of the delay-time modulation, for tape-like wobble and chorus in the repeats."},
    {P::DelayModulationRate, "Speed of the delay-time modulation."},
    {P::ReverbModel, "Character of the reverb: ROOM, HALL or PLATE."},
    {P::ReverbPreDelay, "Time before the reverb starts after the signal."},
    {P::ReverbDecay, "Length of the reverb tail in seconds; AUTO keeps the model's own decay."},
    {P::ReverbDiffusion, "How quickly the reverb's echoes blur into a smooth tail."},
    {P::ReverbStereoWidth, "Stereo width of the reverb; above 100 % wider than the source."},
    {P::ReverbLowCut, "Low-cut on the reverb signal only; OFF at zero."},
    {P::ReverbHighCut, "High-cut on the reverb signal only; OFF at zero."},
    {P::ReverbModulationDepth, "Depth of the slow modulation inside the reverb, against metallic ringing."},
    {P::ReverbModulationRate, "Speed of the reverb's inner modulation."},
    {P::ReverbEarlyReflections, "Balance between the late tail (0 %) and the early reflections (100 %)."},
    {P::Octave, "Shifts the main oscillator and the sub by whole octaves."},
    {P::AmpAttack, "ADSR: time from the note start to full level."},
    {P::AmpDecay, "ADSR: time from the peak down to the sustain level."},
    {P::AmpSustain, "ADSR: level held while the key is down (a level, not a time); 0 % gives a pluck."},
    {P::AmpEnvelopeMode,
     "CLASSIC: the level follows the key with the filter envelope's contour, as acid bass lines expect. "
     "ADSR: attack, decay, sustain and release shape the level."},
    {P::Morph,
     "Performance macro towards a harder, brighter variant: cutoff, resonance, envelope, filter decay, filter "
     "drive and the distortion rise together, without changing the stored settings. 0 % is the sound as stored."},
    {P::SpatialWidth,
     "Stereo width of the spatializer: 0 % collapses the scene, 100 % keeps it, above 100 % widens the upper band."},
    {P::SpatialPosition, "Moves the whole stereo sound to the left or right; the other channel is crossfed."},
    {P::SpatialDepth, "Places the sound further away: softer highs, a quieter direct sound, short reflections."},
    {P::SpatialDryWet, "Blend of the spatializer with its input."},
    {P::SpatialMode, "M/S SAFE widens through mid/side and keeps the mid signal; HAAS widens with short delays."},
    {P::HaasLeftDelay, "Left channel delay in HAAS mode."},
    {P::HaasRightDelay, "Right channel delay in HAAS mode."},
    {P::MonoCheck, "Sums the final output to mono, to check how the sound translates to a mono system."},
    {P::PhaserRate, "Speed of the phaser's sweep."},
    {P::PhaserDepth, "Width of the six-stage phaser's sweep."},
    {P::PhaserFeedback, "Resonance of the phaser's notches."},
    {P::PhaserDryWet, "Amount of phaser: 0 % bypasses it."},
    {P::FlangerRate, "Speed of the flanger's sweep."},
    {P::FlangerDepth, "Sweep depth of the flanger's delay, above its fixed 1 ms minimum."},
    {P::FlangerFeedback, "Resonance of the flanger; negative values give a hollower comb colour."},
    {P::FlangerDryWet, "Amount of flanger: 0 % bypasses it."},
    {P::CompressorThreshold, "Level above which the compressor turns the signal down (6 dB soft knee)."},
    {P::CompressorRatio, "How strongly levels above the threshold are turned down; 1:1 leaves them alone."},
    {P::CompressorAttack, "How fast the compressor reacts to a rising level."},
    {P::CompressorRelease, "How fast the compressor lets go after the level falls."},
    {P::CompressorMakeup, "Gain after compression, before the dry/wet blend."},
    {P::CompressorDryWet, "Amount of compression: 0 % bypasses it, between gives parallel compression."},
    {P::GatorRate, "Length of one step of the gator's eight-step pattern, at the host's tempo."},
    {P::GatorDepth, "How deep the gator cuts: 0 % leaves the sound alone, 100 % silences the closed steps."},
    {P::GatorGateLength, "Part of each open step that stays open."},
    {P::GatorSmoothing, "Softens the gator's edges; higher values give rounder cuts."},
    {P::GatorPattern, "The gator's eight-step pattern: PULSE, OFFBEAT, TRANCE or BROKEN."},
}};

constexpr bool notesAreInIdOrder() {
    for (std::size_t i = 0; i < kNotes.size(); ++i)
        if (index(kNotes[i].id) != i) return false;
    return true;
}
// A new parameter without a note, or a moved one, must not build.
static_assert(notesAreInIdOrder(), "kNotes row i must describe ParamId i");

} // namespace

const char* parameterNote(ParamId id) { return kNotes[index(id)].text; }

} // namespace zorvane::manual

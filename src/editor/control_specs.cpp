#include "editor/control_specs.h"

#include "editor/sequencer_layout.h"
#include "params/param_specs.h"
#include "params/param_text.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

namespace {

constexpr const char* kDragHelp = "Drag up/down. Shift for fine adjustment. Double-click to reset.";
constexpr const char* kDryWetHelp = "0% = dry signal; 100% = effect only.";
constexpr const char* kGlideHelp = "Overlap MIDI notes for legato slides.";
constexpr const char* kDelayFilterHelp = "Enable FILTERS to shape the repeats and feedback.";
constexpr const char* kReverbFilterHelp = "At zero the filter is OFF. Filters affect only the wet signal.";
constexpr const char* kHaasHelp =
    "0-30 ms per channel in HAAS mode. Different times create width; the low band stays undelayed.";
constexpr const char* kModRateHelp = "Free-running modulation speed in Hz. Slower rates create long evolving sweeps.";
constexpr const char* kFeedbackHelp =
    "Resonance of the effect. Negative flanger feedback gives a different comb-filter colour.";
constexpr const char* kMainAmountHelp =
    "Main effect amount: 0% bypass, 100% full effect. Automate this knob for a simple transition.";
constexpr const char* kDetectorHelp = "Response time of the stereo-linked peak detector.";

// Truncation toward zero of a plain value, as the SYNC choice reads its parameters.
std::int32_t truncatedPlain(ParamId id, double normalized) {
    return static_cast<std::int32_t>(normalizedToPlain(id, sanitizeNormalized(normalized)));
}

} // namespace

std::int32_t controlIndexOf(ParamId id) {
    for (std::size_t i = 0; i < kControlSpecs.size(); ++i)
        if (controlParam(kControlSpecs[i]) == id) return static_cast<std::int32_t>(i);
    return -1;
}

const char* tabCaption(std::int32_t k, double monoCheckNormalized) {
    if (k < 0 || k >= kEditorPageCount) return "";
    if (k == kOpeningPage && monoCheckNormalized >= 0.5) return kMonoCheckTabCaption;
    return kTabSpecs[static_cast<std::size_t>(k)].caption;
}

const char* controlHelpText(ParamId id) {
    using P = ParamId;
    switch (id) {
    case P::Waveform: return "Click to choose a waveform. SAW DOWN is a descending ramp.";
    case P::Transpose:
    case P::SubOscillator:
    case P::Cutoff:
    case P::Resonance:
    case P::Envelope:
    case P::FilterDrive:
    case P::BitDepth:
    case P::RateReduction:
    case P::DistortionDrive:
    case P::DistortionTone:
    case P::DelayFeedback:
    case P::ReverbSize:
    case P::ReverbDamping:
    case P::Output:
    case P::DelayStereoWidth:
    case P::DelayFilters:
    case P::DelaySaturation:
    case P::DelayDuckRelease:
    case P::DelayModulationDepth:
    case P::DelayModulationRate:
    case P::ReverbModel:
    case P::ReverbPreDelay:
    case P::ReverbDiffusion:
    case P::ReverbStereoWidth:
    case P::ReverbModulationDepth:
    case P::ReverbModulationRate: return kDragHelp;
    case P::Decay: return "Filter envelope decay; separate from amplitude DECAY.";
    case P::Accent: return "Velocity above 89 / 127 adds filter and volume accent.";
    case P::Glide:
    case P::SlideMode: return kGlideHelp;
    case P::Release: return "Fade after note-off or sustain pedal release. Editing enables ADSR.";
    case P::CrusherDryWet:
    case P::DistortionDryWet:
    case P::DelayDryWet:
    case P::ReverbDryWet: return kDryWetHelp;
    case P::DelayTime: return "Used in FREE mode. SYNC follows the host tempo.";
    case P::DelaySync: return "3/4 = 3 beats. D = dotted. T = triplet. FREE uses milliseconds.";
    case P::DelayPingPong: return "0%: centred repeats. 100%: alternating left/right.";
    case P::DelayLowCut:
    case P::DelayHighCut: return kDelayFilterHelp;
    case P::DelayDucking: return "Turns down echoes while the dry sound plays.";
    case P::ReverbDecay: return "AUTO keeps the original decay. Turn up for a time in seconds.";
    case P::ReverbLowCut:
    case P::ReverbHighCut: return kReverbFilterHelp;
    case P::ReverbEarlyReflections: return "0%: late reverb tail. 100%: early reflections.";
    case P::Octave: return "-3 to +3 octaves. Transposes the main oscillator and sub together.";
    case P::AmpAttack: return "Time to reach full volume. Editing enables ADSR.";
    case P::AmpDecay: return "Time from the peak to the SUSTAIN level. Editing enables ADSR.";
    case P::AmpSustain: return "Held volume, not a duration. 0% gives a plucked envelope.";
    case P::AmpEnvelopeMode: return "CLASSIC preserves the original contour. ADSR enables the four stages.";
    case P::Morph:
        return "Automate this knob: filter, envelope and drive rise together. 0% = original preset. Orange arcs "
               "show the change.";
    case P::SpatialWidth:
        return "0%: collapse the wet scene. 100%: original in M/S, delayed stereo in Haas. Above 100%: widen the "
               "upper band.";
    case P::SpatialPosition:
        return "Move the complete stereo sound left or right. The other channel is crossfed, not discarded.";
    case P::SpatialDepth: return "Near to far: softer highs, a quieter direct sound and short early reflections.";
    case P::SpatialDryWet: return "0%: original sound. 100%: full spatializer. Independent of delay and reverb.";
    case P::SpatialMode:
        return "M/S SAFE keeps the mid signal when widening. HAAS adds short L/R delays; audition with MONO CHECK.";
    case P::HaasLeftDelay:
    case P::HaasRightDelay: return kHaasHelp;
    case P::MonoCheck:
        return "Click to sum the final output to mono, including dry/wet and all effects. Switch OFF to return to "
               "stereo.";
    case P::PhaserRate:
    case P::FlangerRate: return kModRateHelp;
    case P::PhaserDepth: return "Width of the six-stage phaser sweep.";
    case P::PhaserFeedback:
    case P::FlangerFeedback: return kFeedbackHelp;
    case P::PhaserDryWet:
    case P::FlangerDryWet:
    case P::CompressorDryWet: return kMainAmountHelp;
    case P::FlangerDepth: return "Sweep depth in milliseconds, above a fixed 1 ms minimum delay.";
    case P::CompressorThreshold: return "Signals above this level are compressed; 6 dB soft knee.";
    case P::CompressorRatio: return "1:1 leaves dynamics unchanged. Higher ratios compress more strongly.";
    case P::CompressorAttack:
    case P::CompressorRelease: return kDetectorHelp;
    case P::CompressorMakeup: return "Output gain of the compressed signal, before the dry/wet blend.";
    case P::GatorRate: return "Length of one pattern step. Synced to host tempo and song position; T = triplet.";
    case P::GatorDepth: return "Main gator amount: 0% original, 100% rhythmic cuts. Automate one knob.";
    case P::GatorGateLength: return "Percentage of each active step that stays open.";
    case P::GatorSmoothing: return "Edge smoothing in milliseconds. Higher values soften the rhythmic cuts.";
    case P::GatorPattern: return "An eight-step pattern: pulse, offbeat, trance or broken.";
    case P::PitchBend:
    case P::ModWheel:
    case P::SustainPedal:
    case P::AllNotesOff:
    case P::Bypass:
    case P::DelayLongSync: return nullptr;
    }
    return nullptr;
}

const char* topZoneHelpText(TopZone zone) {
    switch (zone) {
    case TopZone::SaveAs:
        return "SAVE AS: choose a name. The default folder appears in USER PRESETS. * = modified since saving.";
    case TopZone::Load: return "LOAD: open a Zorvane .zorvpreset file from any folder.";
    case TopZone::Folder: return "FOLDER: open your user preset folder to rename, copy, back up or remove files.";
    case TopZone::PresetName:
        return "Click the name for FACTORY / USER PRESETS. Arrows browse both banks. * = modified since saving.";
    case TopZone::Sequencer: return kSequencerToggleHelp;
    case TopZone::None: return nullptr;
    }
    return nullptr;
}

std::string footerHelpLine(TopZone hoverZone, std::int32_t hoverIndex) {
    if (const char* zoneText = topZoneHelpText(hoverZone)) return zoneText;
    if (hoverIndex >= 0 && static_cast<std::size_t>(hoverIndex) < kControlSpecs.size()) {
        const ParamId id = controlParam(kControlSpecs[static_cast<std::size_t>(hoverIndex)]);
        if (const char* help = controlHelpText(id)) {
            std::string line = specOf(id).name;
            line += kHelpSeparator;
            line += help;
            return line;
        }
    }
    return kGeneralHelpText;
}

std::int32_t delaySyncChoice(double delaySyncNormalized, double delayLongSyncNormalized) {
    const std::int32_t longSync = truncatedPlain(ParamId::DelayLongSync, delayLongSyncNormalized);
    if (longSync != 0) return longSync + 7;
    return truncatedPlain(ParamId::DelaySync, delaySyncNormalized);
}

std::int32_t delaySyncChoice(const ParamValues& normalized) {
    return delaySyncChoice(normalized[ParamId::DelaySync], normalized[ParamId::DelayLongSync]);
}

const char* delaySyncChoiceLabel(std::int32_t choice) {
    choice = std::clamp<std::int32_t>(choice, 0, kDelaySyncChoiceCount - 1);
    if (choice < 8) return kDelaySyncLabels[static_cast<std::size_t>(choice)];
    return kDelayLongSyncLabels[static_cast<std::size_t>(choice - 7)];
}

const char* delaySyncChoiceLabel(const ParamValues& normalized) {
    return delaySyncChoiceLabel(delaySyncChoice(normalized));
}

} // namespace zorvane

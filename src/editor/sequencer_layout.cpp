#include "editor/sequencer_layout.h"

namespace zorvane {

namespace {

constexpr std::array<const char*, 12> kNoteNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

constexpr const char* kDragHelp = "Drag up/down. Shift for fine adjustment. Double-click to reset.";

struct HelpEntry {
    const char* name;
    const char* help;
};

HelpEntry helpOf(SequencerControlKind kind) {
    using K = SequencerControlKind;
    switch (kind) {
    case K::PatternSelect: return {"Pattern", "Click to edit and play this pattern. A change plays from the next bar."};
    case K::PowerSwitch:
        return {"Sequencer", "Click to play the pattern with the host's transport. A held key transposes it (C3 = as "
                             "written)."};
    case K::Length: return {"Length", "Steps the pattern plays before it repeats. Drag up/down or turn the wheel."};
    case K::Swing: return {"Swing", "Delays every second sixteenth: 50% straight, 75% a full shuffle."};
    case K::BaseOctave:
        return {"Base octave", "The octave of the pattern's C; each step's OCTAVE shifts around it. Drag up/down."};
    case K::Clear: return {"Clear", "Click to turn every step of this pattern into a rest. Length stays."};
    case K::CopyTo: return {"Copy to", "Click to copy this pattern over another one."};
    case K::StepNote: return {"Note", "Drag up/down to choose the note. Double-click for C."};
    case K::StepOctave: return {"Octave", "Drag up/down: one octave down, none or up."};
    case K::StepKind: return {"Kind", "Click to cycle NOTE, TIE (hold the note before) and REST."};
    case K::StepAccent: return {"Accent", "Click to play this step at full velocity: the voice's accent acts."};
    case K::StepSlide: return {"Slide", "Click to glide from this step into the next note."};
    case K::Scale: return {"Scale", "Click to choose the scale the generator takes its notes from."};
    case K::RestDensity: return {"Rests", kDragHelp};
    case K::AccentDensity: return {"Accents", kDragHelp};
    case K::SlideDensity: return {"Slides", kDragHelp};
    case K::Generate: return {"Generate", "Click to write a new line into this pattern, with a new seed each time."};
    }
    return {"", ""};
}

} // namespace

std::int32_t sequencerHitTest(float px, float py) {
    for (std::size_t i = 0; i < kSequencerControls.size(); ++i)
        if (sequencerHitBox(kSequencerControls[i]).contains(px, py)) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t sequencerControlIndex(SequencerControlKind kind, std::int32_t index) {
    for (std::size_t i = 0; i < kSequencerControls.size(); ++i)
        if (kSequencerControls[i].kind == kind && kSequencerControls[i].index == index)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::string sequencerHelpLine(std::int32_t row) {
    if (row < 0 || static_cast<std::size_t>(row) >= kSequencerControls.size()) return kGeneralHelpText;
    const HelpEntry entry = helpOf(kSequencerControls[static_cast<std::size_t>(row)].kind);
    std::string line = entry.name;
    line += kHelpSeparator;
    line += entry.help;
    return line;
}

const char* noteName(int note) { return note >= 0 && note < 12 ? kNoteNames[static_cast<std::size_t>(note)] : "?"; }

std::string pitchName(int midiNote) {
    const int octave = (midiNote >= 0 ? midiNote / 12 : (midiNote - 11) / 12) + kOctaveNumberOfNoteZero;
    return std::string(noteName(((midiNote % 12) + 12) % 12)) + std::to_string(octave);
}

const char* octaveShiftText(int octave) { return octave < 0 ? "DOWN" : octave > 0 ? "UP" : "-"; }

const char* stepKindText(StepKind kind) {
    switch (kind) {
    case StepKind::Note: return "NOTE";
    case StepKind::Tie: return "TIE";
    case StepKind::Rest: return "REST";
    }
    return "?";
}

} // namespace zorvane

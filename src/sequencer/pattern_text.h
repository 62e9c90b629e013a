#pragma once

#include "sequencer/pattern.h"

#include <string>
#include <string_view>

namespace zorvane {

// A pattern written as text, one word per step separated by blanks: a note with
// its octave ("C2", "D#2", "Eb3"; C3 is MIDI note 48), "-" for a rest or "_" for a
// tie, each followed by "!" for an accent and "~" for a slide (a rest takes
// neither, a tie only "~"). At most 16 steps, all within one octave either side of
// a base octave the parser picks.
//
// True with `pattern` set; false with `pattern` unchanged and `message` holding
// one sentence that names the step at fault.
bool parsePatternText(std::string_view text, Pattern& pattern, std::string& message);

// The text for a pattern, in the form above (absolute octaves).
std::string patternText(const Pattern& pattern);

} // namespace zorvane

#pragma once

#include "editor/canvas.h"
#include "editor/sequencer_view.h"

namespace zorvane {

// Colours of the step grid beyond the palette.
inline constexpr Argb kColorPitchBar = 0xff1d3a2b;       // a note's height in its cell
inline constexpr Argb kColorAccentPitchBar = 0xff4a3221; // ... of an accented note
inline constexpr Argb kColorSequencerLampOff = 0xff303e43;

// The top-bar button that shows the page: lit while the page is shown, with a lamp
// that is on while "Sequencer" is ON.
void drawSequencerToggle(Canvas& canvas, const SequencerView& view, bool hovered);
// The page over the lower half: the step grid with its pattern controls, and the generator.
void drawSequencerPage(Canvas& canvas, const SequencerView& view);

} // namespace zorvane

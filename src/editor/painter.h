#pragma once

#include "editor/canvas.h"
#include "editor/paint_model.h"

namespace zorvane {

// The palette.
inline constexpr Argb kColorBackground = 0xff0f1418;
inline constexpr Argb kColorPanel = 0xff181f24;
inline constexpr Argb kColorText = 0xffe7edef;
inline constexpr Argb kColorTextDim = 0xff97aab0;
inline constexpr Argb kColorGreen = 0xff94edae;
inline constexpr Argb kColorOrange = 0xffffa75c;
inline constexpr Argb kColorLine = 0xff303e43;
// Further fixed colours.
inline constexpr Argb kColorSelected = 0xff2b3a3e; // selected tab, hovered top button
inline constexpr Argb kColorButtonFace = 0xff263136;
inline constexpr Argb kColorMonoCheckOn = 0xff55361e;
inline constexpr Argb kColorWell = 0xff12181c; // knob body, display backgrounds, gator boxes
inline constexpr Argb kColorHoverRing = 0x78dcebf0;

constexpr Argb accentColour(Accent a) { return a == Accent::Green ? kColorGreen : kColorOrange; }

// The accent follows the parameter, not the page.
Accent parameterAccent(ParamId id);
// Whether a control is drawn dimmed because the sound does not use it right now.
bool isInactive(ParamId id, const ParamValues& normalized);

// A section panel: accent stripe, title and the two-digit number in the accent.
void drawSectionPanel(Canvas& canvas, const Rect& box, const char* title, const char* number, Argb accent);
// A knob's body, track, value arc (e in 0..1) in `colour` and pointer, centred on (x, y).
void drawKnobFace(Canvas& canvas, float x, float y, float radius, double e, Argb colour);

// Draws the complete frame: no retained scene, no partial redraw.
void paint(Canvas& canvas, const PaintModel& model);

} // namespace zorvane

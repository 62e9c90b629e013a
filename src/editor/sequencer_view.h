#pragma once

// What a frame shows of the step sequencer: read from the controller and the page's
// mouse state when the frame is made, so painting needs neither.

#include "sequencer/pattern.h"
#include "sequencer/pattern_generator.h"

#include <cstdint>

namespace zorvane {

struct SequencerView {
    // The page covers the lower half.
    bool shown = false;
    // Row of kSequencerControls under the mouse, -1 for none.
    std::int32_t hover = -1;
    // The pattern "Pattern" selects (0..7) and its contents.
    int patternIndex = 0;
    Pattern pattern{};
    // "Sequencer" is ON.
    bool on = false;
    // "Swing", normalised.
    double swing = 0.0;
    // The step the processor plays now, -1 for none.
    int playingStep = -1;
    GeneratorSettings generator{};
};

} // namespace zorvane

#pragma once

#include <cstdint>

namespace zorvane {

// One MIDI key. `active` is down or held by the sustain pedal.
struct NoteSlot {
    bool held = false;
    bool active = false;
    std::uint64_t stamp = 0; // noteCounter at the last note-on; 0 = never
    std::int32_t noteId = -1;
    double velocity = 0.0; // last note-on velocity, clamped to [0, 1]
};

} // namespace zorvane

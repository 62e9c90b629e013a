#pragma once

// The presets the killed-saver test saves: generation n of round r carries
// its numbers in the name and a marker derived from n in every sound value,
// so a file mixing two saves shows up.

#include "params/param_specs.h"
#include "presets/preset_file.h"

#include <cstdlib>
#include <string>

namespace zorvane::test {

inline double markerOf(long generation) { return static_cast<double>(generation % 1000 + 1) / 1001.0; }

inline PresetData presetGeneration(int round, long n) {
    PresetData p;
    p.name = "Gen " + std::to_string(round) + "-" + std::to_string(n);
    for (std::size_t i = 0; i < kParamCount; ++i)
        if (!isPerformanceControl(paramAt(i))) p.values[i] = markerOf(n);
    return p;
}

} // namespace zorvane::test

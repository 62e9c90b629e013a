#pragma once

#include "engine/synth_engine.h"
#include "params/param_specs.h"

#include <cstdint>

namespace zorvane::test {

// An engine as a host leaves it after setting up processing at `rate`.
struct PreparedEngine : SynthEngine {
    explicit PreparedEngine(double rate = 48000.0) { prepare(rate); }
};

// Sets a parameter of an engine by its plain value.
inline void setPlain(SynthEngine& e, ParamId id, double plain) {
    e.setParameter(static_cast<std::uint32_t>(id), plainToNormalized(id, plain));
}

inline void render(SynthEngine& e, int samples) {
    for (int i = 0; i < samples; ++i)
        e.renderSample();
}

// Wraps a phase difference into [0, 1).
inline double phaseDelta(double before, double after) {
    double d = after - before;
    return d < 0.0 ? d + 1.0 : d;
}

} // namespace zorvane::test

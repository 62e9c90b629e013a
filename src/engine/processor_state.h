#pragma once

#include "params/param_id.h"
#include "pluginterfaces/base/ibstream.h"

#include <cstdint>

namespace zorvane {

// The processor's state stream: "ZRVS", version 1, a count, then that many
// normalised values as little-endian doubles.
inline constexpr std::int32_t kProcessorStateMagic = 0x5A525653; // 'Z' 'R' 'V' 'S'
inline constexpr std::int32_t kProcessorStateVersion = 1;

// Reads a processor state. On success `values` holds 85 values ready to apply
// (missing ones at their defaults, performance controls at their defaults);
// on failure its content is unspecified and the caller must change nothing.
bool readProcessorState(Steinberg::IBStream* stream, ParamValues& values);

// Writes magic, version, count 85 and the values. False on the first failed write.
bool writeProcessorState(Steinberg::IBStream* stream, const ParamValues& values);

} // namespace zorvane

#pragma once

#include "params/param_id.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zorvane {

inline constexpr std::array<const char*, 4> kWaveformLabels{"SAW UP", "SAW DOWN", "SINE", "SQUARE"};
inline constexpr std::array<const char*, 3> kSlideModeLabels{"OFF", "LEGATO", "ALWAYS"};
// Ordered by the delay's plain values, not musically: "1/4 D" is 6, "1/8 T" is 7.
inline constexpr std::array<const char*, 8> kDelaySyncLabels{"FREE", "1/4",    "1/8",   "1/8 D",
                                                             "1/16", "1/16 D", "1/4 D", "1/8 T"};
inline constexpr std::array<const char*, 4> kDelayLongSyncLabels{"STANDARD", "1/2", "3/4", "1/1"};
inline constexpr std::array<const char*, 3> kReverbModelLabels{"ROOM", "HALL", "PLATE"};
inline constexpr std::array<const char*, 6> kGatorRateLabels{"1/4", "1/8", "1/8 T", "1/16", "1/16 T", "1/32"};
inline constexpr std::array<const char*, 4> kGatorPatternLabels{"PULSE", "OFFBEAT", "TRANCE", "BROKEN"};

// The one way a value becomes text (host lanes, editor knobs and menus).
std::string formatParamValue(ParamId id, double normalized);

// The inverse, for text typed into the host. Empty on failure.
std::optional<double> parseParamText(ParamId id, std::string_view text);

} // namespace zorvane

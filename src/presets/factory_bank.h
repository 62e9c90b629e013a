#pragma once

#include "params/param_id.h"
#include "presets/preset_file.h"

#include <array>
#include <cstddef>
#include <string>

namespace zorvane {

struct FactoryPreset {
    const char* name;   // 7-bit ASCII, e.g. "01  Liquid Circuit"
    ParamValues values; // normalised; performance controls at their defaults
};

inline constexpr std::size_t kFactoryPresetCount = 24;

// Shown when the current sound is neither a user preset nor a factory one.
inline constexpr char kCustomPresetName[] = "CUSTOM / MODIFIED";
// Appended to a user preset's name once the sound differs from it.
inline constexpr char kModifiedMark[] = " *";

// The bank, built on first use (safe against concurrent first calls) and
// constant afterwards.
const std::array<FactoryPreset, kFactoryPresetCount>& factoryPresetBank();

// Two sounds are the same when every value except the performance controls
// differs by at most 1e-5.
bool valuesMatch(const ParamValues& a, const ParamValues& b);

// Index of the first bank entry that matches `current`, or -1.
int findMatchingFactoryPreset(const ParamValues& current);

// The name the editor shows for the current sound: the reference preset's
// name (with " *" when the sound no longer matches it), else the matching
// factory preset's name, else "CUSTOM / MODIFIED". `current` is the captured
// sound (see captureSoundValues).
std::string displayedPresetName(const PresetData& reference, const ParamValues& current);

// The sound part of a set of parameter values: `current` with the
// performance controls put back to their defaults. This is what is saved
// and compared.
ParamValues captureSoundValues(const ParamValues& current);

} // namespace zorvane

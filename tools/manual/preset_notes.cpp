#include "tools/manual/preset_notes.h"

#include "presets/factory_bank.h"

#include <array>

namespace zorvane::manual {

namespace {

constexpr std::array<const char*, kFactoryPresetCount> kNotes{{
    "The starting sound: a resonant saw line with a little delay and reverb.",
    "Dark, very resonant and driven, with a short decay.",
    "Square wave through the bitcrusher, with 1/16 echoes.",
    "Deep square bass with sub and a slow filter decay.",
    "Bright resonant saw with glide, long echoes and a bigger room.",
    "A neutral starting point: no drive, no effects.",
    "Screaming resonance, strong accent and distortion, 1/16 echoes.",
    "Crushed, heavily distorted square with a short plate reverb.",
    "Falling saw, hard crushing and filtered triplet echoes.",
    "Sine an octave up that always glides, overdriven, into 3/4 echoes and a hall.",
    "Low, distorted square bass with sub.",
    "Falling saw at the edge of self-oscillation, crushed, with saturated dotted echoes and a plate.",
    "Sine through full distortion and a little crushing, with ping-pong echoes.",
    "Driven acid with ducked, filtered 3/4 echoes and a wide hall.",
    "A pure sine sub bass with the ADSR envelope.",
    "A round, slightly driven sine bass.",
    "A short sine pluck with sub (no slide).",
    "A gliding sine bass with 1/8 echoes.",
    "A soft, slow sine bass with a touch of reverb.",
    "A sine bass with grit from the distortion.",
    "The starting sound made darker, with MORPH at 25 % and a wider image.",
    "Acid Razor with a lower cutoff, opened by MORPH at 45 %.",
    "Chrome Echo placed in space: wide, a little to the left and further away.",
    "BASS Dirt with MORPH and a wide, slightly distant image.",
}};

} // namespace

const char* factoryPresetNote(std::size_t index) { return kNotes[index]; }

} // namespace zorvane::manual

#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvane {

// The sequencer's host parameters. Their IDs lie above the sound parameters and below
// nothing else we use; like those they are stored in host projects and never change.
enum class SequencerParamId : std::uint32_t {
    Sequencer = 1100,   // OFF / ON
    Pattern = 1101,     // 1..8
    Swing = 1102,       // 50..75 %
    PlayingStep = 1103, // read-only output: the step playing
};

inline constexpr int kSequencerParamCount = 4;

struct SequencerParamSpec {
    SequencerParamId id;
    const char* name;
    const char* shortName;
    const char* units;
    std::int32_t stepCount; // 0 = continuous
    double defaultNormalized;
    bool readOnly; // an output the processor reports, hidden from the host's lists
};

inline constexpr std::array<SequencerParamSpec, kSequencerParamCount> kSequencerParamSpecs{{
    {SequencerParamId::Sequencer, "Sequencer", "Seq", "", 1, 0.0, false},
    {SequencerParamId::Pattern, "Pattern", "Pat", "", 7, 0.0, false},
    {SequencerParamId::Swing, "Swing", "Swing", "%", 0, 0.0, false},
    {SequencerParamId::PlayingStep, "Sequencer step", "Step", "", 16, 0.0, true},
}};

constexpr bool isSequencerParam(std::uint32_t id) { return id >= 1100 && id < 1100 + kSequencerParamCount; }

constexpr const SequencerParamSpec& sequencerParamSpec(SequencerParamId id) {
    return kSequencerParamSpecs[static_cast<std::uint32_t>(id) - 1100];
}

inline constexpr double kMinSwingPercent = 50.0;
inline constexpr double kMaxSwingPercent = 75.0;

// Normalised values and what they mean. Out-of-range and NaN values land on the nearest end.
inline double clampNormalized(double v) { return v >= 0.0 ? (v <= 1.0 ? v : 1.0) : 0.0; }
inline bool sequencerOnFromNormalized(double v) { return clampNormalized(v) >= 0.5; }
inline int patternIndexFromNormalized(double v) { return static_cast<int>(clampNormalized(v) * 7.0 + 0.5); }
inline double patternIndexToNormalized(int index) { return index <= 0 ? 0.0 : index >= 7 ? 1.0 : index / 7.0; }
inline double swingPercentFromNormalized(double v) {
    return kMinSwingPercent + clampNormalized(v) * (kMaxSwingPercent - kMinSwingPercent);
}
inline double swingPercentToNormalized(double percent) {
    return clampNormalized((percent - kMinSwingPercent) / (kMaxSwingPercent - kMinSwingPercent));
}
// The playing step as an output value: 0 for none, (step + 1) / 16 for steps 0..15.
inline double playingStepToNormalized(int step) { return step < 0 || step > 15 ? 0.0 : (step + 1) / 16.0; }
inline int playingStepFromNormalized(double v) { return static_cast<int>(clampNormalized(v) * 16.0 + 0.5) - 1; }

// Plain values as hosts show them: 0 / 1, the pattern number 1..8, the swing in
// percent, and the output's 0 (none) .. 16.
double sequencerPlainValue(SequencerParamId id, double normalized);
double sequencerNormalizedValue(SequencerParamId id, double plain);

inline constexpr std::array<const char*, 2> kSequencerSwitchLabels{"OFF", "ON"};

// Value texts for host lanes and the editor: "OFF" / "ON", "1".."8", "54 %", and
// for the playing step "-" or "1".."16".
std::string formatSequencerParam(SequencerParamId id, double normalized);
// The inverse for typed text ("ON", "3", "62 %", "62"); empty when it is not a value.
std::optional<double> parseSequencerParamText(SequencerParamId id, std::string_view text);

} // namespace zorvane

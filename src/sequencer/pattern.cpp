#include "sequencer/pattern.h"

namespace zorvane {

bool isValidPattern(const Pattern& pattern) {
    if (pattern.length < 1 || pattern.length > kMaxPatternSteps) return false;
    if (pattern.baseOctave < kMinBaseOctave || pattern.baseOctave > kMaxBaseOctave) return false;
    for (const SequencerStep& step : pattern.steps) {
        if (step.note > 11 || step.octave < -1 || step.octave > 1) return false;
        if (step.kind != StepKind::Note && step.kind != StepKind::Tie && step.kind != StepKind::Rest) return false;
    }
    return true;
}

} // namespace zorvane

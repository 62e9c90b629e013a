#include "sequencer/pattern_generator.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

namespace {

// A small counter-based generator with a fixed output on every platform (the
// standard distributions differ between libraries, and a seed must always give
// the same pattern).
class SeededRandom {
public:
    explicit SeededRandom(std::uint32_t seed) : state(seed) {}

    std::uint32_t next() {
        // splitmix32's step and finaliser
        state += 0x9E3779B9u;
        std::uint32_t z = state;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        return z ^ (z >> 16);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 8) * (1.0 / 16777216.0); }
    bool chance(double probability) { return unit() < probability; }
    int below(int n) { return static_cast<int>(unit() * n); }

private:
    std::uint32_t state;
};

double density(double d) { return std::isfinite(d) ? std::clamp(d, 0.0, 1.0) : 0.0; }

const ScaleSpec& scaleSpec(Scale scale) {
    for (const ScaleSpec& spec : kScales)
        if (spec.scale == scale) return spec;
    return kScales[0];
}

// Ties come from the generator itself, not from a control: a few notes held on.
constexpr double kTieChance = 0.1;
// Notes an octave up or down, for the line's jumps.
constexpr double kOctaveJumpChance = 0.15;

} // namespace

Pattern generatePattern(const GeneratorSettings& settings, const Pattern& current) {
    Pattern pattern;
    pattern.length = std::clamp<std::uint8_t>(current.length, 1, kMaxPatternSteps);
    pattern.baseOctave = std::clamp<std::int8_t>(current.baseOctave, kMinBaseOctave, kMaxBaseOctave);

    // The scale's notes over one octave from the root, with the root's octave on top.
    std::array<int, 13> degrees{};
    int degreeCount = 0;
    const std::uint16_t mask = scaleSpec(settings.scale).degreeMask;
    for (int n = 0; n < 12; ++n)
        if (mask & (1u << n)) degrees[static_cast<std::size_t>(degreeCount++)] = n;
    degrees[static_cast<std::size_t>(degreeCount++)] = 12;

    const double rests = density(settings.restDensity);
    const double accents = density(settings.accentDensity);
    const double slides = density(settings.slideDensity);
    SeededRandom random(settings.seed);

    for (int i = 0; i < pattern.length; ++i) {
        SequencerStep& step = pattern.steps[static_cast<std::size_t>(i)];
        // Every draw is made whatever the outcome, so that one density moved
        // leaves the other choices of the pattern where they were.
        const bool rest = random.chance(rests);
        const bool tie = random.chance(kTieChance);
        const bool accent = random.chance(accents);
        const bool slide = random.chance(slides);
        const bool jump = random.chance(kOctaveJumpChance);
        const bool jumpUp = random.chance(0.7);
        const int degree = degrees[static_cast<std::size_t>(random.below(degreeCount))];

        const StepKind previous = i > 0 ? pattern.steps[static_cast<std::size_t>(i - 1)].kind : StepKind::Rest;
        if (i == 0) {
            step.kind = StepKind::Note; // the line starts on the bar
        } else if (rest) {
            step.kind = StepKind::Rest;
        } else if (tie && previous != StepKind::Rest) {
            step.kind = StepKind::Tie;
        } else {
            step.kind = StepKind::Note;
        }
        if (step.kind == StepKind::Rest) continue;

        step.note = static_cast<std::uint8_t>(degree % 12);
        step.octave = static_cast<std::int8_t>(degree / 12);
        if (jump) step.octave = static_cast<std::int8_t>(jumpUp ? 1 : -1);
        if (step.kind == StepKind::Tie) {
            // A tie holds the note before it: it shows that note's pitch.
            const SequencerStep& held = pattern.steps[static_cast<std::size_t>(i - 1)];
            step.note = held.note;
            step.octave = held.octave;
        }
        step.accent = step.kind == StepKind::Note && accent;
        step.slide = slide;
    }
    return pattern;
}

} // namespace zorvane

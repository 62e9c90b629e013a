#include "sequencer/pattern_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace zorvane {

namespace {

constexpr std::array<const char*, 12> kNoteNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// Semitones above C of the seven letters A..G.
constexpr std::array<int, 7> kLetterSemitones{9, 11, 0, 2, 4, 5, 7};
constexpr int kMaxOctaveNumber = 8;

struct Word {
    std::string_view text;
    int number; // 1-based
};

struct ParsedStep {
    StepKind kind = StepKind::Rest;
    int pitch = 0; // MIDI note, notes only
    bool accent = false;
    bool slide = false;
};

std::string quoted(const Word& w) { return "Step " + std::to_string(w.number) + " \"" + std::string(w.text) + "\""; }

// One word, or an empty optional with `message` set.
std::optional<ParsedStep> parseWord(const Word& w, std::string& message) {
    std::string_view t = w.text;
    ParsedStep step;
    // Marks at the end, in either order, each once.
    while (!t.empty() && (t.back() == '!' || t.back() == '~')) {
        bool& mark = t.back() == '!' ? step.accent : step.slide;
        if (mark) {
            message = quoted(w) + " has the same mark twice.";
            return std::nullopt;
        }
        mark = true;
        t.remove_suffix(1);
    }
    if (t == "-") {
        if (step.accent || step.slide) {
            message = quoted(w) + " is a rest, which takes no accent or slide.";
            return std::nullopt;
        }
        step.kind = StepKind::Rest;
        return step;
    }
    if (t == "_") {
        if (step.accent) {
            message = quoted(w) + " is a tie, which takes no accent (the tied note keeps its own).";
            return std::nullopt;
        }
        step.kind = StepKind::Tie;
        return step;
    }
    const auto bad = [&] {
        message = quoted(w) +
                  " is not a step: write a note with its octave (C2, D#2, Eb3), - for a rest or _ for a tie, then ! "
                  "for an accent and ~ for a slide.";
        return std::nullopt;
    };
    if (t.empty()) return bad();
    char letter = t.front();
    if (letter >= 'a' && letter <= 'g') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'G') return bad();
    t.remove_prefix(1);
    int semitone = kLetterSemitones[static_cast<std::size_t>(letter - 'A')];
    if (!t.empty() && (t.front() == '#' || t.front() == 'b')) {
        semitone += t.front() == '#' ? 1 : -1;
        t.remove_prefix(1);
    }
    if (t.size() != 1 || t.front() < '0' || t.front() > '9') return bad();
    const int octave = t.front() - '0';
    step.kind = StepKind::Note;
    step.pitch = 12 * (octave - kOctaveNumberOfNoteZero) + semitone;
    const int lowest = 12 * (0 - kOctaveNumberOfNoteZero);
    const int highest = 12 * (kMaxOctaveNumber + 1 - kOctaveNumberOfNoteZero) - 1;
    if (octave > kMaxOctaveNumber || step.pitch < lowest || step.pitch > highest) {
        message = quoted(w) + " lies outside the notes a pattern text can hold (C0 to B8).";
        return std::nullopt;
    }
    return step;
}

int octaveOf(int pitch) { return pitch / 12 + kOctaveNumberOfNoteZero; }

} // namespace

bool parsePatternText(std::string_view text, Pattern& pattern, std::string& message) {
    std::vector<Word> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        const std::size_t start = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\t')
            ++at;
        if (at > start) words.push_back({text.substr(start, at - start), static_cast<int>(words.size()) + 1});
    }
    if (words.empty()) {
        message = "The pattern has no steps.";
        return false;
    }
    if (words.size() > kMaxPatternSteps) {
        message = "The pattern has " + std::to_string(words.size()) + " steps; at most 16 fit (step 17 \"" +
                  std::string(words[kMaxPatternSteps].text) + "\" is one too many).";
        return false;
    }

    std::vector<ParsedStep> steps;
    for (const Word& w : words) {
        const auto step = parseWord(w, message);
        if (!step) return false;
        steps.push_back(*step);
    }

    // The base octave: the lowest note's, or one above it when the notes reach two
    // octaves higher, so that every note is at most one octave from it.
    int low = 127, high = 0;
    for (const ParsedStep& s : steps) {
        if (s.kind != StepKind::Note) continue;
        low = std::min(low, octaveOf(s.pitch));
        high = std::max(high, octaveOf(s.pitch));
    }
    int base = 2;
    if (low <= high) {
        base = std::clamp(high > low + 1 ? low + 1 : low, kMinBaseOctave, kMaxBaseOctave);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const int octave = octaveOf(steps[i].pitch);
            if (steps[i].kind == StepKind::Note && (octave < base - 1 || octave > base + 1)) {
                message = quoted(words[i]) + " is too far from the other notes: a pattern spans three octaves at most.";
                return false;
            }
        }
    }

    Pattern parsed;
    parsed.length = static_cast<std::uint8_t>(steps.size());
    parsed.baseOctave = static_cast<std::int8_t>(base);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SequencerStep& out = parsed.steps[i];
        const ParsedStep& s = steps[i];
        out.kind = s.kind;
        out.accent = s.accent;
        out.slide = s.slide;
        if (s.kind == StepKind::Note) {
            out.note = static_cast<std::uint8_t>(s.pitch % 12);
            out.octave = static_cast<std::int8_t>(octaveOf(s.pitch) - base);
        }
    }
    pattern = parsed;
    return true;
}

std::string patternText(const Pattern& pattern) {
    std::string text;
    const int length = std::clamp<int>(pattern.length, 1, kMaxPatternSteps);
    for (int i = 0; i < length; ++i) {
        const SequencerStep& s = pattern.steps[static_cast<std::size_t>(i)];
        if (i > 0) text += ' ';
        if (s.kind == StepKind::Rest) {
            text += '-';
            continue;
        }
        if (s.kind == StepKind::Tie) {
            text += '_';
        } else {
            const int pitch = stepPitch(pattern, s);
            text += kNoteNames[static_cast<std::size_t>(pitch % 12)];
            text += std::to_string(octaveOf(pitch));
            if (s.accent) text += '!';
        }
        if (s.slide) text += '~';
    }
    return text;
}

} // namespace zorvane

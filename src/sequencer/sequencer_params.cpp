#include "sequencer/sequencer_params.h"

#include "params/decimal_text.h"

#include <algorithm>

namespace zorvane {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// A whole text that is one number, with an optional unit after it.
std::optional<double> readNumber(std::string_view text, std::string_view unit) {
    text = trimmed(text);
    double value = 0.0;
    const std::size_t used = readDecimal(text, value);
    if (used == 0 || !std::isfinite(value)) return std::nullopt;
    const std::string_view rest = trimmed(text.substr(used));
    if (!rest.empty() && rest != unit) return std::nullopt;
    return value;
}

} // namespace

double sequencerPlainValue(SequencerParamId id, double normalized) {
    switch (id) {
    case SequencerParamId::Sequencer: return sequencerOnFromNormalized(normalized) ? 1.0 : 0.0;
    case SequencerParamId::Pattern: return patternIndexFromNormalized(normalized) + 1.0;
    case SequencerParamId::Swing: return swingPercentFromNormalized(normalized);
    case SequencerParamId::PlayingStep: return playingStepFromNormalized(normalized) + 1.0;
    }
    return 0.0;
}

double sequencerNormalizedValue(SequencerParamId id, double plain) {
    if (!std::isfinite(plain)) return 0.0;
    switch (id) {
    case SequencerParamId::Sequencer: return plain >= 0.5 ? 1.0 : 0.0;
    case SequencerParamId::Pattern: return patternIndexToNormalized(static_cast<int>(std::lround(plain)) - 1);
    case SequencerParamId::Swing: return swingPercentToNormalized(plain);
    case SequencerParamId::PlayingStep:
        return playingStepToNormalized(static_cast<int>(std::lround(std::clamp(plain, 0.0, 16.0))) - 1);
    }
    return 0.0;
}

std::string formatSequencerParam(SequencerParamId id, double normalized) {
    switch (id) {
    case SequencerParamId::Sequencer: return kSequencerSwitchLabels[sequencerOnFromNormalized(normalized) ? 1 : 0];
    case SequencerParamId::Pattern: return std::to_string(patternIndexFromNormalized(normalized) + 1);
    case SequencerParamId::Swing: {
        std::string text;
        appendFixed(text, swingPercentFromNormalized(normalized), 0);
        return text + " %";
    }
    case SequencerParamId::PlayingStep: {
        const int step = playingStepFromNormalized(normalized);
        return step < 0 ? std::string("-") : std::to_string(step + 1);
    }
    }
    return {};
}

std::optional<double> parseSequencerParamText(SequencerParamId id, std::string_view text) {
    switch (id) {
    case SequencerParamId::Sequencer:
        for (std::size_t i = 0; i < kSequencerSwitchLabels.size(); ++i)
            if (equalsIgnoringCase(trimmed(text), kSequencerSwitchLabels[i])) return static_cast<double>(i);
        return std::nullopt;
    case SequencerParamId::Pattern: {
        const auto number = readNumber(text, "");
        if (!number || *number < 1.0 || *number > 8.0 || *number != std::floor(*number)) return std::nullopt;
        return patternIndexToNormalized(static_cast<int>(*number) - 1);
    }
    case SequencerParamId::Swing: {
        const auto number = readNumber(text, "%");
        if (!number) return std::nullopt;
        return swingPercentToNormalized(*number);
    }
    case SequencerParamId::PlayingStep: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace zorvane

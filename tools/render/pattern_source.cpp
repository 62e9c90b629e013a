/*
 * Replaces one pattern inside a plug-in's saved state: it reads the state, finds where the
 * parameter values end, rewrites the trailer behind them and hands the result to processor and
 * controller.
 */
#include "tools/render/pattern_source.h"

#include "sequencer/sequencer_state.h"

namespace zorvane::render {

using namespace Steinberg;

bool installPattern(host::PluginInstance& instance, const Pattern& pattern, std::string& error) {
    host::Bytes state;
    if (instance.getProcessorState(state) != kResultOk || state.size() < 12) {
        error = "The plug-in did not hand over its state.";
        return false;
    }
    // The count is little-endian in bytes 8 to 11 and each value takes 8 bytes, so a count of 3
    // puts the trailer at byte 36.
    std::uint32_t count = 0;
    for (int i = 0; i < 4; ++i)
        count |= static_cast<std::uint32_t>(state[8 + static_cast<std::size_t>(i)]) << (8 * i);
    const std::size_t valuesEnd = 12 + 8 * std::size_t{count};
    if (count > 4096 || state.size() < valuesEnd) {
        error = "The plug-in's state is not one this tool knows.";
        return false;
    }

    // The old trailer is decoded first so that what the snapshot holds beyond the fields set here
    // goes into the new one.
    SequencerSnapshot snapshot;
    decodeSequencerTrailer({state.data() + valuesEnd, state.size() - valuesEnd}, snapshot);
    snapshot.patterns[0] = pattern;
    snapshot.settings.on = 1.0;
    snapshot.settings.pattern = 0.0;
    SequencerTrailerBytes trailer{};
    encodeSequencerTrailer(snapshot, trailer);
    state.resize(valuesEnd);
    state.insert(state.end(), trailer.begin(), trailer.end());

    if (instance.setProcessorState(state) != kResultOk || instance.setControllerComponentState(state) != kResultOk) {
        error = "The plug-in refused the pattern.";
        return false;
    }
    return true;
}

} // namespace zorvane::render

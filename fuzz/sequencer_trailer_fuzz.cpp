// The step sequencer's trailer after the processor state's values. Whatever it
// reads, a loaded trailer holds patterns and values in range and is written back
// as the very bytes it came from (the format has one spelling for each content);
// anything else leaves the snapshot alone.

#include "fuzz_check.h"

#include "sequencer/sequencer_state.h"

#include <algorithm>

using namespace zorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SequencerSnapshot marked;
    marked.settings = {0.25, 0.5, 0.75};
    marked.patterns[3].length = 7;
    SequencerSnapshot snapshot = marked;
    const TrailerResult result = decodeSequencerTrailer({data, size}, snapshot);
    if (result != TrailerResult::Loaded) {
        FUZZ_REQUIRE(snapshot == marked, "a refused trailer changed the snapshot");
        return 0;
    }
    for (double v : {snapshot.settings.on, snapshot.settings.pattern, snapshot.settings.swing})
        FUZZ_REQUIRE(fuzz::isNormalized(v), "a loaded setting outside [0, 1]");
    for (const Pattern& p : snapshot.patterns)
        FUZZ_REQUIRE(isValidPattern(p), "a loaded pattern out of range");
    FUZZ_REQUIRE(size >= kSequencerTrailerBytes, "a trailer loaded from fewer bytes than it takes");
    SequencerTrailerBytes again{};
    encodeSequencerTrailer(snapshot, again);
    FUZZ_REQUIRE(std::equal(again.begin(), again.end(), data), "the trailer written back differs from the one read");
    return 0;
}

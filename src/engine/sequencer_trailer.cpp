/*
 * Moves a sequencer snapshot between a host stream and a fixed-size byte array, leaving the layout
 * to the encode and decode functions.
 */
#include "engine/sequencer_trailer.h"

#include <algorithm>

namespace zorvane {

using namespace Steinberg;

TrailerResult readSequencerTrailer(IBStream* stream, SequencerSnapshot& snapshot) {
    if (!stream) return TrailerResult::Absent;
    SequencerTrailerBytes bytes{};
    std::size_t total = 0;
    // A stream may hand its bytes over in pieces.
    while (total < bytes.size()) {
        int32 got = 0;
        const auto want = static_cast<int32>(bytes.size() - total);
        // A failed or empty read just ends the loop; the decoder gets the bytes counted so far.
        if (stream->read(bytes.data() + total, want, &got) != kResultOk || got <= 0) break;
        // Clamped so that an overstated count cannot push `total` past the array.
        total += static_cast<std::size_t>(std::min(got, want));
    }
    return decodeSequencerTrailer({bytes.data(), total}, snapshot);
}

bool writeSequencerTrailer(IBStream* stream, const SequencerSnapshot& snapshot) {
    if (!stream) return false;
    SequencerTrailerBytes bytes{};
    encodeSequencerTrailer(snapshot, bytes);
    int32 written = 0;
    const auto size = static_cast<int32>(bytes.size());
    // A short write is a failure even when the stream answers kResultOk.
    return stream->write(bytes.data(), size, &written) == kResultOk && written == size;
}

} // namespace zorvane

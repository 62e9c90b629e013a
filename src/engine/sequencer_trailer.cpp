#include "engine/sequencer_trailer.h"

#include "engine/stream_reads.h"

namespace zorvane {

using namespace Steinberg;

TrailerResult readSequencerTrailer(IBStream* stream, SequencerSnapshot& snapshot) {
    if (!stream) return TrailerResult::Absent;
    SequencerTrailerBytes bytes{};
    const std::size_t total = readUpTo(stream, bytes.data(), bytes.size());
    return decodeSequencerTrailer({bytes.data(), total}, snapshot);
}

bool writeSequencerTrailer(IBStream* stream, const SequencerSnapshot& snapshot) {
    if (!stream) return false;
    SequencerTrailerBytes bytes{};
    encodeSequencerTrailer(snapshot, bytes);
    int32 written = 0;
    const auto size = static_cast<int32>(bytes.size());
    return stream->write(bytes.data(), size, &written) == kResultOk && written == size;
}

} // namespace zorvane

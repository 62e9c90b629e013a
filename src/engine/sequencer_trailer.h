#pragma once

#include "pluginterfaces/base/ibstream.h"
#include "sequencer/sequencer_state.h"

namespace zorvane {

// The sequencer's trailer on the processor state stream, read and written right
// after the values (see sequencer/sequencer_state.h for the layout). The reader
// takes whatever the stream still holds, up to one trailer, and decodes it; only
// TrailerResult::Loaded changes `snapshot`.
TrailerResult readSequencerTrailer(Steinberg::IBStream* stream, SequencerSnapshot& snapshot);
bool writeSequencerTrailer(Steinberg::IBStream* stream, const SequencerSnapshot& snapshot);

} // namespace zorvane

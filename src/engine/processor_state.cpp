#include "engine/processor_state.h"

#include "base/source/fstreamer.h"
#include "engine/stream_reads.h"
#include "params/param_specs.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

bool readProcessorState(Steinberg::IBStream* stream, ParamValues& values) {
    if (!stream) return false;
    // Hosts may hand the bytes over in pieces of any size.
    WholeFieldStreamer in(stream, kLittleEndian);
    Steinberg::int32 magic = 0, version = 0, count = 0;
    if (!in.readInt32(magic) || !in.readInt32(version) || !in.readInt32(count)) return false;
    if (magic != kProcessorStateMagic || version != kProcessorStateVersion) return false;
    if (static_cast<std::uint32_t>(count) > kParamCount) return false;

    values = normalizedDefaults();
    for (Steinberg::int32 i = 0; i < count; ++i) {
        double v = 0.0;
        if (!in.readDouble(v) || !std::isfinite(v)) return false;
        values[static_cast<std::size_t>(i)] = std::clamp(v, 0.0, 1.0);
    }
    // Live controller positions are not part of a sound; bypass is.
    for (ParamId id : {ParamId::PitchBend, ParamId::ModWheel, ParamId::SustainPedal, ParamId::AllNotesOff})
        values[id] = normalizedDefaults()[id];
    return true;
}

bool writeProcessorState(Steinberg::IBStream* stream, const ParamValues& values) {
    if (!stream) return false;
    Steinberg::IBStreamer out(stream, kLittleEndian);
    if (!out.writeInt32(kProcessorStateMagic) || !out.writeInt32(kProcessorStateVersion) ||
        !out.writeInt32(static_cast<Steinberg::int32>(kParamCount)))
        return false;
    for (double v : values)
        if (!out.writeDouble(v)) return false;
    return true;
}

} // namespace zorvane

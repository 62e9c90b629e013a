// Processor state streams: the reader accepts exactly the well-formed streams
// (magic, version 1, at most 85 finite values present), and what it returns is
// 85 values in [0, 1] that survive writing and reading again unchanged.

#include "fuzz_check.h"

#include "engine/processor_state.h"
#include "params/param_specs.h"

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <cmath>

using namespace zorvane;

namespace {

bool isLiveControl(std::size_t i) {
    const ParamId id = paramAt(i);
    return id == ParamId::PitchBend || id == ParamId::ModWheel || id == ParamId::SustainPedal ||
           id == ParamId::AllNotesOff;
}

// The stream rules, on the raw bytes.
bool wellFormed(std::span<const std::uint8_t> b) {
    if (b.size() < 12) return false;
    if (fuzz::le32(b, 0) != 0x5A525653u || fuzz::le32(b, 4) != 1u) return false;
    const std::uint32_t count = fuzz::le32(b, 8);
    if (count > kParamCount || b.size() < 12 + 8 * std::size_t{count}) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(fuzz::leDouble(b, 12 + 8 * i))) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    Steinberg::MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<Steinberg::TSize>(size));
    ParamValues values = fuzz::sentinelValues();
    const bool accepted = readProcessorState(&stream, values);
    FUZZ_REQUIRE(accepted == wellFormed(bytes), accepted ? "accepted a malformed stream" : "refused a valid stream");
    if (!accepted) return 0;

    const std::size_t count = fuzz::le32(bytes, 8);
    for (std::size_t i = 0; i < kParamCount; ++i) {
        FUZZ_REQUIRE(fuzz::isNormalized(values[i]), "a value outside [0, 1]");
        double expected = normalizedDefaults()[i];
        if (i < count && !isLiveControl(i)) expected = std::clamp(fuzz::leDouble(bytes, 12 + 8 * i), 0.0, 1.0);
        FUZZ_REQUIRE(fuzz::sameBits(values[i], expected), "a value is neither the stream's (clamped) nor the default");
    }

    Steinberg::MemoryStream written;
    FUZZ_REQUIRE(writeProcessorState(&written, values), "the writer failed on a memory stream");
    FUZZ_REQUIRE(written.getSize() == 692, "a written state is not 692 bytes");
    written.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    ParamValues again = fuzz::sentinelValues();
    FUZZ_REQUIRE(readProcessorState(&written, again), "the reader refuses what the writer wrote");
    FUZZ_REQUIRE(fuzz::sameValues(again, values), "values changed on writing and reading again");
    return 0;
}

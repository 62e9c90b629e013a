// The controller's own state stream. A refused stream keeps the reference
// preset that was there; an accepted one gives a reference the controller can
// save again, and its getState output restores the same reference in a fresh
// controller. How the host's stream slices its reads changes nothing.

#include "fuzz_check.h"

#include "host/memory_stream.h"
#include "params/param_specs.h"
#include "plugin/controller.h"
#include "presets/factory_bank.h"
#include "presets/preset_file.h"

#include "public.sdk/source/common/memorystream.h"

#include <vector>

using namespace zorvane;
using Steinberg::IPtr;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::owned;

namespace {

// A controller state holding a factory sound under a user preset name: the
// reference every run starts from, so that a refusal can be seen to keep it.
const std::vector<std::uint8_t>& startingState() {
    static const std::vector<std::uint8_t> state = [] {
        PresetData p{"Starting Point", factoryPresetBank()[3].values};
        PresetBytes image;
        std::string message;
        if (!writePresetBytes(p, image, message)) fuzz::violated(__FILE__, __LINE__, "setup", message.c_str());
        std::vector<std::uint8_t> s(12);
        fuzz::putLe32(s.data(), 0x5A525643u);
        fuzz::putLe32(s.data() + 4, 1);
        fuzz::putLe32(s.data() + 8, static_cast<std::uint32_t>(image.size()));
        s.insert(s.end(), image.begin(), image.end());
        return s;
    }();
    return state;
}

IPtr<Controller> controllerAtStart() {
    auto c = owned(new Controller);
    auto stream = host::makeMemoryStream(startingState());
    FUZZ_REQUIRE(c->setState(stream) == kResultOk, "the starting state is refused");
    return c;
}

bool sameReference(const PresetData& a, const PresetData& b) {
    return a.name == b.name && fuzz::sameValues(a.values, b.values);
}

std::vector<std::uint8_t> stateOf(Controller& c) {
    auto stream = owned(new Steinberg::MemoryStream);
    FUZZ_REQUIRE(c.getState(stream) == kResultOk, "getState fails on a memory stream");
    return host::streamBytes(*stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto controller = controllerAtStart();
    const PresetData before = controller->referencePreset();

    Steinberg::MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<Steinberg::TSize>(size));
    const Steinberg::tresult result = controller->setState(&stream);
    FUZZ_REQUIRE(result == kResultOk || result == kResultFalse, "setState answers neither true nor false");
    const PresetData& reference = controller->referencePreset();

    // A host stream may hand out fewer bytes per read than asked for.
    {
        auto sliced = controllerAtStart();
        host::BoundedStream slow(host::Bytes(bytes.begin(), bytes.end()), 0, 1 + size % 13);
        FUZZ_REQUIRE(sliced->setState(&slow) == result, "short reads change the answer");
        FUZZ_REQUIRE(sameReference(sliced->referencePreset(), reference), "short reads change the reference");
    }

    if (result == kResultFalse) {
        FUZZ_REQUIRE(sameReference(reference, before), "a refused state changed the reference preset");
        return 0;
    }

    if (reference.name.empty()) {
        FUZZ_REQUIRE(fuzz::sameValues(reference.values, normalizedDefaults()), "an empty reference holds values");
    } else {
        FUZZ_REQUIRE(isWritablePreset(reference), "an accepted reference could not be saved");
    }
    const std::vector<std::uint8_t> saved = stateOf(*controller);
    FUZZ_REQUIRE(saved.size() >= 12, "a saved state without its header");
    auto fresh = owned(new Controller);
    auto restore = host::makeMemoryStream(saved);
    FUZZ_REQUIRE(fresh->setState(restore) == kResultOk, "a saved state is refused");
    FUZZ_REQUIRE(sameReference(fresh->referencePreset(), reference), "a saved state restores another reference");
    FUZZ_REQUIRE(stateOf(*fresh) == saved, "saving a restored state gives other bytes");
    return 0;
}

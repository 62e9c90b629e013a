// Built with zorvane_dsp alone, with no VST 3 SDK on the include path
// (check_dsp_layer.cmake makes sure): the engine plays a factory sound without the
// processor around it. The parameter, effect and preset suites link zorvane_dsp
// alone too.

#include "engine/synth_engine.h"
#include "params/param_specs.h"
#include "presets/factory_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zorvane {
namespace {

TEST(DspWithoutSdk, EnginePlaysAFactorySound) {
    SynthEngine engine;
    engine.prepare(48000.0);
    const FactoryPreset& preset = factoryPresetBank()[0];
    for (std::size_t id = 0; id < kParamCount; ++id)
        engine.setParameter(static_cast<std::uint32_t>(id), preset.values[id]);
    engine.reset();
    engine.noteOn(45, 0.9, 1);
    double peak = 0.0;
    for (int i = 0; i < 24000; ++i) {
        const Stereo frame = engine.renderSample();
        ASSERT_TRUE(std::isfinite(frame.left) && std::isfinite(frame.right)) << "sample " << i;
        peak = std::max({peak, std::abs(frame.left), std::abs(frame.right)});
    }
    EXPECT_GT(peak, 0.01) << preset.name;
    EXPECT_LE(peak, 1.0) << preset.name;
}

} // namespace
} // namespace zorvane

// The built bundle, loaded and driven only through the VST 3 interfaces.
#include "host/event_list.h"
#include "host/module.h"
#include "host/parameter_changes.h"
#include "host/plugin_instance.h"

#include "zorvane_bundle_path.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace zorvane::host {
namespace {

using namespace Steinberg;

std::shared_ptr<PluginModule> loadBundle() {
    std::string error;
    auto module = PluginModule::load(ZORVANE_BUNDLE_PATH, error);
    EXPECT_TRUE(module) << error;
    return module;
}

std::unique_ptr<PluginInstance> makeInstance(const std::shared_ptr<PluginModule>& module) {
    std::string error;
    auto instance = PluginInstance::create(module, error);
    EXPECT_TRUE(instance) << error;
    return instance;
}

// Renders `blocks` blocks of `blockSize` with one note from the start of
// block `noteBlock` and returns the left channel from there on, as doubles.
// `firstParams` go with the first block.
std::vector<double> renderNote(PluginInstance& p, int32 blockSize, int blocks, ParameterChanges* firstParams = nullptr,
                               int noteBlock = 0) {
    EventList events(8);
    std::vector<double> out;
    for (int b = 0; b < noteBlock + blocks; ++b) {
        events.clear();
        if (b == noteBlock) events.addNoteOn(0, 45, 0.9f);
        EXPECT_EQ(p.process(blockSize, b == 0 ? firstParams : nullptr, &events, nullptr), kResultOk);
        for (int32 i = 0; i < blockSize && b >= noteBlock; ++i)
            out.push_back(p.block()->sample(0, i));
    }
    return out;
}

double rms(const std::vector<double>& x) {
    double sum = 0.0;
    for (double v : x)
        sum += v * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

TEST(Bundle, FactoryReadThroughAllThreeInterfaces) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    EXPECT_EQ(module->factoryInfo().vendor, "Quenfield");
    EXPECT_TRUE(module->factoryInfo().flags & PFactoryInfo::kUnicode);
    ASSERT_EQ(module->classes().size(), 2u);

    const ClassInfo& processor = module->classes()[0];
    EXPECT_EQ(processor.category, kVstAudioEffectClass);
    EXPECT_EQ(processor.name, "Zorvane");
    ASSERT_TRUE(processor.info2);
    ASSERT_TRUE(processor.infoW);
    EXPECT_EQ(processor.info2->subCategories, "Instrument|Synth");
    for (const ClassDetails* d : {&*processor.info2, &*processor.infoW}) {
        EXPECT_EQ(d->name, "Zorvane");
        EXPECT_EQ(d->version, "1.6.0");
        EXPECT_EQ(d->category, kVstAudioEffectClass);
    }
    EXPECT_EQ(module->classes()[1].category, kVstComponentControllerClass);
    EXPECT_EQ(module->classes()[1].infoW->name, "Zorvane Controller");
    EXPECT_EQ(module->findClass(kVstComponentControllerClass), &module->classes()[1]);
}

TEST(Bundle, FactoryIsOneObjectAndCreatesOnlyItsClasses) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto again = module->callGetPluginFactory();
    EXPECT_EQ(again.get(), module->factory());
    FUID unknown(0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF);
    EXPECT_FALSE(module->create<Vst::IComponent>(unknown));
    // The right class for the wrong interface creates nothing either.
    EXPECT_FALSE(module->create<Vst::IEditController>(module->classes()[0].cid));
}

TEST(Bundle, InstancePlaysANoteAtItsSampleOffset) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto p = makeInstance(module);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->busArrangementResult(), kResultTrue);
    ASSERT_TRUE(p->start(48000.0, 256));

    EventList events(4);
    ASSERT_TRUE(events.addNoteOn(100, 45, 1.0f));
    ASSERT_EQ(p->process(256, nullptr, &events, nullptr), kResultOk);
    for (int32 i = 0; i < 100; ++i)
        ASSERT_EQ(p->block()->sample(0, i), 0.0) << "sound before the note at " << i;
    double peak = 0.0;
    for (int32 b = 0; b < 20; ++b) {
        events.clear();
        ASSERT_EQ(p->process(256, nullptr, &events, nullptr), kResultOk);
        for (int32 i = 0; i < 256; ++i) {
            ASSERT_TRUE(std::isfinite(p->block()->sample(0, i)));
            peak = std::max(peak, std::abs(p->block()->sample(1, i)));
        }
    }
    EXPECT_GT(peak, 0.01);
    p->stop();
    EXPECT_FALSE(p->isActive());
}

TEST(Bundle, SixtyFourBitOutputRoundsToTheThirtyTwoBitOutput) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto p32 = makeInstance(module);
    auto p64 = makeInstance(module);
    ASSERT_TRUE(p32 && p64);
    ASSERT_TRUE(p32->start(44100.0, 128, Vst::kSample32));
    ASSERT_TRUE(p64->start(44100.0, 128, Vst::kSample64));
    const auto a = renderNote(*p32, 128, 40);
    const auto b = renderNote(*p64, 128, 40);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(static_cast<float>(a[i]), static_cast<float>(b[i])) << i;
    EXPECT_GT(rms(b), 1e-3);
}

TEST(Bundle, QueuedParameterChangeReachesTheSound) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto louder = makeInstance(module);
    auto quieter = makeInstance(module);
    ASSERT_TRUE(louder && quieter);
    auto output = louder->findParameter("Output");
    ASSERT_TRUE(output);
    auto minus30 = louder->parseValue(output->id, "-30 dB");
    auto minus42 = louder->parseValue(output->id, "-42 dB");
    ASSERT_TRUE(minus30 && minus42);
    EXPECT_EQ(louder->valueText(output->id, *minus42).value_or(""), "-42.0 dB");

    ParameterChanges changes30(8, 8), changes42(8, 8);
    ASSERT_TRUE(changes30.add(output->id, 0, *minus30));
    ASSERT_TRUE(changes42.add(output->id, 0, *minus42));
    ASSERT_TRUE(louder->start(48000.0, 512));
    ASSERT_TRUE(quieter->start(48000.0, 512));
    // The note starts once the gain has settled (about 100 ms of silence).
    const double louderRms = rms(renderNote(*louder, 512, 30, &changes30, 10));
    const double quieterRms = rms(renderNote(*quieter, 512, 30, &changes42, 10));
    ASSERT_GT(louderRms, 0.0);
    // The output gain is the last stage: the two renders are 12 dB apart.
    EXPECT_NEAR(20.0 * std::log10(quieterRms / louderRms), -12.0, 0.3);
}

TEST(Bundle, MidiControllersMapToParameters) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto p = makeInstance(module);
    ASSERT_TRUE(p);
    ASSERT_NE(p->midiMapping(), nullptr);
    Vst::ParamID id = 9999;
    ASSERT_EQ(p->midiMapping()->getMidiControllerAssignment(0, 0, 74, id), kResultTrue);
    EXPECT_EQ(id, p->findParameter("Cutoff")->id);
    ASSERT_EQ(p->midiMapping()->getMidiControllerAssignment(0, 0, Vst::kPitchBend, id), kResultTrue);
    EXPECT_EQ(id, p->findParameter("Pitch bend")->id);
    EXPECT_NE(p->midiMapping()->getMidiControllerAssignment(0, 1, 74, id), kResultTrue);
}

TEST(Bundle, ProcessorStateMovesToAnotherInstanceAndItsController) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto a = makeInstance(module);
    auto b = makeInstance(module);
    ASSERT_TRUE(a && b);
    auto cutoff = a->findParameter("Cutoff");
    ASSERT_TRUE(cutoff);
    const double value = *a->parseValue(cutoff->id, "1.2 kHz");
    ASSERT_TRUE(a->start(48000.0, 64));
    ParameterChanges changes(4, 4);
    ASSERT_TRUE(changes.add(cutoff->id, 0, value));
    ASSERT_EQ(a->process(0, &changes, nullptr, nullptr), kResultOk); // a parameters-only call

    Bytes state;
    ASSERT_EQ(a->getProcessorState(state), kResultOk);
    ASSERT_EQ(b->setProcessorState(state), kResultOk);
    Bytes stateB;
    ASSERT_EQ(b->getProcessorState(stateB), kResultOk);
    EXPECT_EQ(stateB, state);

    ASSERT_EQ(b->syncControllerFromProcessor(), kResultOk);
    EXPECT_EQ(b->controller()->getParamNormalized(cutoff->id), value);
    EXPECT_EQ(b->valueText(cutoff->id, value).value_or(""), "1.20 kHz");

    // A damaged processor state is refused through the same path.
    Bytes damaged(state.begin(), state.begin() + 10);
    EXPECT_NE(b->setProcessorState(damaged), kResultOk);
}

TEST(Bundle, TwoLoadsOfTheModuleUnloadIndependently) {
    auto first = loadBundle();
    auto second = loadBundle();
    ASSERT_TRUE(first && second);
    {
        auto p = makeInstance(first);
        ASSERT_TRUE(p);
    }
    first.reset(); // ModuleExit for the first load; the library stays for the second
    auto p = makeInstance(second);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->start(48000.0, 512));
    EXPECT_GT(rms(renderNote(*p, 512, 10)), 1e-3);
}

} // namespace
} // namespace zorvane::host

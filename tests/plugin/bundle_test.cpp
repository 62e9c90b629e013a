// The built Zorvane.vst3 loaded through its entry points and driven only through
// the VST 3 interfaces, the way a DAW uses it.
#include "host/event_list.h"
#include "host/module.h"
#include "host/parameter_changes.h"
#include "host/plugin_instance.h"
#include "params/param_id.h"
#include "params/param_specs.h"
#include "engine/plugin_ids.h"
#include "presets/factory_bank.h"
#include "presets/preset_file.h"
#include "sequencer/sequencer_state.h"
#include "support/temp_dir.h"
#include "zorvane_bundle_path.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zorvane::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::shared_ptr<host::PluginModule> loadBundle() {
    std::string error;
    auto module = host::PluginModule::load(ZORVANE_BUNDLE_PATH, error);
    EXPECT_TRUE(module) << error;
    return module;
}

std::unique_ptr<host::PluginInstance> createInstance(const std::shared_ptr<host::PluginModule>& module) {
    std::string error;
    auto instance = host::PluginInstance::create(module, error);
    EXPECT_TRUE(instance) << error;
    return instance;
}

bool ok(tresult r) { return r == kResultOk || r == kResultTrue; }

// Renders `blocks` blocks of `blockSize` with one note from the start of
// block `noteBlock` and returns the left channel from there on, as doubles.
// `firstParams` go with the first block.
std::vector<double> renderNote(host::PluginInstance& p, int32 blockSize, int blocks,
                               host::ParameterChanges* firstParams = nullptr, int noteBlock = 0) {
    host::EventList events(8);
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

TEST(Bundle, FactoryAnnouncesTwoClassesProcessorFirst) {
    auto module = loadBundle();
    ASSERT_TRUE(module);

    const host::FactoryInfo& factory = module->factoryInfo();
    EXPECT_EQ(factory.vendor, "Quenfield");
    EXPECT_EQ(factory.url, "");
    EXPECT_EQ(factory.email, "");
    EXPECT_EQ(factory.flags, PFactoryInfo::kUnicode);

    struct Expected {
        FUID cid;
        const char* category;
        const char* name;
        uint32 classFlags;
        const char* subCategories;
    };
    const Expected expected[] = {
        {kProcessorUID, "Audio Module Class", "Zorvane", 1, "Instrument|Synth"},
        {kControllerUID, "Component Controller Class", "Zorvane Controller", 0, ""},
    };
    const auto& classes = module->classes();
    ASSERT_EQ(classes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const host::ClassInfo& c = classes[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(c.cid, e.cid);
        EXPECT_EQ(c.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ(c.category, e.category);
        EXPECT_EQ(c.name, e.name);
        ASSERT_TRUE(c.info2);
        ASSERT_TRUE(c.infoW);
        for (const host::ClassDetails* d : {&*c.info2, &*c.infoW}) {
            EXPECT_EQ(d->category, e.category);
            EXPECT_EQ(d->name, e.name);
            EXPECT_EQ(d->classFlags, e.classFlags);
            EXPECT_EQ(d->subCategories, e.subCategories);
            EXPECT_EQ(d->vendor, "");
            EXPECT_EQ(d->version, "1.6.0");
            EXPECT_EQ(d->sdkVersion, "VST 3.8.1");
        }
    }
    EXPECT_EQ(module->findClass(kVstAudioEffectClass), &classes[0]);
    EXPECT_EQ(module->findClass(kVstComponentControllerClass), &classes[1]);
}

TEST(Bundle, GetPluginFactoryAlwaysReturnsTheSameObject) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    IPluginFactory* factory = module->factory();
    auto referencesNow = [factory] {
        const uint32 count = factory->addRef();
        factory->release();
        return count;
    };
    const uint32 before = referencesNow();
    {
        auto again = module->callGetPluginFactory();
        ASSERT_TRUE(again);
        EXPECT_EQ(again.get(), factory);
        // Each call hands out one more reference to the same object.
        EXPECT_EQ(referencesNow(), before + 1);
        auto third = module->callGetPluginFactory();
        EXPECT_EQ(third.get(), factory);
        EXPECT_EQ(referencesNow(), before + 2);
    }
    EXPECT_EQ(referencesNow(), before);
    EXPECT_EQ(factory->countClasses(), 2);
}

TEST(Bundle, FactoryCreatesOnlyItsClassesWithTheirInterfaces) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    IPluginFactory* factory = module->factory();

    const FUID unknown(0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321);
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_NE(factory->createInstance(unknown.toTUID(), IComponent::iid.toTUID(), &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);

    // The right class but an interface it does not have, either way round.
    const struct {
        const FUID& cid;
        const TUID& iid;
    } wrongInterface[] = {{kControllerUID, IComponent::iid.toTUID()}, {kProcessorUID, IEditController::iid.toTUID()}};
    for (const auto& c : wrongInterface) {
        obj = reinterpret_cast<void*>(0x1);
        EXPECT_NE(factory->createInstance(c.cid.toTUID(), c.iid, &obj), kResultOk);
        EXPECT_EQ(obj, nullptr);
    }

    EXPECT_TRUE(module->create<IComponent>(kProcessorUID));
    EXPECT_TRUE(module->create<IAudioProcessor>(kProcessorUID));
    EXPECT_TRUE(module->create<IEditController>(kControllerUID));
    EXPECT_TRUE(module->create<IMidiMapping>(kControllerUID));
    EXPECT_TRUE(module->create<IUnitInfo>(kControllerUID));

    // Every controller is its own object: one instance's values are not another's.
    auto a = module->create<IEditController>(kControllerUID);
    auto b = module->create<IEditController>(kControllerUID);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->initialize(static_cast<IHostApplication*>(&module->hostContext())), kResultOk);
    ASSERT_EQ(b->initialize(static_cast<IHostApplication*>(&module->hostContext())), kResultOk);
    a->setParamNormalized(static_cast<ParamID>(ParamId::Cutoff), 0.9);
    EXPECT_EQ(b->getParamNormalized(static_cast<ParamID>(ParamId::Cutoff)), normalizedDefaults()[ParamId::Cutoff]);
    a->terminate();
    b->terminate();
}

TEST(Bundle, ControllerCreatesTheEditorViewByNameOnly) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto instance = createInstance(module);
    ASSERT_TRUE(instance);
    IEditController* controller = instance->controller();
    for (const char* name : {"editorX", "edit", ""})
        EXPECT_EQ(controller->createView(name), nullptr) << name;
    IPlugView* view = controller->createView("editor");
#if ZORVANE_BUNDLE_HAS_EDITOR
    ASSERT_NE(view, nullptr);
#if defined(_WIN32)
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
#else
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
#endif
    view->release();
#else
    EXPECT_EQ(view, nullptr);
#endif
}

TEST(Bundle, ModuleInfoDescribesWhatTheFactoryReports) {
    std::ifstream file(ZORVANE_MODULEINFO_PATH);
    ASSERT_TRUE(file) << ZORVANE_MODULEINFO_PATH;
    std::stringstream text;
    text << file.rdbuf();
    const std::string json = text.str();

    auto module = loadBundle();
    ASSERT_TRUE(module);
    std::size_t previous = 0;
    for (const host::ClassInfo& c : module->classes()) {
        char cid[33] = {};
        c.cid.toString(cid);
        const std::size_t at = json.find("\"CID\": \"" + std::string(cid) + "\"");
        ASSERT_NE(at, std::string::npos) << cid;
        EXPECT_GT(at, previous) << "classes listed in factory order";
        previous = at;
        EXPECT_NE(json.find("\"Name\": \"" + c.name + "\"", at), std::string::npos);
        EXPECT_NE(json.find("\"Category\": \"" + c.category + "\"", at), std::string::npos);
    }
    EXPECT_NE(json.find("\"Vendor\": \"" + module->factoryInfo().vendor + "\""), std::string::npos);
    EXPECT_NE(json.find("\"Version\": \"" + module->classes()[0].info2->version + "\""), std::string::npos);
    EXPECT_NE(json.find("\"Instrument\",\n        \"Synth\""), std::string::npos);
}

TEST(Bundle, TwoLoadsOfTheModuleUnloadIndependently) {
    auto first = loadBundle();
    auto second = loadBundle();
    ASSERT_TRUE(first && second);
    {
        auto p = createInstance(first);
        ASSERT_TRUE(p);
    }
    first.reset(); // ModuleExit for the first load; the library stays for the second
    auto p = createInstance(second);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->start(48000.0, 512));
    EXPECT_GT(rms(renderNote(*p, 512, 10)), 1e-3);
}

TEST(Bundle, LifecycleAsAHostDrivesIt) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto instance = createInstance(module);
    ASSERT_TRUE(instance);
    EXPECT_TRUE(ok(instance->busArrangementResult()));
    // As hosts do, the two components are connected (the editor's patterns travel that way).
    EXPECT_TRUE(instance->componentsConnected());

    struct RateCase {
        double rate;
        bool accepted;
    };
    for (const RateCase& c : {RateCase{8000, true}, RateCase{384000, true}, RateCase{7999, false},
                              RateCase{384001, false}, RateCase{44100, true}}) {
        EXPECT_EQ(ok(instance->setupProcessing(c.rate, 512)), c.accepted) << c.rate;
    }

    ASSERT_TRUE(instance->start(48000, 512));
    host::EventList events(16);
    events.addNoteOn(0, 45, 0.8f);
    double peak = 0.0;
    bool finite = true;
    for (int block = 0; block < 16; ++block) {
        ASSERT_EQ(instance->process(512, nullptr, block == 0 ? &events : nullptr), kResultOk);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i) {
                const double s = instance->block()->sample(ch, i);
                finite = finite && std::isfinite(s);
                peak = std::max(peak, std::abs(s));
            }
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(peak, 1e-3);
    instance->stop();
    EXPECT_FALSE(instance->isActive());

    // Activation can be repeated after a stop.
    ASSERT_TRUE(instance->start(96000, 256));
    EXPECT_EQ(instance->process(256), kResultOk);
    instance->stop();
}

TEST(Bundle, InstancePlaysANoteAtItsSampleOffset) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto p = createInstance(module);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->busArrangementResult(), kResultTrue);
    ASSERT_TRUE(p->start(48000.0, 256));

    host::EventList events(4);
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
    auto p32 = createInstance(module);
    auto p64 = createInstance(module);
    ASSERT_TRUE(p32 && p64);
    ASSERT_TRUE(p32->start(44100.0, 128, kSample32));
    ASSERT_TRUE(p64->start(44100.0, 128, kSample64));
    const auto a = renderNote(*p32, 128, 40);
    const auto b = renderNote(*p64, 128, 40);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(static_cast<float>(a[i]), static_cast<float>(b[i])) << i;
    EXPECT_GT(rms(b), 1e-3);
}

// "Output", the last stage, set through the host's parameter queue: two
// renders lie as far apart in level as their two values. A case without a
// louder value leaves that instance at the default, -12 dB.
TEST(Bundle, AutomationReachesTheSound) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    struct Case {
        const char* louder;
        const char* quieter;
        const char* quieterShown; // the value's text as the host shows it
        double differenceDb;
    };
    const Case cases[] = {
        {nullptr, "-48 dB", "-48.0 dB", -36.0},
        {"-30 dB", "-42 dB", "-42.0 dB", -12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quieter);
        auto louder = createInstance(module);
        auto quieter = createInstance(module);
        ASSERT_TRUE(louder && quieter);
        auto output = louder->findParameter("Output");
        ASSERT_TRUE(output);
        host::ParameterChanges louderChanges(8, 8), quieterChanges(8, 8);
        if (c.louder) {
            const auto value = louder->parseValue(output->id, c.louder);
            ASSERT_TRUE(value);
            ASSERT_TRUE(louderChanges.add(output->id, 0, *value));
        }
        const auto value = louder->parseValue(output->id, c.quieter);
        ASSERT_TRUE(value);
        EXPECT_EQ(louder->valueText(output->id, *value).value_or(""), c.quieterShown);
        ASSERT_TRUE(quieterChanges.add(output->id, 0, *value));
        ASSERT_TRUE(louder->start(48000.0, 512));
        ASSERT_TRUE(quieter->start(48000.0, 512));
        // The note starts once the gain has settled (about 100 ms of silence).
        const double louderRms = rms(renderNote(*louder, 512, 30, &louderChanges, 10));
        const double quieterRms = rms(renderNote(*quieter, 512, 30, &quieterChanges, 10));
        ASSERT_GT(louderRms, 1e-3);
        EXPECT_NEAR(20.0 * std::log10(quieterRms / louderRms), c.differenceDb, 0.3);
        louder->stop();
        quieter->stop();
    }
}

TEST(Bundle, MidiControllersMapToParameters) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto p = createInstance(module);
    ASSERT_TRUE(p);
    ASSERT_NE(p->midiMapping(), nullptr);
    ParamID id = 9999;
    ASSERT_EQ(p->midiMapping()->getMidiControllerAssignment(0, 0, 74, id), kResultTrue);
    EXPECT_EQ(id, p->findParameter("Cutoff")->id);
    ASSERT_EQ(p->midiMapping()->getMidiControllerAssignment(0, 0, kPitchBend, id), kResultTrue);
    EXPECT_EQ(id, p->findParameter("Pitch bend")->id);
    EXPECT_NE(p->midiMapping()->getMidiControllerAssignment(0, 1, 74, id), kResultTrue);
}

TEST(Bundle, ProcessorStateMovesToAnotherInstanceAndItsController) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto a = createInstance(module);
    auto b = createInstance(module);
    ASSERT_TRUE(a && b);
    auto cutoff = a->findParameter("Cutoff");
    ASSERT_TRUE(cutoff);
    const double value = *a->parseValue(cutoff->id, "1.2 kHz");
    ASSERT_TRUE(a->start(48000.0, 64));
    host::ParameterChanges changes(4, 4);
    ASSERT_TRUE(changes.add(cutoff->id, 0, value));
    ASSERT_EQ(a->process(0, &changes, nullptr, nullptr), kResultOk); // a parameters-only call

    host::Bytes state;
    ASSERT_EQ(a->getProcessorState(state), kResultOk);
    ASSERT_EQ(b->setProcessorState(state), kResultOk);
    host::Bytes stateB;
    ASSERT_EQ(b->getProcessorState(stateB), kResultOk);
    EXPECT_EQ(stateB, state);

    ASSERT_EQ(b->syncControllerFromProcessor(), kResultOk);
    EXPECT_EQ(b->controller()->getParamNormalized(cutoff->id), value);
    EXPECT_EQ(b->valueText(cutoff->id, value).value_or(""), "1.20 kHz");

    // A damaged processor state is refused through the same path.
    host::Bytes damaged(state.begin(), state.begin() + 10);
    EXPECT_NE(b->setProcessorState(damaged), kResultOk);
}

TEST(Bundle, ProjectSaveAndReloadRestoresValuesAndReferencePreset) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto original = createInstance(module);
    ASSERT_TRUE(original);
    ASSERT_TRUE(original->start(48000, 256));

    // The user plays with the sound (automation reaches the processor) ...
    struct Change {
        ParamId id;
        double value;
    };
    const Change changes[] = {{ParamId::Cutoff, 0.2},
                              {ParamId::Waveform, 1.0},
                              {ParamId::GatorDepth, 0.6},
                              {ParamId::Bypass, 1.0},
                              {ParamId::PitchBend, 0.9}};
    host::ParameterChanges queue(8, 2);
    for (const Change& c : changes)
        ASSERT_TRUE(queue.add(static_cast<ParamID>(c.id), 0, c.value));
    ASSERT_EQ(original->process(256, &queue), kResultOk);

    // ... and the controller compares it with a user preset it loaded before.
    PresetData reference;
    reference.name = "Project Bass";
    reference.values[ParamId::Cutoff] = 0.2;
    PresetBytes image;
    std::string message;
    ASSERT_TRUE(writePresetBytes(reference, image, message)) << message;
    host::Bytes controllerState{'C', 'V', 'R', 'Z', 1, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        controllerState.push_back(static_cast<std::uint8_t>(image.size() >> (8 * i)));
    controllerState.insert(controllerState.end(), image.begin(), image.end());
    ASSERT_EQ(original->setControllerState(controllerState), kResultOk);

    host::Bytes savedProcessor, savedController;
    ASSERT_EQ(original->getProcessorState(savedProcessor), kResultOk);
    ASSERT_EQ(original->getControllerState(savedController), kResultOk);
    EXPECT_EQ(savedProcessor.size(), 692u + kSequencerTrailerBytes);
    EXPECT_EQ(savedController, controllerState);
    original->stop();

    // Reopening the project: processor state, then the controller's two streams.
    auto reloaded = createInstance(module);
    ASSERT_TRUE(reloaded);
    ASSERT_EQ(reloaded->setProcessorState(savedProcessor), kResultOk);
    ASSERT_EQ(reloaded->setControllerComponentState(savedProcessor), kResultOk);
    ASSERT_EQ(reloaded->setControllerState(savedController), kResultOk);

    IEditController* controller = reloaded->controller();
    for (const Change& c : changes) {
        const double expected =
            isPerformanceControl(c.id) && c.id != ParamId::Bypass ? normalizedDefaults()[c.id] : c.value;
        EXPECT_EQ(controller->getParamNormalized(static_cast<ParamID>(c.id)), expected) << specOf(c.id).name;
    }
    host::Bytes again;
    ASSERT_EQ(reloaded->getControllerState(again), kResultOk);
    EXPECT_EQ(again, savedController);

    // The processor got the sound as well: saving again gives the same values
    // (the pitch bend wheel, a performance control, comes back centred).
    host::Bytes processorAgain;
    ASSERT_EQ(reloaded->getProcessorState(processorAgain), kResultOk);
    ASSERT_EQ(processorAgain.size(), savedProcessor.size());
    for (std::size_t i = 0; i < kParamCount; ++i) {
        if (paramAt(i) >= ParamId::PitchBend && paramAt(i) <= ParamId::AllNotesOff) continue;
        EXPECT_TRUE(std::equal(processorAgain.begin() + 12 + 8 * i, processorAgain.begin() + 20 + 8 * i,
                               savedProcessor.begin() + 12 + 8 * i))
            << kParamSpecs[i].name;
    }

    // The controller state alone, restored before the component state, is lost:
    // the component state always clears the reference.
    auto wrongOrder = createInstance(module);
    ASSERT_TRUE(wrongOrder);
    ASSERT_EQ(wrongOrder->setControllerState(savedController), kResultOk);
    ASSERT_EQ(wrongOrder->setControllerComponentState(savedProcessor), kResultOk);
    host::Bytes cleared;
    ASSERT_EQ(wrongOrder->getControllerState(cleared), kResultOk);
    EXPECT_EQ(cleared, (host::Bytes{'C', 'V', 'R', 'Z', 1, 0, 0, 0, 0, 0, 0, 0}));
}

// The parameter a host takes for program changes: the one flagged as such.
std::optional<host::Parameter> programChangeParameter(const host::PluginInstance& instance) {
    std::optional<host::Parameter> found;
    for (const host::Parameter& p : instance.parameters()) {
        if ((p.flags & ParameterInfo::kIsProgramChange) == 0) continue;
        EXPECT_FALSE(found) << "a second program change: " << p.title;
        found = p;
    }
    return found;
}

// The 85 values of a processor state stream.
std::vector<double> stateValues(const host::Bytes& state) {
    std::vector<double> values;
    for (std::size_t at = 12; at + 8 <= state.size() && values.size() < kParamCount; at += 8) {
        std::uint64_t bits = 0;
        for (int b = 0; b < 8; ++b)
            bits |= static_cast<std::uint64_t>(state[at + b]) << (8 * b);
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    return values;
}

std::string toUtf8(const TChar* s) {
    std::string out;
    for (; *s; ++s)
        out.push_back(static_cast<char>(*s));
    return out;
}

// How a host such as Ardour finds the factory presets: the program change's
// unit, that unit's program list, the names in it.
TEST(Bundle, FactoryPresetsAreTheProgramListOfTheProgramChangesUnit) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto instance = createInstance(module);
    ASSERT_TRUE(instance);
    const auto program = programChangeParameter(*instance);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->stepCount + 1, 24);

    FUnknownPtr<IUnitInfo> units(instance->controller());
    ASSERT_TRUE(units);
    ProgramListID listId = kNoProgramListId;
    for (int32 u = 0; u < units->getUnitCount(); ++u) {
        UnitInfo info{};
        ASSERT_EQ(units->getUnitInfo(u, info), kResultTrue);
        if (info.id == program->unitId) listId = info.programListId;
    }
    ASSERT_NE(listId, kNoProgramListId);
    std::vector<std::string> names;
    for (int32 l = 0; l < units->getProgramListCount(); ++l) {
        ProgramListInfo list{};
        ASSERT_EQ(units->getProgramListInfo(l, list), kResultTrue);
        if (list.id != listId) continue;
        for (int32 i = 0; i < list.programCount; ++i) {
            String128 name{};
            ASSERT_EQ(units->getProgramName(list.id, i, name), kResultTrue);
            names.push_back(toUtf8(name));
        }
    }
    ASSERT_EQ(names.size(), kFactoryPresetCount);
    for (std::size_t i = 0; i < kFactoryPresetCount; ++i)
        EXPECT_EQ(names[i], factoryPresetBank()[i].name);
}

// Choosing a program as Ardour does: the value i / 23 in single precision to
// both the processor (in the next block) and the controller, whose edits the
// host forwards to the processor.
TEST(Bundle, ChosenFactoryProgramReachesTheProcessorWithThePerformanceControlsKept) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto instance = createInstance(module);
    ASSERT_TRUE(instance);
    const auto program = programChangeParameter(*instance);
    ASSERT_TRUE(program);
    ASSERT_TRUE(instance->start(48000, 256));
    IEditController* controller = instance->controller();

    // The player has the mod wheel up and the bend wheel moved.
    host::ParameterChanges performance(4, 1);
    for (const auto& [id, v] : {std::pair{ParamId::ModWheel, 0.3}, std::pair{ParamId::PitchBend, 0.9}}) {
        ASSERT_TRUE(performance.add(static_cast<ParamID>(id), 0, v));
        controller->setParamNormalized(static_cast<ParamID>(id), v);
    }
    ASSERT_EQ(instance->process(256, &performance), kResultOk);

    for (int entry : {4, 23, 0}) {
        SCOPED_TRACE(factoryPresetBank()[static_cast<std::size_t>(entry)].name);
        instance->handler().clear();
        const double value = static_cast<float>(entry / 23.0);
        host::ParameterChanges changes(96, 2);
        ASSERT_TRUE(changes.add(program->id, 0, value));
        ASSERT_EQ(controller->setParamNormalized(program->id, value), kResultTrue);
        for (const auto& edit : instance->handler().callsOf(host::RecordingComponentHandler::Kind::PerformEdit))
            ASSERT_TRUE(changes.add(edit.id, 0, edit.value));
        ASSERT_EQ(instance->process(256, &changes), kResultOk);

        host::Bytes state;
        ASSERT_EQ(instance->getProcessorState(state), kResultOk);
        const std::vector<double> values = stateValues(state);
        ASSERT_EQ(values.size(), kParamCount);
        const ParamValues& preset = factoryPresetBank()[static_cast<std::size_t>(entry)].values;
        for (std::size_t i = 0; i < kParamCount; ++i) {
            if (isPerformanceControl(paramAt(i))) continue;
            EXPECT_EQ(values[i], preset[i]) << kParamSpecs[i].name;
        }
        EXPECT_EQ(values[index(ParamId::ModWheel)], 0.3);
        EXPECT_EQ(values[index(ParamId::PitchBend)], 0.9);

        // No user preset is the reference any more: the project stores an empty one.
        host::Bytes controllerState;
        ASSERT_EQ(instance->getControllerState(controllerState), kResultOk);
        EXPECT_EQ(controllerState, (host::Bytes{'C', 'V', 'R', 'Z', 1, 0, 0, 0, 0, 0, 0, 0}));
    }
    instance->stop();
}

// The processor leaves the program change to the controller: points for it,
// alone, change nothing in the sound or the state.
TEST(Bundle, ProcessorIgnoresTheProgramChange) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto plain = createInstance(module);
    auto changed = createInstance(module);
    ASSERT_TRUE(plain && changed);
    const auto program = programChangeParameter(*changed);
    ASSERT_TRUE(program);
    ASSERT_TRUE(plain->start(48000, 256));
    ASSERT_TRUE(changed->start(48000, 256));

    host::ParameterChanges points(4, 4);
    ASSERT_TRUE(points.add(program->id, 0, 0.5));
    ASSERT_TRUE(points.add(program->id, 100, 1.0));
    host::EventList events(4);
    events.addNoteOn(0, 45, 0.8f);
    bool same = true;
    for (int block = 0; block < 32; ++block) {
        ASSERT_EQ(plain->process(256, nullptr, block == 0 ? &events : nullptr), kResultOk);
        ASSERT_EQ(changed->process(256, block % 8 == 0 ? &points : nullptr, block == 0 ? &events : nullptr), kResultOk);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                same = same && plain->block()->sample(ch, i) == changed->block()->sample(ch, i);
    }
    EXPECT_TRUE(same);
    host::Bytes a, b;
    ASSERT_EQ(plain->getProcessorState(a), kResultOk);
    ASSERT_EQ(changed->getProcessorState(b), kResultOk);
    EXPECT_EQ(a, b);
    plain->stop();
    changed->stop();
}

// Ardour, opening a project whose last preset was a factory program, chooses
// that program again (on the controller only), then restores the saved states,
// and forwards whatever the controller edited meanwhile. The saved sound, with
// the knob turned after choosing the program, must be what plays.
TEST(Bundle, ReopenedProjectKeepsItsSoundWhenTheHostChoosesItsLastProgramFirst) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    constexpr int kProgramEntry = 20;
    const double programValue = static_cast<float>(kProgramEntry / 23.0);

    auto original = createInstance(module);
    ASSERT_TRUE(original);
    const auto program = programChangeParameter(*original);
    ASSERT_TRUE(program);
    ASSERT_TRUE(original->start(48000, 256));
    host::ParameterChanges changes(96, 2);
    ASSERT_TRUE(changes.add(program->id, 0, programValue));
    ASSERT_EQ(original->controller()->setParamNormalized(program->id, programValue), kResultTrue);
    for (const auto& edit : original->handler().callsOf(host::RecordingComponentHandler::Kind::PerformEdit))
        ASSERT_TRUE(changes.add(edit.id, 0, edit.value));
    ASSERT_EQ(original->process(256, &changes), kResultOk);
    changes.clear();
    ASSERT_TRUE(changes.add(static_cast<ParamID>(ParamId::Cutoff), 0, 0.6));
    original->controller()->setParamNormalized(static_cast<ParamID>(ParamId::Cutoff), 0.6);
    ASSERT_EQ(original->process(256, &changes), kResultOk);
    host::Bytes savedProcessor, savedController;
    ASSERT_EQ(original->getProcessorState(savedProcessor), kResultOk);
    ASSERT_EQ(original->getControllerState(savedController), kResultOk);
    ASSERT_EQ(stateValues(savedProcessor)[index(ParamId::Cutoff)], 0.6);
    original->stop();

    auto reopened = createInstance(module);
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(reopened->start(48000, 256));
    reopened->handler().clear();
    ASSERT_EQ(reopened->controller()->setParamNormalized(program->id, programValue), kResultTrue);
    ASSERT_EQ(reopened->setProcessorState(savedProcessor), kResultOk);
    ASSERT_EQ(reopened->setControllerComponentState(savedProcessor), kResultOk);
    ASSERT_EQ(reopened->setControllerState(savedController), kResultOk);
    changes.clear();
    for (const auto& edit : reopened->handler().callsOf(host::RecordingComponentHandler::Kind::PerformEdit))
        ASSERT_TRUE(changes.add(edit.id, 0, edit.value)); // a later point at the same offset replaces an earlier one
    ASSERT_EQ(reopened->process(256, &changes), kResultOk);

    host::Bytes processorAgain, controllerAgain;
    ASSERT_EQ(reopened->getProcessorState(processorAgain), kResultOk);
    ASSERT_EQ(reopened->getControllerState(controllerAgain), kResultOk);
    EXPECT_EQ(processorAgain, savedProcessor);
    EXPECT_EQ(controllerAgain, savedController);
    EXPECT_EQ(reopened->controller()->getParamNormalized(static_cast<ParamID>(ParamId::Cutoff)), 0.6);
    reopened->stop();
}

// A copy of the bundle whose library stops after 64 KiB (a broken download, a
// full disk while installing; half would not do: the debug information at
// the end may be all that goes), and one whose library is gone: each is
// refused with its reason, and the intact bundle still loads afterwards.
TEST(Bundle, ADamagedOrIncompleteCopyIsRefusedWithItsReason) {
    namespace fs = std::filesystem;
    test::TempDir tmp;
    const fs::path library = host::PluginModule::libraryPath(ZORVANE_BUNDLE_PATH);
    const fs::path relative = fs::relative(library, ZORVANE_BUNDLE_PATH);
    for (const char* name : {"Truncated.vst3", "Missing.vst3"})
        fs::copy(ZORVANE_BUNDLE_PATH, tmp.path() / name, fs::copy_options::recursive);
    // A copy keeps the bundle's own library name inside, so it is renamed to the copy's.
    auto libraryOf = [&](const char* bundle) {
        const fs::path inside = tmp.path() / bundle / relative;
        fs::path renamed = inside.parent_path() / fs::path(bundle).stem();
        renamed += inside.extension();
        fs::rename(inside, renamed);
        return renamed;
    };
    const fs::path truncated = libraryOf("Truncated.vst3");
    fs::resize_file(truncated, 64 * 1024);
    fs::remove(libraryOf("Missing.vst3"));

    struct Case {
        const char* bundle;
        std::string expectedStart;
    };
    const Case cases[] = {
        {"Truncated.vst3", "Cannot load the plug-in "},
        {"Missing.vst3", "Plug-in not found: "},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(host::PluginModule::load((tmp.path() / c.bundle).string(), error), nullptr) << c.bundle;
        EXPECT_EQ(error.rfind(c.expectedStart, 0), 0u) << c.bundle << ": " << error;
    }
    EXPECT_TRUE(loadBundle());
}

} // namespace
} // namespace zorvane::test

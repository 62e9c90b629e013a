#pragma once

#include "params/param_id.h"
#include "presets/preset_file.h"
#include "sequencer/pattern.h"
#include "sequencer/pattern_generator.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <string>
#include <thread>

namespace zorvane {

// The edit controller: parameters and units for the host, value texts, MIDI
// controller mapping, the controller's own state (the reference preset) and
// the preset operations the editor calls. The processor's values reach it only
// through setComponentState; the one thing it sends the processor directly is
// the step sequencer's pattern bank, as a message over the connection point.
class Controller : public Steinberg::Vst::EditControllerEx1, public Steinberg::Vst::IMidiMapping {
public:
    // The editor lives in its own library; the module installs its view factory
    // here so that this class does not depend on it.
    using EditorFactory = Steinberg::IPlugView* (*)(Controller*);
    static void setEditorFactory(EditorFactory factory);

    // Factory creation function: a new controller as its IEditController, or
    // nullptr when allocation fails.
    static Steinberg::FUnknown* createInstance(void* context);

    // The factory bank as the host's own preset list: the root unit's program
    // list, and the program-change parameter through which a host chooses an
    // entry. Its ID lies far above the sound parameters so that they can grow.
    static constexpr Steinberg::Vst::ParamID kFactoryProgramParamId = 1024;
    static constexpr Steinberg::Vst::ProgramListID kFactoryProgramListId = 1;

    Controller() = default;
    ~Controller() override;

    //--- IPluginBase
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;

    //--- IEditController
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* stream) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag,
                                                     Steinberg::Vst::ParamValue value) override;
    // The SDK's container throws for an index outside the list; hosts get a refusal instead.
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* stream) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* stream) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID tag,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID tag, Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID tag,
                                                                 Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID tag,
                                                                 Steinberg::Vst::ParamValue plainValue) override;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    //--- IUnitInfo
    // The SDK's list throws for an index it does not hold; hosts get a refusal instead.
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;

    //--- IMidiMapping
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) override;

    //--- Operations for the preset code and the editor (main thread only)

    // Sends every sound parameter (not the performance controls) to the host as
    // one grouped edit and marks the project dirty.
    void applyPresetValues(const ParamValues& values);
    // The current sound: defaults for the performance controls, the parameter
    // values for everything else.
    ParamValues captureCurrentValues();

    // Empty name, default values: no user preset is the reference.
    void resetReferencePreset();
    const PresetData& referencePreset() const { return reference; }

    // Index 0..23 of the factory bank; anything else does nothing and returns false.
    // The program-change parameter follows, so hosts show the entry chosen last.
    bool selectFactoryPreset(int index);
    // Lowest bank index matching the current values, or -1.
    int findMatchingFactoryPreset();
    // The user preset's name (with " *" once changed), else the matching factory
    // preset's name, else "CUSTOM / MODIFIED".
    std::string displayedPresetName();

    // A loaded user preset becomes the reference and is sent to the host. False,
    // and nothing changed, when the preset could not be saved as it is (invalid
    // name or a value outside [0, 1]).
    bool loadPresetData(const PresetData& preset);
    // A just-saved preset becomes the reference; the project is marked dirty.
    void rememberSavedPreset(const PresetData& preset);

    //--- The step sequencer, for the editor (main thread only)

    // The eight patterns as the processor plays them (from the last component
    // state, then from the editor's edits).
    const PatternBank& sequencerPatterns() const { return patterns; }
    // Stores pattern `index` (0..7), sends the bank to the processor and marks the
    // project dirty. An index outside 0..7 or an invalid pattern changes nothing.
    void setSequencerPattern(int index, const Pattern& pattern);
    // The generator's controls, kept here so that they outlive the editor.
    GeneratorSettings& generatorSettings() { return generator; }
    // The step the processor plays now (0..15), -1 when none.
    int sequencerPlayingStep() const;

    OBJ_METHODS(Controller, EditControllerEx1)
    DEFINE_INTERFACES
    DEF_INTERFACE(IMidiMapping)
    END_DEFINE_INTERFACES(EditControllerEx1)
    REFCOUNT_METHODS(EditControllerEx1)

private:
    // A host's program change: the factory entry for a normalised value.
    Steinberg::tresult chooseFactoryProgram(Steinberg::Vst::ParamValue value);
    // The bank to the processor through the connection point; false when no peer took it.
    bool sendPatternBank();
    // The sequencer's part of a component state, after the values.
    void takeSequencerTrailer(Steinberg::IBStream* stream);

    PresetData reference;
    PatternBank patterns{};
    GeneratorSettings generator{};
    int playingStep = -1;
    // The host's UI thread, the only one allowed to choose a program (see chooseFactoryProgram).
    std::thread::id uiThread;
    // A host chose a factory program since the last setComponentState (see there).
    bool programChosenSinceState = false;
};

} // namespace zorvane

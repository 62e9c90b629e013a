#include "plugin/controller.h"

#include "engine/plugin_ids.h"
#include "engine/processor_state.h"
#include "engine/sequencer_link.h"
#include "engine/sequencer_trailer.h"
#include "params/param_specs.h"
#include "params/param_text.h"
#include "presets/factory_bank.h"
#include "sequencer/sequencer_params.h"

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <thread>

namespace zorvane {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

std::atomic<Controller::EditorFactory> gEditorFactory{nullptr};

// Controller state stream: magic, version, payload length, preset file image.
constexpr std::uint32_t kStateMagic = 0x5A525643; // "ZRVC", first character most significant
constexpr std::uint32_t kStateVersion = 1;
constexpr std::size_t kStateHeaderBytes = 12;
constexpr std::uint32_t kMaxStatePayload = static_cast<std::uint32_t>(kMaxPresetFileBytes);

constexpr int kMaxTextChars = 127; // String128 minus its terminator

constexpr std::string_view kEditorViewName = "editor";

constexpr const char* kFactoryProgramListName = "Factory presets";
constexpr const char* kFactoryProgramParamName = "Factory preset";
constexpr int32 kLastFactoryProgram = static_cast<int32>(kFactoryPresetCount) - 1;

// The SDK's list convention: entry i covers [i / 24, (i + 1) / 24), and 1 is the
// last one, so the value i / 23 that hosts send lands on entry i.
int factoryProgramIndex(ParamValue normalized) {
    const double v = sanitizeNormalized(normalized);
    return std::min(kLastFactoryProgram, static_cast<int32>(v * (kLastFactoryProgram + 1)));
}

ParamValue factoryProgramValue(int index) { return static_cast<double>(index) / kLastFactoryProgram; }

// The bank index whose name is exactly `text`, or -1.
int factoryProgramNamed(const TChar* text) {
    for (std::size_t i = 0; i < kFactoryPresetCount; ++i) {
        const char* name = factoryPresetBank()[i].name;
        std::size_t c = 0;
        while (name[c] != '\0' && text[c] == static_cast<TChar>(static_cast<unsigned char>(name[c])))
            ++c;
        if (name[c] == '\0' && text[c] == 0) return static_cast<int>(i);
    }
    return -1;
}

struct MidiAssignment {
    CtrlNumber controller;
    ParamId param;
};

// MIDI 71 and 74 are the sound controllers 2 (timbre / resonance) and 5 (brightness).
constexpr std::array<MidiAssignment, 7> kMidiAssignments{{
    {kCtrlModWheel, ParamId::ModWheel},
    {kCtrlSustainOnOff, ParamId::SustainPedal},
    {71, ParamId::Resonance},
    {74, ParamId::Cutoff},
    {kCtrlAllSoundsOff, ParamId::AllNotesOff},
    {kCtrlAllNotesOff, ParamId::AllNotesOff},
    {kPitchBend, ParamId::PitchBend},
}};

bool isKnownParam(ParamID tag) { return tag < kParamCount; }
std::optional<SequencerParamId> sequencerParam(ParamID tag) {
    if (!isSequencerParam(tag)) return std::nullopt;
    return static_cast<SequencerParamId>(tag);
}
bool isFactoryProgramParam(ParamID tag) { return tag == Controller::kFactoryProgramParamId; }

// 7-bit texts become 16-bit one character at a time.
void widen(const char* text, String128 out) {
    int i = 0;
    for (; i < kMaxTextChars && text[i] != '\0'; ++i)
        out[i] = static_cast<TChar>(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

// Reads until `size` bytes arrived or the stream has no more; returns the count.
std::size_t readUpTo(IBStream* stream, void* buffer, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t total = 0;
    while (total < size) {
        int32 got = 0;
        const int32 want = static_cast<int32>(std::min<std::size_t>(size - total, 0x7FFFFFFF));
        if (stream->read(bytes + total, want, &got) != kResultOk || got <= 0) break;
        total += static_cast<std::size_t>(std::min(got, want));
    }
    return total;
}

std::uint32_t readLittleEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

void Controller::setEditorFactory(EditorFactory factory) { gEditorFactory.store(factory); }

FUnknown* Controller::createInstance(void* /*context*/) {
    auto* controller = new (std::nothrow) Controller;
    return controller ? static_cast<IEditController*>(controller) : nullptr;
}

Controller::~Controller() {
    // terminate unregisters us from the program list's dependents; a host that
    // releases us without it would leave the SDK's update handler pointing here.
    for (const auto& list : programLists)
        if (list) list->removeDependent(this);
}

tresult PLUGIN_API Controller::initialize(FUnknown* context) {
    const tresult result = EditControllerEx1::initialize(context);
    if (result != kResultOk) return result;

    uiThread = std::this_thread::get_id();

    String128 name{};
    widen(kProductName, name);
    addUnit(new Unit(name, kRootUnitId, kNoParentUnitId, kFactoryProgramListId));
    for (std::size_t u = 1; u < kUnitCount; ++u) {
        widen(kUnitNames[u], name);
        addUnit(new Unit(name, static_cast<UnitID>(u), kRootUnitId, kNoProgramListId));
    }

    widen(kFactoryProgramListName, name);
    auto* programs = new ProgramList(name, kFactoryProgramListId, kRootUnitId);
    for (const FactoryPreset& preset : factoryPresetBank()) {
        widen(preset.name, name);
        programs->addProgram(name);
    }
    addProgramList(programs);

    const ParamValues& defaults = normalizedDefaults();
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const ParamId id = paramAt(i);
        const ParamSpec& spec = specOf(id);
        int32 flags = ParameterInfo::kCanAutomate;
        if (id == ParamId::Bypass)
            flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
        else if (isPerformanceControl(id))
            flags = ParameterInfo::kIsHidden; // driven by MIDI, not by automation
        String128 title{};
        String128 units{};
        widen(spec.name, title);
        widen(spec.units, units);
        parameters.addParameter(title, units, spec.stepCount, defaults[i], flags, static_cast<ParamID>(spec.id),
                                static_cast<UnitID>(spec.unit), nullptr);
    }

    // Not automatable: the processor ignores this parameter, and a choice
    // reaches the sound as edits of the sound parameters. It starts on entry 1,
    // the defaults a fresh instance plays.
    ParameterInfo program{};
    widen(kFactoryProgramParamName, program.title);
    program.id = kFactoryProgramParamId;
    program.stepCount = kLastFactoryProgram;
    program.defaultNormalizedValue = 0.0;
    program.unitId = kRootUnitId;
    program.flags = ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
    parameters.addParameter(program);

    for (const SequencerParamSpec& spec : kSequencerParamSpecs) {
        ParameterInfo info{};
        widen(spec.name, info.title);
        widen(spec.shortName, info.shortTitle);
        widen(spec.units, info.units);
        info.id = static_cast<ParamID>(spec.id);
        info.stepCount = spec.stepCount;
        info.defaultNormalizedValue = spec.defaultNormalized;
        info.unitId = kRootUnitId;
        if (spec.readOnly)
            info.flags = ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden;
        else
            info.flags = ParameterInfo::kCanAutomate | (spec.stepCount > 0 ? ParameterInfo::kIsList : 0);
        parameters.addParameter(info);
    }
    return kResultOk;
}

tresult PLUGIN_API Controller::getUnitInfo(int32 unitIndex, UnitInfo& info) {
    // As with parameters, the SDK's list would throw for an index it does not hold.
    if (unitIndex < 0 || unitIndex >= getUnitCount()) return kResultFalse;
    return EditControllerEx1::getUnitInfo(unitIndex, info);
}

tresult PLUGIN_API Controller::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    // The SDK's container would throw for an index it does not hold; answer as for a missing parameter.
    if (paramIndex < 0 || paramIndex >= parameters.getParameterCount()) return kResultFalse;
    return EditControllerEx1::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API Controller::setParamNormalized(ParamID tag, ParamValue value) {
    if (isFactoryProgramParam(tag)) return chooseFactoryProgram(value);
    if (tag == static_cast<ParamID>(SequencerParamId::PlayingStep))
        playingStep = playingStepFromNormalized(sanitizeNormalized(value));
    // Hosts may send NaN or infinities; the SDK's parameter clamps only finite values.
    return EditControllerEx1::setParamNormalized(tag, sanitizeNormalized(value));
}

tresult Controller::chooseFactoryProgram(ParamValue value) {
    // A NaN is no choice: it must not replace the sound with entry 1. Some hosts
    // forward a MIDI program change from their audio thread; applying it there
    // would race with the editor on the reference preset and the values, so only
    // the thread the host initialised us on may choose.
    if (!std::isfinite(value) || std::this_thread::get_id() != uiThread) return kResultFalse;
    if (!selectFactoryPreset(factoryProgramIndex(value))) return kResultFalse;
    programChosenSinceState = true;
    return kResultTrue;
}

tresult PLUGIN_API Controller::setComponentState(IBStream* stream) {
    ParamValues values{};
    if (!readProcessorState(stream, values)) return kResultFalse;
    for (std::size_t i = 0; i < kParamCount; ++i)
        setParamNormalized(static_cast<ParamID>(i), values[i]);
    takeSequencerTrailer(stream);
    // The sound now comes from the project, not from a user preset file.
    resetReferencePreset();
    // Ardour, opening a project, chooses the project's last factory program
    // again before it restores the state. The host still holds the program's
    // edits then (queued for the processor, in its own controls) and would
    // replace the restored sound with them; the restored sound, sent the same
    // way, takes their place.
    if (programChosenSinceState) {
        programChosenSinceState = false;
        applyPresetValues(captureCurrentValues());
    }
    return kResultOk;
}

tresult PLUGIN_API Controller::getState(IBStream* stream) {
    if (!stream) return kInvalidArgument;

    PresetBytes payload;
    if (!reference.name.empty()) {
        std::string message;
        if (!writePresetBytes(reference, payload, message)) return kResultFalse;
    }
    if (payload.size() > kMaxStatePayload) return kResultFalse;

    IBStreamer out(stream, kLittleEndian);
    if (!out.writeInt32u(kStateMagic) || !out.writeInt32u(kStateVersion) ||
        !out.writeInt32u(static_cast<std::uint32_t>(payload.size())))
        return kResultFalse;
    if (!payload.empty()) {
        const auto size = static_cast<TSize>(payload.size());
        if (out.writeRaw(payload.data(), size) != size) return kResultFalse;
    }
    return kResultOk;
}

tresult PLUGIN_API Controller::setState(IBStream* stream) {
    if (!stream) return kInvalidArgument;

    std::array<std::uint8_t, kStateHeaderBytes> header{};
    const std::size_t got = readUpTo(stream, header.data(), header.size());
    if (got == 0) {
        // Hosts may hand over an empty controller state.
        resetReferencePreset();
        return kResultOk;
    }
    if (got < header.size()) return kResultFalse;
    const std::uint32_t magic = readLittleEndian32(header.data());
    const std::uint32_t version = readLittleEndian32(header.data() + 4);
    const std::uint32_t length = readLittleEndian32(header.data() + 8);
    if (magic != kStateMagic || version != kStateVersion || length > kMaxStatePayload) return kResultFalse;
    if (length == 0) {
        resetReferencePreset();
        return kResultOk;
    }

    PresetBytes payload(length);
    if (readUpTo(stream, payload.data(), payload.size()) != payload.size()) return kResultFalse;
    PresetData parsed;
    std::string message;
    if (!readPresetBytes(payload, parsed, message)) return kResultFalse;
    reference = std::move(parsed);
    return kResultOk;
}

tresult PLUGIN_API Controller::getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string) {
    if (!string) return kResultFalse;
    if (isFactoryProgramParam(tag)) {
        widen(factoryPresetBank()[static_cast<std::size_t>(factoryProgramIndex(valueNormalized))].name, string);
        return kResultOk;
    }
    if (const auto sequencer = sequencerParam(tag)) {
        widen(formatSequencerParam(*sequencer, sanitizeNormalized(valueNormalized)).c_str(), string);
        return kResultOk;
    }
    if (!isKnownParam(tag)) return kResultFalse;
    widen(formatParamValue(paramAt(tag), valueNormalized).c_str(), string);
    return kResultOk;
}

tresult PLUGIN_API Controller::getParamValueByString(ParamID tag, TChar* string, ParamValue& valueNormalized) {
    if (!string) return kResultFalse;
    if (isFactoryProgramParam(tag)) {
        const int index = factoryProgramNamed(string);
        if (index < 0) return kResultFalse;
        valueNormalized = factoryProgramValue(index);
        return kResultOk;
    }
    const auto sequencer = sequencerParam(tag);
    if (!isKnownParam(tag) && !sequencer) return kResultFalse;
    std::array<char, kMaxTextChars + 1> text{};
    for (int i = 0; i < kMaxTextChars && string[i] != 0; ++i)
        text[static_cast<std::size_t>(i)] = static_cast<char>(static_cast<std::uint16_t>(string[i]) & 0xFF);
    const auto parsed =
        sequencer ? parseSequencerParamText(*sequencer, text.data()) : parseParamText(paramAt(tag), text.data());
    if (!parsed) return kResultFalse;
    valueNormalized = *parsed;
    return kResultOk;
}

ParamValue PLUGIN_API Controller::normalizedParamToPlain(ParamID tag, ParamValue valueNormalized) {
    // The program's plain value is its index in the bank.
    if (isFactoryProgramParam(tag)) return factoryProgramIndex(valueNormalized);
    if (const auto sequencer = sequencerParam(tag)) return sequencerPlainValue(*sequencer, valueNormalized);
    return isKnownParam(tag) ? normalizedToPlain(paramAt(tag), valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API Controller::plainParamToNormalized(ParamID tag, ParamValue plainValue) {
    if (isFactoryProgramParam(tag)) {
        constexpr double last = kLastFactoryProgram;
        return std::isfinite(plainValue) ? std::clamp(plainValue, 0.0, last) / last : 0.0;
    }
    if (const auto sequencer = sequencerParam(tag)) return sequencerNormalizedValue(*sequencer, plainValue);
    return isKnownParam(tag) ? plainToNormalized(paramAt(tag), plainValue) : plainValue;
}

IPlugView* PLUGIN_API Controller::createView(FIDString name) {
    if (!name || kEditorViewName != name) return nullptr;
    const EditorFactory factory = gEditorFactory.load();
    return factory ? factory(this) : nullptr;
}

tresult PLUGIN_API Controller::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                           CtrlNumber midiControllerNumber, ParamID& id) {
    if (busIndex != 0 || channel != 0) return kResultFalse;
    for (const MidiAssignment& a : kMidiAssignments) {
        if (a.controller == midiControllerNumber) {
            id = static_cast<ParamID>(a.param);
            return kResultTrue;
        }
    }
    return kResultFalse;
}

void Controller::applyPresetValues(const ParamValues& values) {
    startGroupEdit();
    for (std::size_t i = 0; i < kParamCount; ++i) {
        if (isPerformanceControl(paramAt(i))) continue;
        const auto tag = static_cast<ParamID>(i);
        beginEdit(tag);
        setParamNormalized(tag, values[i]);
        performEdit(tag, values[i]);
        endEdit(tag);
    }
    finishGroupEdit();
    setDirty(true);
}

ParamValues Controller::captureCurrentValues() {
    ParamValues values = normalizedDefaults();
    for (std::size_t i = 0; i < kParamCount; ++i) {
        if (!isPerformanceControl(paramAt(i))) values[i] = getParamNormalized(static_cast<ParamID>(i));
    }
    return values;
}

void Controller::resetReferencePreset() { reference = PresetData{}; }

bool Controller::selectFactoryPreset(int index) {
    if (index < 0 || index >= static_cast<int>(kFactoryPresetCount)) return false;
    resetReferencePreset();
    applyPresetValues(factoryPresetBank()[static_cast<std::size_t>(index)].values);
    EditControllerEx1::setParamNormalized(kFactoryProgramParamId, factoryProgramValue(index));
    return true;
}

int Controller::findMatchingFactoryPreset() {
    ParamValues current{};
    for (std::size_t i = 0; i < kParamCount; ++i)
        current[i] = getParamNormalized(static_cast<ParamID>(i));
    return zorvane::findMatchingFactoryPreset(current);
}

std::string Controller::displayedPresetName() {
    return zorvane::displayedPresetName(reference, captureCurrentValues());
}

bool Controller::loadPresetData(const PresetData& preset) {
    if (!isWritablePreset(preset)) return false;
    reference = preset;
    applyPresetValues(preset.values);
    return true;
}

void Controller::setSequencerPattern(int index, const Pattern& pattern) {
    if (index < 0 || index >= kPatternCount || !isValidPattern(pattern)) return;
    patterns[static_cast<std::size_t>(index)] = pattern;
    sendPatternBank();
    setDirty(true);
}

bool Controller::sendPatternBank() {
    IPtr<IMessage> message = owned(allocateMessage());
    if (!message) return false;
    message->setMessageID(kPatternBankMessageId);
    PatternBankBytes bytes{};
    encodePatternBank(patterns, bytes);
    IAttributeList* attributes = message->getAttributes();
    if (!attributes ||
        attributes->setBinary(kPatternBankAttribute, bytes.data(), static_cast<uint32>(bytes.size())) != kResultOk)
        return false;
    return sendMessage(message) == kResultOk;
}

void Controller::takeSequencerTrailer(IBStream* stream) {
    SequencerSnapshot snapshot;
    switch (readSequencerTrailer(stream, snapshot)) {
    case TrailerResult::Loaded: break;
    case TrailerResult::Absent: snapshot = SequencerSnapshot{}; break;
    default: return; // the processor keeps its sequencer as it is, and so do we
    }
    patterns = snapshot.patterns;
    setParamNormalized(static_cast<ParamID>(SequencerParamId::Sequencer), snapshot.settings.on);
    setParamNormalized(static_cast<ParamID>(SequencerParamId::Pattern), snapshot.settings.pattern);
    setParamNormalized(static_cast<ParamID>(SequencerParamId::Swing), snapshot.settings.swing);
}

int Controller::sequencerPlayingStep() const { return playingStep; }

void Controller::rememberSavedPreset(const PresetData& preset) {
    reference = preset;
    setDirty(true);
}

} // namespace zorvane

#include "tools/manual/manual_sections.h"

#include "params/param_specs.h"
#include "params/param_text.h"
#include "plugin/controller.h"
#include "presets/factory_bank.h"
#include "tools/manual/manual_parameters.h"
#include "tools/manual/preset_notes.h"
#include "tools/render/render_options.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <cmath>
#include <stdexcept>

namespace zorvane::manual {

namespace {

// Table cells hold no bars or line breaks.
std::string cell(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += "\\|";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out.empty() ? "-" : out;
}

std::string parameterSection() {
    std::string md;
    for (const ManualParameterGroup& group : manualParameterGroups()) {
        if (group.rows.empty()) continue;
        md += "\n### " + group.title + "\n\n";
        md += "| ID | Parameter | Values | Default | Unit | Scale | Editor | What it does |\n";
        md += "|---:|---|---|---|---|---|---|---|\n";
        for (const ManualParameter& p : group.rows) {
            std::string what = p.note;
            if (!p.help.empty()) what += " Editor help: \"" + p.help + "\"";
            md += "| " + std::to_string(p.id) + " | **" + cell(p.name) + "** | " + cell(p.values) + " | " +
                  cell(p.defaultText) + " | " + cell(p.unit) + " | " + cell(p.scale) + " | " + cell(p.control) + " | " +
                  cell(what) + " |\n";
        }
    }
    return md;
}

std::string shown(ParamId id, double normalized) {
    std::string text = formatParamValue(id, normalized);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The settings in which a bank entry differs from a fresh sound.
std::string differences(const FactoryPreset& preset) {
    std::string list;
    const ParamValues& defaults = normalizedDefaults();
    for (const ParamSpec& spec : kParamSpecs) {
        if (isPerformanceControl(spec.id) || std::fabs(preset.values[spec.id] - defaults[spec.id]) <= 1e-9) continue;
        if (!list.empty()) list += ", ";
        list += std::string(spec.name) + " " + shown(spec.id, preset.values[spec.id]);
    }
    return list.empty() ? "all settings at their defaults" : list;
}

// Names in code spans: they have two blanks after the number, which Markdown
// text would fold into one.
std::string factoryPresetSection() {
    std::string md = "| Preset | Character | Settings that differ from a fresh instance |\n|---|---|---|\n";
    const auto& bank = factoryPresetBank();
    for (std::size_t i = 0; i < bank.size(); ++i)
        md += "| `" + cell(bank[i].name) + "` | " + cell(factoryPresetNote(i)) + " | " + cell(differences(bank[i])) +
              " |\n";
    return md;
}

const char* midiMessageName(Steinberg::Vst::CtrlNumber number) {
    using namespace Steinberg::Vst;
    switch (number) {
    case kCtrlModWheel: return "Modulation wheel (controller 1)";
    case kCtrlSustainOnOff: return "Sustain pedal (controller 64)";
    case 71: return "Sound controller 2, timbre (controller 71)";
    case 74: return "Sound controller 5, brightness (controller 74)";
    case kCtrlAllSoundsOff: return "All sound off (controller 120)";
    case kCtrlAllNotesOff: return "All notes off (controller 123)";
    case kAfterTouch: return "Channel aftertouch";
    case kPitchBend: return "Pitch bend";
    default: return nullptr;
    }
}

// Asked of the controller itself, as a host asks it. A mapping to a parameter
// the reference does not know is an error, not a missing row.
std::string midiControllerSection() {
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    const auto groups = manualParameterGroups();
    std::string md = "| MIDI message (channel 1) | Parameter | Values |\n|---|---|---|\n";
    const IPtr<Controller> controller = owned(new Controller());
    for (int16 number = 0; number < kCountCtrlNumber; ++number) {
        ParamID id = 0;
        if (controller->getMidiControllerAssignment(0, 0, number, id) != kResultTrue) continue;
        const ManualParameter* param = findManualParameter(groups, id);
        if (!param)
            throw std::runtime_error("MIDI controller " + std::to_string(number) + " maps to parameter " +
                                     std::to_string(id) + ", which the parameter reference lacks");
        const char* name = midiMessageName(number);
        md += "| " + (name ? std::string(name) : "Controller " + std::to_string(number)) + " | " + param->name + " | " +
              cell(param->values) + " |\n";
    }
    return md;
}

std::string renderOptionsSection() { return std::string("```text\n") + render::renderUsage() + "```\n"; }

} // namespace

std::map<std::string, std::string> manualSections() {
    return {{"parameters", parameterSection()},
            {"factory-presets", factoryPresetSection()},
            {"midi-controllers", midiControllerSection()},
            {"render-options", renderOptionsSection()}};
}

} // namespace zorvane::manual

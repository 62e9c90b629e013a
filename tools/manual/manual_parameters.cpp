#include "tools/manual/manual_parameters.h"

#include "editor/control_specs.h"
#include "params/param_specs.h"
#include "params/param_text.h"
#include "sequencer/sequencer_params.h"
#include "tools/manual/parameter_notes.h"

#include <cstring>

namespace zorvane::manual {

namespace {

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string shown(ParamId id, double normalized) { return trimmed(formatParamValue(id, normalized)); }

// A unitless stepped parameter is a list or a switch: its choices say more
// than its ends.
std::string valueRange(ParamId id) {
    const ParamSpec& spec = specOf(id);
    if (spec.stepCount == 0 || spec.units[0] != '\0') return shown(id, 0.0) + " to " + shown(id, 1.0);
    std::string choices;
    for (std::int32_t i = 0; i <= spec.stepCount; ++i) {
        if (i) choices += ", ";
        choices += shown(id, plainToNormalized(id, i));
    }
    return choices;
}

std::string scaleOf(const ParamSpec& spec) {
    if (spec.stepCount != 0) return std::to_string(spec.stepCount + 1) + " steps";
    return spec.logarithmic ? "logarithmic" : "linear";
}

std::string pageName(std::int32_t page) {
    if (page == kAlwaysShown) return "always shown";
    return std::string(kTabSpecs[static_cast<std::size_t>(page)].caption) + " page";
}

// Parameters without a control of their own are set another way.
std::string controlOf(ParamId id) {
    const std::int32_t row = controlIndexOf(id);
    if (row >= 0) {
        const ControlSpec& c = kControlSpecs[static_cast<std::size_t>(row)];
        const char* kind = !c.isButton ? "knob" : (id == ParamId::MonoCheck ? "switch" : "menu");
        return std::string(c.label) + " " + kind + " (" + pageName(c.page) + ")";
    }
    switch (id) {
    case ParamId::DelayLongSync: {
        const ControlSpec& sync = kControlSpecs[static_cast<std::size_t>(controlIndexOf(ParamId::DelaySync))];
        return std::string(sync.label) + " menu, its last three choices (" + pageName(sync.page) + ")";
    }
    case ParamId::Bypass: return "the host's bypass switch";
    default: return "MIDI only (hidden from the host)";
    }
}

// The general dragging hint says nothing about the parameter; the manual
// explains dragging once.
std::string helpOf(ParamId id) {
    const char* help = controlHelpText(id);
    const char* dragging = controlHelpText(ParamId::Output);
    if (!help || (dragging && std::strcmp(help, dragging) == 0)) return {};
    return help;
}

ManualParameter rowOf(ParamId id) {
    const ParamSpec& spec = specOf(id);
    return {static_cast<std::uint32_t>(index(id)),
            spec.name,
            valueRange(id),
            shown(id, normalizedDefaults()[id]),
            spec.units,
            scaleOf(spec),
            controlOf(id),
            parameterNote(id),
            helpOf(id)};
}

// What each of the step sequencer's host parameters does; the read-only step
// it reports back is not for the user to set, so it has no row.
const char* sequencerNote(SequencerParamId id) {
    switch (id) {
    case SequencerParamId::Sequencer:
        return "While on and the host plays, the step sequencer plays the chosen pattern and MIDI keys transpose it.";
    case SequencerParamId::Pattern: return "The pattern played; a change takes effect at the next bar line.";
    case SequencerParamId::Swing: return "How late the second sixteenth of each pair comes: 50 % is straight.";
    case SequencerParamId::PlayingStep: break;
    }
    return "";
}

ManualParameter sequencerRowOf(const SequencerParamSpec& spec) {
    const SequencerParamId id = spec.id;
    std::string values;
    if (spec.stepCount == 0) {
        values = formatSequencerParam(id, 0.0) + " to " + formatSequencerParam(id, 1.0);
    } else {
        for (std::int32_t i = 0; i <= spec.stepCount; ++i) {
            if (i) values += ", ";
            values += formatSequencerParam(id, static_cast<double>(i) / spec.stepCount);
        }
    }
    return {static_cast<std::uint32_t>(id),
            spec.name,
            values,
            formatSequencerParam(id, spec.defaultNormalized),
            spec.units,
            spec.stepCount != 0 ? std::to_string(spec.stepCount + 1) + " steps" : "linear",
            "SEQUENCER page",
            sequencerNote(id),
            {}};
}

} // namespace

std::vector<ManualParameterGroup> manualParameterGroups() {
    std::vector<ManualParameterGroup> groups;
    for (std::size_t unit = 0; unit < kUnitCount; ++unit) {
        ManualParameterGroup group{unit == 0 ? "Output and performance" : kUnitNames[unit], {}};
        for (const ParamSpec& spec : kParamSpecs)
            if (static_cast<std::size_t>(spec.unit) == unit) group.rows.push_back(rowOf(spec.id));
        groups.push_back(std::move(group));
    }
    ManualParameterGroup sequencer{"Step sequencer", {}};
    for (const SequencerParamSpec& spec : kSequencerParamSpecs)
        if (!spec.readOnly) sequencer.rows.push_back(sequencerRowOf(spec));
    groups.push_back(std::move(sequencer));
    return groups;
}

const ManualParameter* findManualParameter(const std::vector<ManualParameterGroup>& groups, std::uint32_t id) {
    for (const ManualParameterGroup& group : groups)
        for (const ManualParameter& row : group.rows)
            if (row.id == id) return &row;
    return nullptr;
}

} // namespace zorvane::manual

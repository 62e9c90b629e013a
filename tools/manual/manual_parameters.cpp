#include "tools/manual/manual_parameters.h"

#include "editor/control_specs.h"
#include "params/param_specs.h"
#include "params/param_text.h"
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

} // namespace

std::vector<ManualParameterGroup> manualParameterGroups() {
    std::vector<ManualParameterGroup> groups;
    for (std::size_t unit = 0; unit < kUnitCount; ++unit) {
        ManualParameterGroup group{unit == 0 ? "Output and performance" : kUnitNames[unit], {}};
        for (const ParamSpec& spec : kParamSpecs)
            if (static_cast<std::size_t>(spec.unit) == unit) group.rows.push_back(rowOf(spec.id));
        groups.push_back(std::move(group));
    }
    return groups;
}

const ManualParameter* findManualParameter(const std::vector<ManualParameterGroup>& groups, std::uint32_t id) {
    for (const ManualParameterGroup& group : groups)
        for (const ManualParameter& row : group.rows)
            if (row.id == id) return &row;
    return nullptr;
}

} // namespace zorvane::manual

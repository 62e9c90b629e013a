#pragma once

// The parameter reference as the manual shows it: one row per host parameter,
// every text taken from the tables the plug-in itself uses (the parameter
// table and its value texts, the editor's control table and help texts).

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::manual {

struct ManualParameter {
    std::uint32_t id;        // the host's parameter ID
    std::string name;        // as the host and the editor show it
    std::string values;      // "30 Hz to 14.00 kHz", or every choice of a list
    std::string defaultText; // as displayed
    std::string unit;        // the unit label, or empty
    std::string scale;       // "linear", "logarithmic" or "N steps"
    std::string control;     // where the editor edits it, or how it is set otherwise
    std::string note;        // what it does
    std::string help;        // the editor's help text, if it says more than how to drag
};

struct ManualParameterGroup {
    std::string title;
    std::vector<ManualParameter> rows;
};

// The sound parameters, one group per parameter group (host unit), rows in ID
// order. Parameters of another table (IDs above the sound parameters) join as
// a further group: build their rows from that table and its own value texts
// and append the group here; the parameter reference and the MIDI table then
// show them.
std::vector<ManualParameterGroup> manualParameterGroups();

// The row of host parameter `id` in manualParameterGroups(), or nullptr.
const ManualParameter* findManualParameter(const std::vector<ManualParameterGroup>& groups, std::uint32_t id);

} // namespace zorvane::manual

#pragma once

#include "host/plugin_instance.h"
#include "sequencer/pattern.h"

#include <string>

namespace zorvane::render {

// Puts `pattern` into pattern 1 of the instance's step sequencer and turns the
// sequencer on, the way a project a DAW reopens would: through the processor's
// state (the sequencer's trailer after the values), which the controller then
// reads too. False with `error` when the plug-in refuses the state.
bool installPattern(host::PluginInstance& instance, const Pattern& pattern, std::string& error);

} // namespace zorvane::render

#pragma once

// The generated sections of the manual, as Markdown, by block name
// (see generated_blocks.h): "parameters", "factory-presets",
// "midi-controllers" and "render-options".

#include <map>
#include <string>

namespace zorvane::manual {

std::map<std::string, std::string> manualSections();

} // namespace zorvane::manual

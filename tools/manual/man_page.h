#pragma once

// zorvane-render's manual page (troff, man macros), made from the tool's own
// help text so that the two always agree.

#include <string>

namespace zorvane::manual {

// `version` goes into the page's header.
std::string renderManPage(const std::string& version);

} // namespace zorvane::manual

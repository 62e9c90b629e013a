#pragma once

// What each sound parameter does, in a user's words: the one part of the
// parameter reference that the parameter table cannot give.

#include "params/param_id.h"

namespace zorvane::manual {

// One sentence or two for every ID 0..84.
const char* parameterNote(ParamId id);

} // namespace zorvane::manual

#pragma once

#include "params/param_id.h"

namespace zorvane {

// MORPH pushes filter, envelope and drive towards their maxima together. It works
// on a working copy of plain values; the stored sound is never changed by it.
void applyMorph(ParamValues& plain);

} // namespace zorvane

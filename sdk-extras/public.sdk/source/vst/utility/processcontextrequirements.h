// The flag word an audio processor reports through IProcessContextRequirements,
// for SDK copies that ship without this helper.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace Steinberg {
namespace Vst {

struct ProcessContextRequirements {
    uint32 flags = 0; // IProcessContextRequirements::Flags
};

} // namespace Vst
} // namespace Steinberg

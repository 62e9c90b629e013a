#pragma once

#include "pluginterfaces/base/funknown.h"

namespace zorvane {

// The processor names its controller's class and the module's factory registers
// both, so the IDs and names live here, below both of them.
// Hosts store these in every saved project: they must never change.
inline const Steinberg::FUID kProcessorUID(0xF47AE835, 0x530D4688, 0x8B2DA9E7, 0x3B39DB9D);
inline const Steinberg::FUID kControllerUID(0xF93E9741, 0xAE904927, 0x9201C982, 0x21C72682);

inline constexpr const char* kVendorName = "Quenfield";
inline constexpr const char* kProductName = "Zorvane";
inline constexpr const char* kControllerName = "Zorvane Controller";
inline constexpr const char* kPluginVersion = "1.6.0";

} // namespace zorvane

#pragma once

// The character of each factory preset in a few words, for the manual's list
// (the bank itself gives the names and the settings).

#include <cstddef>

namespace zorvane::manual {

// `index` 0..23, in bank order.
const char* factoryPresetNote(std::size_t index);

} // namespace zorvane::manual

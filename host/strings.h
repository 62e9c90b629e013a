#pragma once

#include "pluginterfaces/vst/vsttypes.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zorvane::host {

// UTF-16 (zero-terminated, at most `maxUnits` code units) to UTF-8. Unpaired
// surrogates become U+FFFD.
std::string toUtf8(const Steinberg::Vst::TChar* text, size_t maxUnits = 128);
// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string toUtf16(std::string_view text);
// UTF-8 into a String128, truncated to 127 code units and always terminated.
void copyToString128(std::string_view text, Steinberg::Vst::String128 out);

// File names as UTF-8 text and back: the program's texts are UTF-8 on every
// platform, while a Windows path is UTF-16 (a plain std::string would go
// through the ANSI code page there).
std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8FromPath(const std::filesystem::path& path);

} // namespace zorvane::host

#pragma once

// Texts cross into Win32 as UTF-16 and come back as UTF-8; inside the editor they
// are UTF-8 throughout.

#include <string>
#include <string_view>

namespace zorvane::win32 {

// Malformed UTF-8 arrives as U+FFFD, never as a shortened text.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

} // namespace zorvane::win32

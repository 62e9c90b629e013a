#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorvane::render {

// What the command-line tool needs from the operating system, one file per
// platform (tool_platform_posix.cpp, tool_platform_win32.cpp).

// The running program's own file; empty when the system cannot say.
std::filesystem::path executablePath();

// The system's VST 3 folders where an installed bundle lives, in the order a
// default is looked for: ~/.vst3, /usr/lib/vst3, /usr/local/lib/vst3 on Linux;
// the 64-bit Common Files\VST3 on Windows.
std::vector<std::filesystem::path> systemVst3Folders();

// Whether standard error is a terminal (progress is shown only there).
bool stderrIsTerminal();

// The arguments as UTF-8: argv as it is on Linux; on Windows the wide command
// line, since argv there is in the ANSI code page and loses other characters.
std::vector<std::string> utf8Arguments(int argc, char** argv);

} // namespace zorvane::render

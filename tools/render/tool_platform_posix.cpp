#include "tools/render/tool_platform.h"

#include <unistd.h>

#include <cstdlib>

namespace zorvane::render {

std::filesystem::path executablePath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

std::vector<std::filesystem::path> systemVst3Folders() {
    std::vector<std::filesystem::path> folders;
    const char* home = std::getenv("HOME");
    if (home && *home) folders.push_back(std::filesystem::path(home) / ".vst3");
    folders.emplace_back("/usr/lib/vst3");
    folders.emplace_back("/usr/local/lib/vst3");
    return folders;
}

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

std::vector<std::string> utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

} // namespace zorvane::render

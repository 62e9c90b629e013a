#include "tools/render/tool_platform.h"

#include <unistd.h>

namespace zorvane::render {

std::filesystem::path executablePath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

std::vector<std::string> utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

} // namespace zorvane::render

#include "render_tool_run.h"

#include "params/param_specs.h"
#include "presets/preset_file.h"
#include "support/sounds.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zorvane::test {

namespace fs = std::filesystem;

bool runDiscardingOutput(const std::vector<std::string>& argv, std::string& error) {
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(spawned);
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = argv[0] + (WIFEXITED(status) ? " exited with " + std::to_string(WEXITSTATUS(status))
                                         : std::string(" was killed by a signal"));
    return false;
}

bool writeEveryStagePreset(const fs::path& path, std::string& error) {
    PresetData preset;
    preset.name = "Every Stage";
    for (const auto& [id, plain] : kEverythingEngaged)
        preset.values[id] = plainToNormalized(id, plain);
    PresetBytes image;
    if (!writePresetBytes(preset, image, error)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) error = "cannot write " + path.string();
    return static_cast<bool>(out);
}

} // namespace zorvane::test

#pragma once

// What the render tests do around a zorvane-render process: start it, and give
// it the every-stage sound as a preset file.

#include <filesystem>
#include <string>
#include <vector>

namespace zorvane::test {

// Runs `argv` with its standard output discarded; true when it exits with 0,
// otherwise false with the reason in `error`.
bool runDiscardingOutput(const std::vector<std::string>& argv, std::string& error);

// Writes the every-stage sound (kEverythingEngaged) as a preset file at `path`.
bool writeEveryStagePreset(const std::filesystem::path& path, std::string& error);

} // namespace zorvane::test

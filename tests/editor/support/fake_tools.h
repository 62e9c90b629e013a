#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace zorvane::test {

// Stand-ins for the desktop tools (zenity, kdialog, xdg-open): a small script that
// records the argument vector it received and answers with a canned output and exit
// code. Put their folder alone on PATH so that no real tool is found.
class FakeTool {
public:
    FakeTool(const std::filesystem::path& folder, const std::string& name, const std::string& output, int exitCode)
        : script_(folder / name), argsFile_(folder / (name + ".args")), outputFile_(folder / (name + ".out")) {
        std::ofstream(outputFile_, std::ios::binary) << output;
        std::ofstream script(script_, std::ios::binary);
        script << "#!/bin/sh\n"
               << ": > '" << argsFile_.string() << "'\n"
               << "for a in \"$@\"; do printf '%s\\0' \"$a\" >> '" << argsFile_.string() << "'; done\n"
               << "/bin/cat '" << outputFile_.string() << "'\n"
               << "exit " << exitCode << "\n";
        script.close();
        ::chmod(script_.c_str(), 0755);
    }

    bool wasRun() const { return std::filesystem::exists(argsFile_); }

    // The arguments after the program name, in order.
    std::vector<std::string> arguments() const {
        std::ifstream in(argsFile_, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> args;
        std::string current;
        for (char c : all) {
            if (c == '\0') {
                args.push_back(current);
                current.clear();
            } else {
                current.push_back(c);
            }
        }
        return args;
    }

private:
    std::filesystem::path script_;
    std::filesystem::path argsFile_;
    std::filesystem::path outputFile_;
};

} // namespace zorvane::test

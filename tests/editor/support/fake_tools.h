#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace zorvane::test {

// Stand-ins for the desktop tools (zenity, kdialog, xdg-open): a small script that
// records the argument vector it received and answers with a canned output and exit
// code (the k-th call with the k-th reply, later calls with the last). Held, it
// stays running until release(), like a dialog the user has not closed yet. Put
// their folder alone on PATH so that no real tool is found.
class FakeTool {
public:
    struct Reply {
        std::string output;
        int exitCode = 0;
    };

    FakeTool(const std::filesystem::path& folder, const std::string& name, const std::string& output, int exitCode,
             bool held = false)
        : FakeTool(folder, name, std::vector<Reply>{{output, exitCode}}, held) {}

    FakeTool(const std::filesystem::path& folder, const std::string& name, const std::vector<Reply>& replies,
             bool held = false)
        : script_(folder / name), argsFile_(folder / (name + ".args")), countFile_(folder / (name + ".count")),
          pidFile_(folder / (name + ".pid")), releaseFile_(folder / (name + ".release")) {
        // A new tool of the same name starts afresh.
        for (const auto& stale : {argsFile_, countFile_, pidFile_, releaseFile_})
            std::filesystem::remove(stale);
        for (std::size_t k = 0; k < replies.size(); ++k) {
            std::ofstream(reply(k + 1, "out"), std::ios::binary) << replies[k].output;
            std::ofstream(reply(k + 1, "code"), std::ios::binary) << replies[k].exitCode;
        }
        const std::string base = (folder / name).string();
        std::ofstream script(script_, std::ios::binary);
        script << "#!/bin/sh\n"
               << "echo $$ > '" << pidFile_.string() << "'\n"
               << "n=$(/bin/cat '" << countFile_.string() << "' 2>/dev/null || echo 0); n=$((n + 1))\n"
               << "echo $n > '" << countFile_.string() << "'\n"
               << ": > '" << argsFile_.string() << "'\n"
               << "for a in \"$@\"; do printf '%s\\0' \"$a\" >> '" << argsFile_.string() << "'; done\n";
        // Held, it gives up after a few seconds by itself: nothing can wait on it for ever.
        if (held)
            script << "i=0; while [ ! -e '" << releaseFile_.string()
                   << "' ] && [ $i -lt 500 ]; do /bin/sleep 0.01; i=$((i + 1)); done\n";
        script << "k=$n; [ $k -gt " << replies.size() << " ] && k=" << replies.size() << "\n"
               << "/bin/cat '" << base << ".reply.'$k'.out'\n"
               << "exit $(/bin/cat '" << base << ".reply.'$k'.code')\n";
        script.close();
        ::chmod(script_.c_str(), 0755);
    }

    bool wasRun() const { return std::filesystem::exists(argsFile_); }
    int calls() const {
        std::ifstream in(countFile_);
        int n = 0;
        in >> n;
        return n;
    }
    // The process of the latest call, once it has started.
    std::optional<pid_t> pid() const {
        std::ifstream in(pidFile_);
        pid_t p = 0;
        if (in >> p) return p;
        return std::nullopt;
    }
    void release() const { std::ofstream(releaseFile_) << "go"; }
    // Waits (briefly) until the tool has been started.
    bool waitUntilRun(std::chrono::milliseconds timeout = std::chrono::seconds(3)) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!pid() || !wasRun()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The arguments of the latest call after the program name, in order.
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
    std::filesystem::path reply(std::size_t k, const char* what) const {
        return script_.string() + ".reply." + std::to_string(k) + "." + what;
    }

    std::filesystem::path script_;
    std::filesystem::path argsFile_;
    std::filesystem::path countFile_;
    std::filesystem::path pidFile_;
    std::filesystem::path releaseFile_;
};

// A DISPLAY that no X server can answer: Xlib cannot parse it as a display name, so
// it never tries to connect anywhere.
inline constexpr const char* kUnreachableDisplay = "no-display-for-tests";

} // namespace zorvane::test

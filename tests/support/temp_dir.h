#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zorvane::test {

// A fresh, empty folder of its own under the system's temporary folder (under
// Wine, the test prefix's), named after the running test, and removed with
// everything in it when the object goes, however the test ends. Parallel test
// processes never share one: the name carries 64 random bits, and a name that
// exists already is never taken.
class TempDir {
public:
    TempDir() {
        namespace fs = std::filesystem;
        const fs::path base = fs::temp_directory_path();
        const std::string stem = "zorvane-" + runningTestName() + "-";
        std::random_device entropy;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char random[17];
            std::snprintf(random, sizeof random, "%08x%08x", static_cast<unsigned>(entropy()),
                          static_cast<unsigned>(entropy()));
            fs::path candidate = base / (stem + random);
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) {
                path_ = std::move(candidate);
                return;
            }
        }
        throw std::runtime_error("cannot create a temporary folder under " + base.string());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() { removeAll(path_); }

    const std::filesystem::path& path() const { return path_; }

private:
    // "Suite.Name", with what a file name cannot hold (a parameterised test's '/') replaced.
    static std::string runningTestName() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
        for (char& c : name)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) c = '_';
        return name;
    }

    // A test may leave entries that cannot be deleted as they are (read-only
    // files on Windows, folders without write or search permission): when the
    // first try fails, everything is made the owner's again and removed.
    static void removeAll(const std::filesystem::path& p) {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (fs::remove_all(p, ec) != static_cast<std::uintmax_t>(-1)) return;
        std::error_code ignored;
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (!it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(p, ec);
    }

    std::filesystem::path path_;
};

} // namespace zorvane::test

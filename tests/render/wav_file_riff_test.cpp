// The Windows tool's WAV files on disk: the encoder's image behind a
// temporary name, then renamed onto the target; failures leave nothing behind.
#include "support/temp_dir.h"
#include "tools/render/wav_encoding.h"
#include "tools/render/wav_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <algorithm>
#include <iterator>

namespace zorvane::render {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::u8string u = e.path().filename().u8string();
        names.emplace_back(u.begin(), u.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string utf8(const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

const std::vector<double> kSamples = {0.0, 0.5, -0.5, 1.0, 0.25, -0.25};

std::vector<std::uint8_t> imageOf(const std::vector<double>& samples, SampleFormat format) {
    std::vector<std::uint8_t> image;
    std::string error;
    EXPECT_TRUE(encodeWav(samples, 2, 48000, format, image, error)) << error;
    return image;
}

TEST(WavFile, WritesTheEncodedImageAndReplacesAnOldFile) {
    test::TempDir tmp;
    // A non-ASCII UTF-8 name must reach the file system as its UTF-16 form.
    const std::string name = "S\xC3\xA4ge \xE2\x82\xAC.wav";
    const fs::path target = tmp.path() / fs::path(std::u8string(name.begin(), name.end()));
    std::string error;
    ASSERT_TRUE(writeWavFile(utf8(target), kSamples, 2, 48000, SampleFormat::Pcm24, error)) << error;
    EXPECT_EQ(target.filename().native(), L"S\u00e4ge \u20ac.wav");
    EXPECT_EQ(readAll(target), imageOf(kSamples, SampleFormat::Pcm24));

    const std::vector<double> longer(1000, 0.125);
    ASSERT_TRUE(writeWavFile(utf8(target), longer, 2, 48000, SampleFormat::Float64, error)) << error;
    EXPECT_EQ(readAll(target), imageOf(longer, SampleFormat::Float64));
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{name});
}

TEST(WavFile, FailuresSayWhyAndLeaveNothingBehind) {
    test::TempDir tmp;
    fs::create_directory(tmp.path() / "folder.wav");
    struct Case {
        fs::path target;
        std::string reason;
    };
    const Case cases[] = {
        {tmp.path() / "absent" / "x.wav", "cannot create a file in that folder."},
        {tmp.path() / "folder.wav", "cannot replace the existing file."},
        {tmp.path() / "a?b.wav", "cannot create a file in that folder."},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(writeWavFile(utf8(c.target), kSamples, 2, 48000, SampleFormat::Pcm16, error)) << c.target;
        EXPECT_EQ(error, "Cannot write " + utf8(c.target) + ": " + c.reason);
        EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"folder.wav"}) << c.target;
    }
}

} // namespace
} // namespace zorvane::render

#include "render_comparison.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

void writeDoubles(const fs::path& path, const std::vector<double>& interleaved, int rate = 48000) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_writef_double(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / 2));
    sf_close(f);
}

std::vector<double> sine() {
    std::vector<double> x(2000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5 * std::sin(0.01 * static_cast<double>(i));
    return x;
}

TEST(RenderComparison, FindsTheLargestDifferenceDownToTheLastBit) {
    TempDir tmp;
    const std::vector<double> base = sine();
    writeDoubles(tmp.path() / "a.wav", base);
    writeDoubles(tmp.path() / "same.wav", base);
    std::vector<double> moved = base;
    moved[777] += 2.5e-8;
    moved[1200] = std::nextafter(moved[1200], 1.0); // one ulp: counted as differing
    writeDoubles(tmp.path() / "moved.wav", moved);
    std::vector<double> broken = base;
    broken[5] = std::numeric_limits<double>::quiet_NaN();
    writeDoubles(tmp.path() / "nan.wav", broken);

    const RenderComparison same = compareWavFiles(tmp.path() / "a.wav", tmp.path() / "same.wav");
    EXPECT_EQ(same.error, "");
    EXPECT_EQ(same.samples, base.size());
    EXPECT_EQ(same.differing, 0u);
    EXPECT_EQ(same.largestDifference, 0.0);

    const RenderComparison diff = compareWavFiles(tmp.path() / "a.wav", tmp.path() / "moved.wav");
    EXPECT_EQ(diff.error, "");
    EXPECT_EQ(diff.differing, 2u);
    EXPECT_NEAR(diff.largestDifference, 2.5e-8, 1e-15);

    EXPECT_EQ(compareWavFiles(tmp.path() / "a.wav", tmp.path() / "nan.wav").largestDifference,
              std::numeric_limits<double>::infinity());
}

TEST(RenderComparison, RefusesFilesOfAnotherShapeOrNoneAtAll) {
    TempDir tmp;
    const std::vector<double> base = sine();
    writeDoubles(tmp.path() / "a.wav", base);
    writeDoubles(tmp.path() / "rate.wav", base, 44100);
    writeDoubles(tmp.path() / "short.wav", std::vector<double>(base.begin(), base.end() - 2));
    for (const char* other : {"rate.wav", "short.wav", "missing.wav"}) {
        const RenderComparison c = compareWavFiles(tmp.path() / "a.wav", tmp.path() / other);
        EXPECT_NE(c.error, "") << other;
    }
}

} // namespace
} // namespace zorvane::test

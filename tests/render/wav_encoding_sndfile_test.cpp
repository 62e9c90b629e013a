// The encoder against libsndfile, the Linux tool's writer: libsndfile reads
// the encoder's files, and their samples are the ones libsndfile writes itself.
#include "support/temp_dir.h"
#include "tools/render/wav_encoding.h"
#include "tools/render/wav_file.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <iterator>
#include <random>

namespace zorvane::render {
namespace {

namespace fs = std::filesystem;

struct Decoded {
    SF_INFO info{};
    std::vector<int> ints; // as libsndfile scales them to 32 bits
    std::vector<double> doubles;
};

Decoded decode(const fs::path& path) {
    Decoded d;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &d.info);
    if (!f) {
        ADD_FAILURE() << "libsndfile cannot read " << path << ": " << sf_strerror(nullptr);
        return d;
    }
    const auto n = static_cast<std::size_t>(d.info.frames * d.info.channels);
    d.ints.resize(n);
    d.doubles.resize(n);
    EXPECT_EQ(sf_readf_int(f, d.ints.data(), d.info.frames), d.info.frames);
    sf_seek(f, 0, SEEK_SET);
    EXPECT_EQ(sf_readf_double(f, d.doubles.data(), d.info.frames), d.info.frames);
    sf_close(f);
    return d;
}

TEST(WavEncoding, LibsndfileReadsTheSamplesItWouldHaveWritten) {
    // Every rounding and clipping region: a dense sweep across full scale and
    // beyond, tiny values around the 16- and 24-bit steps, and noise.
    std::vector<double> samples;
    for (int i = -70000; i <= 70000; ++i)
        samples.push_back(static_cast<double>(i) / 65536.0);
    for (int i = -3000; i <= 3000; ++i)
        samples.push_back(static_cast<double>(i) * 1.0e-7);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-1.2, 1.2);
    for (int i = 0; i < 20000; ++i)
        samples.push_back(noise(rng));
    if (samples.size() % 2) samples.push_back(0.0f);

    test::TempDir tmp;
    for (SampleFormat format :
         {SampleFormat::Pcm16, SampleFormat::Pcm24, SampleFormat::Float32, SampleFormat::Float64}) {
        SCOPED_TRACE(sampleFormatName(format));
        std::vector<std::uint8_t> image;
        std::string error;
        ASSERT_TRUE(encodeWav(samples, 2, 44100, format, image, error)) << error;
        const fs::path ours = tmp.path() / "ours.wav";
        std::ofstream(ours, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        const fs::path theirs = tmp.path() / "theirs.wav";
        ASSERT_TRUE(writeWavFile(theirs.string(), samples, 2, 44100, format, error)) << error;

        const Decoded a = decode(ours), b = decode(theirs);
        EXPECT_EQ(a.info.samplerate, 44100);
        EXPECT_EQ(a.info.channels, 2);
        EXPECT_EQ(a.info.frames, static_cast<sf_count_t>(samples.size() / 2));
        EXPECT_EQ(a.info.format, b.info.format);
        EXPECT_EQ(a.ints, b.ints);
        EXPECT_EQ(a.doubles, b.doubles);
        if (format == SampleFormat::Float64) {
            EXPECT_EQ(a.doubles, samples);
        }
    }
}

} // namespace
} // namespace zorvane::render

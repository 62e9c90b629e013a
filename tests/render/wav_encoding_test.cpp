#include "tools/render/wav_encoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zorvane::render {
namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::string tag(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(&b[at]), 4);
}

struct Chunk {
    std::string id;
    std::size_t offset; // of the chunk's data
    std::uint32_t size;
};

// The chunks after "WAVE", walked by their sizes; every size must fit the file.
std::vector<Chunk> chunksOf(const std::vector<std::uint8_t>& file) {
    std::vector<Chunk> chunks;
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        const Chunk c{tag(file, at), at + 8, le32(file, at + 4)};
        EXPECT_LE(c.offset + c.size, file.size()) << c.id;
        chunks.push_back(c);
        at = c.offset + c.size + (c.size & 1);
    }
    EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
    return chunks;
}

TEST(WavEncoding, HeaderDescribesTheDataForEveryFormat) {
    struct Case {
        SampleFormat format;
        int channels;
        std::size_t frames;
        std::uint16_t formatTag;
        std::uint16_t bits;
        bool fact;
    };
    const Case cases[] = {
        {SampleFormat::Pcm16, 2, 5, 1, 16, false},
        {SampleFormat::Pcm24, 1, 3, 1, 24, false}, // 9 data bytes: padded to an even chunk
        {SampleFormat::Float32, 2, 4, 3, 32, true},
        {SampleFormat::Float32, 2, 0, 3, 32, true},
        {SampleFormat::Float64, 2, 3, 3, 64, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sampleFormatName(c.format)) + ", " + std::to_string(c.frames) + " frames");
        const std::vector<double> samples(c.frames * std::size_t(c.channels), 0.25);
        std::vector<std::uint8_t> file;
        std::string error;
        ASSERT_TRUE(encodeWav(samples, c.channels, 44100, c.format, file, error)) << error;
        ASSERT_GE(file.size(), 44u);
        EXPECT_EQ(tag(file, 0), "RIFF");
        EXPECT_EQ(le32(file, 4), file.size() - 8);
        EXPECT_EQ(tag(file, 8), "WAVE");

        const std::vector<Chunk> chunks = chunksOf(file);
        std::vector<std::string> ids;
        for (const Chunk& ch : chunks)
            ids.push_back(ch.id);
        EXPECT_EQ(ids, c.fact ? (std::vector<std::string>{"fmt ", "fact", "data"})
                              : (std::vector<std::string>{"fmt ", "data"}));
        const Chunk& fmt = chunks.front();
        ASSERT_EQ(fmt.size, 16u);
        const std::uint16_t blockAlign = static_cast<std::uint16_t>(c.channels * c.bits / 8);
        EXPECT_EQ(le16(file, fmt.offset), c.formatTag);
        EXPECT_EQ(le16(file, fmt.offset + 2), c.channels);
        EXPECT_EQ(le32(file, fmt.offset + 4), 44100u);
        EXPECT_EQ(le32(file, fmt.offset + 8), 44100u * blockAlign);
        EXPECT_EQ(le16(file, fmt.offset + 12), blockAlign);
        EXPECT_EQ(le16(file, fmt.offset + 14), c.bits);
        if (c.fact) {
            EXPECT_EQ(le32(file, chunks[1].offset), c.frames);
        }
        EXPECT_EQ(chunks.back().size, c.frames * blockAlign);
    }
}

// The conversions libsndfile makes (measured with 1.2.0): the sample scaled by
// 2^31 and rounded, then its top bits, so the step is a floor; full scale clips.
TEST(WavEncoding, PcmSamplesRoundAndClipAsLibsndfileDoes) {
    struct Case {
        float x;
        int pcm16;
        int pcm24;
    };
    const Case cases[] = {
        {0.0f, 0, 0},
        {1.0f, 32767, 8388607},
        {-1.0f, -32768, -8388608},
        {1.5f, 32767, 8388607},
        {-1.5f, -32768, -8388608},
        {0.5f, 16384, 4194304},
        {0.3f, 9830, 2516582},
        {-0.3f, -9831, -2516583},
        {1e-6f, 0, 8},
        {-1e-6f, -1, -9},
        {0.99999f, 32767, 8388524},
        {-1.52587890625e-05f, -1, -128}, // -0.5 of a 16-bit step
        {2.288818359375e-05f, 0, 192},   // 0.75 of a 16-bit step
    };
    std::vector<double> samples;
    for (const Case& c : cases)
        samples.push_back(c.x);
    for (SampleFormat format : {SampleFormat::Pcm16, SampleFormat::Pcm24}) {
        std::vector<std::uint8_t> file;
        std::string error;
        ASSERT_TRUE(encodeWav(samples, 1, 48000, format, file, error)) << error;
        const std::size_t data = chunksOf(file).back().offset;
        const int width = format == SampleFormat::Pcm16 ? 2 : 3;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            int v = 0;
            for (int k = 0; k < width; ++k)
                v |= file[data + i * std::size_t(width) + std::size_t(k)] << (8 * k);
            if (v & (1 << (8 * width - 1))) v -= 1 << (8 * width);
            EXPECT_EQ(v, width == 2 ? cases[i].pcm16 : cases[i].pcm24) << cases[i].x << " as " << width * 8 << " bit";
        }
    }
}

std::uint64_t le64(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint64_t(le32(b, at)) | std::uint64_t(le32(b, at + 4)) << 32;
}

// float64 keeps every bit of the render; float32 keeps the sample rounded to float.
TEST(WavEncoding, FloatFormatsStoreTheSampleBitForBit) {
    const std::vector<double> samples = {0.0, -0.0, 1.0, -1.5, 1e-30, 3.4e38, 0.1, 0.123456789012345678, -2.0, 1e-300};
    std::vector<std::uint8_t> file;
    std::string error;
    ASSERT_TRUE(encodeWav(samples, 2, 96000, SampleFormat::Float64, file, error)) << error;
    std::size_t data = chunksOf(file).back().offset;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::uint64_t expected;
        std::memcpy(&expected, &samples[i], sizeof expected);
        EXPECT_EQ(le64(file, data + 8 * i), expected) << samples[i];
    }

    ASSERT_TRUE(encodeWav(samples, 2, 96000, SampleFormat::Float32, file, error)) << error;
    data = chunksOf(file).back().offset;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto rounded = static_cast<float>(samples[i]);
        std::uint32_t expected;
        std::memcpy(&expected, &rounded, sizeof expected);
        EXPECT_EQ(le32(file, data + 4 * i), expected) << samples[i];
    }
}

} // namespace
} // namespace zorvane::render

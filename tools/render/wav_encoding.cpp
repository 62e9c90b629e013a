#include "tools/render/wav_encoding.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zorvane::render {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatIeeeFloat = 3;

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

// The sample at full 32-bit scale, clipped, as libsndfile computes it before
// keeping the top 16 or 24 bits.
std::int32_t fullScale(float x) {
    const float scaled = x * 2147483648.0f;
    if (scaled >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (scaled <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    if (std::isnan(scaled)) return 0;
    return static_cast<std::int32_t>(std::lrint(scaled));
}

int bytesPerSample(SampleFormat format) {
    switch (format) {
    case SampleFormat::Pcm16: return 2;
    case SampleFormat::Pcm24: return 3;
    case SampleFormat::Float32: return 4;
    case SampleFormat::Float64: return 8;
    }
    return 8;
}

} // namespace

bool encodeWav(std::span<const double> interleaved, int channels, int sampleRate, SampleFormat format,
               std::vector<std::uint8_t>& file, std::string& error) {
    const bool isFloat = format == SampleFormat::Float32 || format == SampleFormat::Float64;
    const auto width = static_cast<std::uint32_t>(bytesPerSample(format));
    const std::uint64_t frames = channels > 0 ? interleaved.size() / static_cast<std::size_t>(channels) : 0;
    const std::uint64_t dataBytes = frames * static_cast<std::uint64_t>(channels) * width;
    // RIFF header 12, "fmt " 8 + 16, "fact" 8 + 4 (float only), "data" 8.
    const std::uint32_t headerBytes = isFloat ? 56 : 44;
    if (dataBytes + headerBytes - 8 > std::numeric_limits<std::uint32_t>::max()) {
        error = "the audio is too long for a WAV file (4 GiB).";
        return false;
    }

    std::vector<std::uint8_t> out;
    out.reserve(headerBytes + static_cast<std::size_t>(dataBytes) + 1);
    putTag(out, "RIFF");
    put32(out, static_cast<std::uint32_t>(headerBytes - 8 + dataBytes + (dataBytes & 1)));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, isFloat ? kFormatIeeeFloat : kFormatPcm);
    put16(out, static_cast<std::uint16_t>(channels));
    put32(out, static_cast<std::uint32_t>(sampleRate));
    put32(out, static_cast<std::uint32_t>(sampleRate) * static_cast<std::uint32_t>(channels) * width);
    put16(out, static_cast<std::uint16_t>(static_cast<std::uint32_t>(channels) * width));
    put16(out, static_cast<std::uint16_t>(width * 8));
    if (isFloat) {
        putTag(out, "fact");
        put32(out, 4);
        put32(out, static_cast<std::uint32_t>(frames));
    }
    putTag(out, "data");
    put32(out, static_cast<std::uint32_t>(dataBytes));

    const std::size_t samples = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < samples; ++i) {
        const auto x = static_cast<float>(interleaved[i]);
        switch (format) {
        case SampleFormat::Pcm16: put16(out, static_cast<std::uint16_t>(fullScale(x) >> 16)); break;
        case SampleFormat::Pcm24: {
            const auto v = static_cast<std::uint32_t>(fullScale(x) >> 8);
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
            out.push_back(static_cast<std::uint8_t>(v >> 16));
            break;
        }
        case SampleFormat::Float32: {
            std::uint32_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            put32(out, bits);
            break;
        }
        case SampleFormat::Float64: {
            std::uint64_t bits;
            std::memcpy(&bits, &interleaved[i], sizeof bits);
            put64(out, bits);
            break;
        }
        }
    }
    if (dataBytes & 1) out.push_back(0); // chunks are padded to an even size
    file = std::move(out);
    return true;
}

} // namespace zorvane::render

#pragma once

#include "tools/render/render_options.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zorvane::render {

// A complete WAV file in memory: RIFF/WAVE, a "fmt " chunk (integer PCM for
// pcm16 and pcm24, IEEE float for float32 and float64), a "fact" chunk for the
// float formats, then "data", all little-endian. float64 keeps every sample
// as it is; the other formats start from the sample rounded to float, as a
// 32-bit render gives it. PCM samples are clipped at full scale and converted
// exactly as libsndfile converts them (scaled by 2^31 in single precision,
// rounded to the nearest integer, low bits dropped), so the two WAV writers
// give the same samples. False with a one-line reason when the audio is too
// long for a RIFF file (4 GiB).
bool encodeWav(std::span<const double> interleaved, int channels, int sampleRate, SampleFormat format,
               std::vector<std::uint8_t>& file, std::string& error);

} // namespace zorvane::render

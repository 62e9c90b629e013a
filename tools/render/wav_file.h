#pragma once

#include "tools/render/render_options.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::render {

// Writes interleaved stereo frames as a WAV file at `path` (UTF-8). The data
// goes to a new temporary file beside `path` that is renamed onto it only when
// complete, so a failure never leaves a partial (or damaged old) file at
// `path`. PCM formats clip at full scale; float32 stores each sample rounded
// to float, float64 stores it unchanged. False with a one-line reason in
// `error`. libsndfile writes the file on Linux (wav_file_sndfile.cpp), our own
// encoder where there is none (wav_file_riff.cpp); CMake picks one.
bool writeWavFile(const std::string& path, const std::vector<double>& interleaved, int channels, int sampleRate,
                  SampleFormat format, std::string& error);

} // namespace zorvane::render

#pragma once

#include "sequencer/pattern.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvane::render {

// Float64 also runs the plug-in in 64-bit samples: the file holds its output bit for bit.
enum class SampleFormat { Pcm16, Pcm24, Float32, Float64 };

// Everything the command line can ask for.
struct RenderOptions {
    std::string midiFile; // empty: the built-in acid line, or with a pattern no notes at all
    // --pattern: pattern 1 of the step sequencer, which then plays (a MIDI file's
    // notes transpose it).
    std::optional<Pattern> pattern;
    std::string outputFile; // empty: derived from the MIDI file, or "zorvane-demo.wav" ("zorvane-pattern.wav")
    std::string preset;     // factory number, exact factory name, or a .zorvpreset path
    std::vector<std::pair<std::string, std::string>> settings; // --set NAME=TEXT, in order
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> lengthSeconds; // the music; the demo defaults to eight bars
    double tailSeconds = 2.0;
    std::optional<double> tempo; // BPM; the demo's default is 130, a MIDI file's own map otherwise
    SampleFormat format = SampleFormat::Float32;
    std::string pluginPath; // empty: the bundle beside the tool
    bool listPresets = false;
    bool listParams = false;
    bool help = false;
    // Editor snapshot mode.
    std::string snapshotFile; // empty: render audio
    int snapshotPage = -1;    // 0..7, or -1 for the page the editor opens on
    double snapshotScale = 1.0;
};

// Parses argv[1..]; false with a one-line reason in `error` on a bad option.
bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error);
const char* renderUsage();
const char* sampleFormatName(SampleFormat format);

// The editor snapshot mode (snapshot.cpp):
// draws the editor page `snapshotPage` at `snapshotScale` with the sound the
// options select, writes `snapshotFile`, and returns the process exit code
// (printing its own one-line error on failure).
int runSnapshot(const RenderOptions& options);

} // namespace zorvane::render

#include "tools/render/render_options.h"

#include "sequencer/pattern_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zorvane::render {

namespace {

bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(value);
}

bool parseInteger(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

} // namespace

const char* renderUsage() {
    return "Usage: zorvane-render [MIDI_FILE] [options]\n"
           "Renders a Standard MIDI File (or, without one, a built-in acid line) through the\n"
           "Zorvane VST 3 plug-in to a WAV file.\n"
           "\n"
           "  -o, --output OUT.wav    output file (default: the MIDI file's name with .wav,\n"
           "                          or zorvane-demo.wav)\n"
           "  --preset P              factory preset number (1-24) or exact name, or a\n"
           "                          .zorvpreset file\n"
           "  --set NAME=TEXT         set a parameter by name to a value as typed in a host,\n"
           "                          e.g. --set \"Cutoff=1.2 kHz\" (repeatable, after --preset)\n"
           "  --rate HZ               sample rate, 8000-384000 (default 48000)\n"
           "  --block N               block size in samples, 1-8192 (default 512)\n"
           "  --length SECONDS        length of the music; held notes end there\n"
           "                          (default: the MIDI file, or eight bars of the demo)\n"
           "  --tail SECONDS          extra time after the music (default 2)\n"
           "  --tempo BPM             tempo of the demo (default 130); with a MIDI file it\n"
           "                          replaces the file's tempo map\n"
           "  --pattern TEXT          play this pattern on the step sequencer (without a MIDI\n"
           "                          file eight bars of it; with one, its notes transpose it\n"
           "                          from C3): up to 16 steps, each a note with its octave\n"
           "                          (C2, D#2, Eb3), - (rest) or _ (tie), then ! (accent)\n"
           "                          and ~ (slide), e.g. \"C2! C2 C3~ C2 - D#2 C2! G1~\";\n"
           "                          --set \"Swing=60 %\" swings it\n"
           "  --format F              pcm16, pcm24, float32 or float64 (default float32);\n"
           "                          float64 runs the plug-in in 64-bit samples\n"
           "  --plugin PATH.vst3      the plug-in bundle (default: the one built beside this tool)\n"
           "  --list-presets          print the factory presets\n"
           "  --list-params           print the parameters with their defaults\n"
           "  --snapshot OUT.png      draw the editor to a PNG instead of rendering audio\n"
           "  --page 0..7             the editor page for --snapshot (default: the page the editor opens on)\n"
           "  --scale S               the editor scale for --snapshot (default 1)\n"
           "  -h, --help              this text\n";
}

const char* sampleFormatName(SampleFormat format) {
    switch (format) {
    case SampleFormat::Pcm16: return "pcm16";
    case SampleFormat::Pcm24: return "pcm24";
    case SampleFormat::Float32: return "float32";
    case SampleFormat::Float64: return "float64";
    }
    return "?";
}

bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "Option " + arg + " needs a value.";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto number = [&](double& out, double lo, double hi, const char* what) {
            std::string text;
            if (!value(text)) return false;
            double v = 0;
            if (!parseNumber(text, v) || v < lo || v > hi) {
                error = "Invalid " + std::string(what) + " \"" + text + "\" for " + arg + ".";
                return false;
            }
            out = v;
            return true;
        };
        std::string text;
        if (arg == "-h" || arg == "--help") {
            o.help = true;
        } else if (arg == "-o" || arg == "--output") {
            if (!value(o.outputFile)) return false;
            if (o.outputFile.empty()) {
                error = "The output file name is empty.";
                return false;
            }
        } else if (arg == "--preset") {
            if (!value(o.preset)) return false;
        } else if (arg == "--set") {
            if (!value(text)) return false;
            const auto eq = text.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "--set needs NAME=TEXT, got \"" + text + "\".";
                return false;
            }
            o.settings.emplace_back(text.substr(0, eq), text.substr(eq + 1));
        } else if (arg == "--rate") {
            if (!number(o.sampleRate, 8000.0, 384000.0, "sample rate")) return false;
        } else if (arg == "--block") {
            if (!value(text)) return false;
            long n = 0;
            if (!parseInteger(text, n) || n < 1 || n > 8192) {
                error = "Invalid block size \"" + text + "\" for --block (1 to 8192).";
                return false;
            }
            o.blockSize = static_cast<int>(n);
        } else if (arg == "--length") {
            double v = 0;
            if (!number(v, 0.0, 3600.0, "length")) return false;
            o.lengthSeconds = v;
        } else if (arg == "--tail") {
            if (!number(o.tailSeconds, 0.0, 600.0, "tail")) return false;
        } else if (arg == "--tempo") {
            double v = 0;
            if (!number(v, 20.0, 999.0, "tempo")) return false;
            o.tempo = v;
        } else if (arg == "--pattern") {
            if (!value(text)) return false;
            Pattern pattern;
            std::string message;
            if (!parsePatternText(text, pattern, message)) {
                error = "Invalid --pattern: " + message;
                return false;
            }
            o.pattern = pattern;
        } else if (arg == "--format") {
            if (!value(text)) return false;
            if (text == "pcm16")
                o.format = SampleFormat::Pcm16;
            else if (text == "pcm24")
                o.format = SampleFormat::Pcm24;
            else if (text == "float32")
                o.format = SampleFormat::Float32;
            else if (text == "float64")
                o.format = SampleFormat::Float64;
            else {
                error = "Unknown format \"" + text + "\" (pcm16, pcm24, float32 or float64).";
                return false;
            }
        } else if (arg == "--plugin") {
            if (!value(o.pluginPath)) return false;
        } else if (arg == "--list-presets") {
            o.listPresets = true;
        } else if (arg == "--list-params") {
            o.listParams = true;
        } else if (arg == "--snapshot") {
            if (!value(o.snapshotFile)) return false;
            if (o.snapshotFile.empty()) {
                error = "The snapshot file name is empty.";
                return false;
            }
        } else if (arg == "--page") {
            if (!value(text)) return false;
            long n = 0;
            if (!parseInteger(text, n) || n < 0 || n > 7) {
                error = "Invalid page \"" + text + "\" for --page (0 to 7).";
                return false;
            }
            o.snapshotPage = static_cast<int>(n);
        } else if (arg == "--scale") {
            if (!number(o.snapshotScale, 0.25, 4.0, "scale")) return false;
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "Unknown option " + arg + " (see --help).";
            return false;
        } else if (o.midiFile.empty()) {
            o.midiFile = arg;
        } else {
            error = "Only one MIDI file can be rendered; \"" + arg + "\" is one too many.";
            return false;
        }
    }
    return true;
}

} // namespace zorvane::render

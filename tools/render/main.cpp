// zorvane-render: plays a MIDI file or the built-in acid line through the
// built plug-in, loaded and driven like a DAW does, into a WAV file.
#include "host/module.h"
#include "host/plugin_instance.h"
#include "host/strings.h"
#include "tools/render/midi_file.h"
#include "tools/render/pattern_source.h"
#include "tools/render/preset_source.h"
#include "tools/render/render_options.h"
#include "tools/render/renderer.h"
#include "tools/render/timeline.h"
#include "tools/render/tool_platform.h"
#include "tools/render/wav_file.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zorvane;
using namespace zorvane::render;

namespace {

int fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "zorvane-render: %s\n", message.c_str());
    return code;
}

// The bundle built beside the tool: next to it or a folder or two above (the
// build tree keeps the tool in tools/render/), else where this build put it.
std::string defaultBundlePath() {
    std::error_code ec;
    const fs::path exe = executablePath();
    if (!exe.empty()) {
        fs::path dir = exe.parent_path();
        for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
            if (fs::is_directory(dir / "Zorvane.vst3", ec)) return host::utf8FromPath(dir / "Zorvane.vst3");
        }
    }
    return ZORVANE_DEFAULT_BUNDLE;
}

std::string defaultOutputPath(const RenderOptions& o) {
    if (o.midiFile.empty()) return o.pattern ? "zorvane-pattern.wav" : "zorvane-demo.wav";
    return host::utf8FromPath(host::pathFromUtf8(o.midiFile).filename().replace_extension(".wav"));
}

std::string decibels(double x) {
    char buf[32];
    if (x <= 0.0)
        std::snprintf(buf, sizeof buf, "-inf dBFS");
    else
        std::snprintf(buf, sizeof buf, "%.1f dBFS", 20.0 * std::log10(x));
    return buf;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = utf8Arguments(argc, argv);
    std::vector<const char*> utf8Argv;
    for (const std::string& a : arguments)
        utf8Argv.push_back(a.c_str());
    RenderOptions options;
    std::string error;
    if (!parseRenderOptions(static_cast<int>(utf8Argv.size()), utf8Argv.data(), options, error)) return fail(error, 2);
    if (options.help) {
        std::fputs(renderUsage(), stdout);
        return 0;
    }
    if (options.pluginPath.empty()) options.pluginPath = defaultBundlePath();

    if (!options.snapshotFile.empty()) return runSnapshot(options);

    if (options.listPresets) {
        const auto names = factoryPresetNames();
        for (const std::string& name : names)
            std::printf("%s\n", name.c_str());
        return 0;
    }

    auto module = host::PluginModule::load(options.pluginPath, error);
    if (!module) return fail(error);
    auto instance = host::PluginInstance::create(module, error);
    if (!instance) return fail(error);

    if (options.listParams) {
        for (const host::Parameter& p : instance->parameters()) {
            const std::string text = instance->valueText(p.id, p.defaultNormalized).value_or("?");
            std::printf("%3u  %-26s %s\n", static_cast<unsigned>(p.id), p.title.c_str(), text.c_str());
        }
        return 0;
    }

    // The sound: the preset's edits, then each --set in order.
    RenderSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    settings.tailSeconds = options.tailSeconds;
    settings.doublePrecision = options.format == SampleFormat::Float64;
    std::string soundName = "default sound";
    if (!options.preset.empty()) {
        PresetEdits edits;
        if (!resolvePreset(options.preset, edits, error)) return fail(error);
        settings.initialValues = edits.values;
        soundName = edits.name;
    }
    if (options.pattern) {
        if (!installPattern(*instance, *options.pattern, error)) return fail(error);
        // The transport stops with the music, and the sequencer's last note with it.
        settings.stopAtEnd = true;
    }
    const auto parameters = instance->parameters();
    for (const auto& [name, text] : options.settings) {
        const host::Parameter* found = nullptr;
        for (const host::Parameter& p : parameters)
            if (p.title == name) found = &p;
        if (!found) return fail("Unknown parameter \"" + name + "\" (zorvane-render --list-params shows them).");
        auto value = instance->parseValue(found->id, text);
        if (!value) return fail("\"" + text + "\" is not a valid value for " + name + ".");
        settings.initialValues.emplace_back(found->id, *value);
    }

    // The music.
    Timeline timeline;
    if (options.midiFile.empty()) {
        const double bpm = options.tempo.value_or(130.0);
        const double seconds = options.lengthSeconds.value_or(defaultDemoSeconds(bpm));
        timeline = options.pattern ? silentTimeline(bpm, seconds) : acidLineTimeline(bpm, seconds);
    } else {
        MidiSequence sequence;
        if (!readMidiFile(options.midiFile, sequence, error)) return fail(error);
        timeline = timelineFromMidi(sequence, options.tempo.value_or(0.0));
        if (options.lengthSeconds) timeline.cutAt(*options.lengthSeconds);
    }

    const std::string output = options.outputFile.empty() ? defaultOutputPath(options) : options.outputFile;
    const double audioSeconds = timeline.endSeconds + options.tailSeconds;
    const bool showProgress = stderrIsTerminal() && audioSeconds > 5.0;
    ProgressCallback progress;
    if (showProgress)
        progress = [](double done) { std::fprintf(stderr, "\rRendering %3d%%", static_cast<int>(done * 100.0)); };

    RenderResult result;
    const bool rendered = renderTimeline(*instance, timeline, settings, result, error, progress);
    if (showProgress) std::fprintf(stderr, "\r%-16s\r", "");
    if (!rendered) return fail(error);
    if (!writeWavFile(output, result.interleaved, 2, static_cast<int>(std::lround(options.sampleRate)), options.format,
                      error))
        return fail(error);

    std::printf("Wrote %s: %.2f s, %.0f Hz, %s, %s\n", output.c_str(),
                static_cast<double>(result.frames) / options.sampleRate, options.sampleRate,
                sampleFormatName(options.format), soundName.c_str());
    std::printf("Peak %.6f (%s), RMS %.6f (%s)\n", result.peak, decibels(result.peak).c_str(), result.rms,
                decibels(result.rms).c_str());
    std::printf("Real-time factor %.1fx\n", result.wallSeconds > 0.0 ? audioSeconds / result.wallSeconds : 0.0);
    if (!result.finite) std::fprintf(stderr, "zorvane-render: warning: the output contains non-finite samples.\n");
    if (result.droppedEvents > 0)
        std::fprintf(stderr, "zorvane-render: warning: %ld events dropped (too many in one block).\n",
                     result.droppedEvents);
    return 0;
}

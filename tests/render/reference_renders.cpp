#include "reference_renders.h"

#include "render_tool_run.h"

#include "params/param_specs.h"
#include "support/sounds.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zorvane::test {

namespace fs = std::filesystem;

namespace {

constexpr int kFactoryPresets = 24;

struct Samples {
    SF_INFO info{};
    std::vector<double> values; // interleaved
};

bool readSamples(const fs::path& path, Samples& s, std::string& error) {
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &s.info);
    if (!file) {
        error = "cannot read " + path.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    s.values.resize(static_cast<std::size_t>(s.info.frames * s.info.channels));
    const sf_count_t read = sf_readf_double(file, s.values.data(), s.info.frames);
    sf_close(file);
    if (read != s.info.frames) error = "cannot read all of " + path.string();
    return read == s.info.frames;
}

} // namespace

std::vector<ReferenceSound> referenceSounds(const fs::path& work) {
    std::vector<ReferenceSound> sounds;
    sounds.push_back({"default", {}});
    for (int n = 1; n <= kFactoryPresets; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "preset-%02d", n);
        sounds.push_back({name, {"--preset", std::to_string(n)}});
    }
    sounds.push_back({"every-stage", {"--preset", (work / "every-stage.zorvpreset").string()}});
    return sounds;
}

bool renderReference(const fs::path& tool, const ReferenceSound& sound, const fs::path& wav, std::string& error) {
    const fs::path everyStage = wav.parent_path() / "every-stage.zorvpreset";
    if (!fs::exists(everyStage) && !writeEveryStagePreset(everyStage, error)) return false;
    std::vector<std::string> argv = {tool.string()};
    argv.insert(argv.end(), sound.setup.begin(), sound.setup.end());
    argv.insert(argv.end(),
                {"--length", "2", "--tail", "0", "--rate", "48000", "--format", "float64", "-o", wav.string()});
    return runDiscardingOutput(argv, error);
}

bool writeReference(const fs::path& wav, const fs::path& flac, std::string& error) {
    Samples render;
    if (!readSamples(wav, render, error)) return false;
    constexpr double kFullScale = 8388607.0; // the largest 24-bit sample
    std::vector<int> scaled(render.values.size());
    for (std::size_t i = 0; i < render.values.size(); ++i) {
        const double steps = std::round(render.values[i] / kReferenceStep);
        if (!(std::fabs(steps) <= kFullScale)) {
            error = wav.string() + " reaches full scale (" + std::to_string(render.values[i]) +
                    "), which 24-bit references cannot hold";
            return false;
        }
        // libsndfile takes the upper 24 bits of each int for 24-bit FLAC.
        scaled[i] = static_cast<int>(steps) * 256;
    }
    SF_INFO info{};
    info.samplerate = render.info.samplerate;
    info.channels = render.info.channels;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(flac.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = "cannot write " + flac.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    double level = 1.0; // the smallest files; reading them costs no more
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    const sf_count_t written = sf_writef_int(file, scaled.data(), render.info.frames);
    sf_close(file);
    if (written != render.info.frames) {
        error = "cannot write all of " + flac.string();
        return false;
    }
    // What the comparison will read must be the render within half a step.
    Samples back;
    if (!readSamples(flac, back, error)) return false;
    if (back.values.size() != render.values.size()) {
        error = flac.string() + " does not read back as written";
        return false;
    }
    for (std::size_t i = 0; i < render.values.size(); ++i)
        if (!(std::fabs(back.values[i] - render.values[i]) <= kReferenceStep * 0.5)) {
            error = flac.string() + " does not read back as written";
            return false;
        }
    return true;
}

} // namespace zorvane::test

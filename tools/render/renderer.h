#pragma once

#include "host/plugin_instance.h"
#include "tools/render/timeline.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zorvane::render {

struct RenderSettings {
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool doublePrecision = false; // process in 64-bit samples instead of 32-bit
    double tailSeconds = 2.0;
    // The host's transport stops where the music ends (the tail then runs with the
    // transport stopped); otherwise it reports playing to the last sample.
    bool stopAtEnd = false;
    // Parameter values in place before the first note (preset, then --set).
    std::vector<std::pair<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue>> initialValues;
};

struct RenderResult {
    std::vector<double> interleaved; // stereo frames, as the plug-in wrote them
    std::int64_t frames = 0;
    double peak = 0.0; // largest magnitude, both channels
    double rms = 0.0;  // over both channels
    double wallSeconds = 0.0;
    long droppedEvents = 0; // more events in one block than the list holds
    bool finite = true;
};

// Called now and then with the fraction done (0..1).
using ProgressCallback = std::function<void(double)>;

// Drives the instance as a DAW plays a track: the initial values go to the
// controller and, before playback starts, to the processor; then block by block
// the notes become events at their sample offsets, controllers and pitch bend
// go through the controller's IMidiMapping to parameter changes, and the
// process context carries tempo, musical position and the playing flag.
// The instance must not be processing yet. False with `error` on a refusal.
bool renderTimeline(host::PluginInstance& instance, const Timeline& timeline, const RenderSettings& settings,
                    RenderResult& result, std::string& error, const ProgressCallback& progress = {});

} // namespace zorvane::render

#include "tools/render/renderer.h"

#include "host/event_list.h"
#include "host/parameter_changes.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zorvane::render {

using namespace Steinberg;

namespace {

constexpr int kMaxQueues = 128;

bool ok(tresult r) { return r == kResultOk || r == kResultTrue; }

} // namespace

bool renderTimeline(host::PluginInstance& instance, const Timeline& timeline, const RenderSettings& settings,
                    RenderResult& result, std::string& error, const ProgressCallback& progress) {
    const auto started = std::chrono::steady_clock::now();
    const double rate = settings.sampleRate;
    const int32 block = std::max(settings.blockSize, 1);
    const auto totalFrames = static_cast<std::int64_t>(std::ceil((timeline.endSeconds + settings.tailSeconds) * rate));
    if (totalFrames <= 0) {
        error = "Nothing to render: the length and the tail are both zero.";
        return false;
    }

    if (!ok(instance.setupProcessing(rate, block, settings.doublePrecision ? Vst::kSample64 : Vst::kSample32))) {
        error = "The plug-in refused the sample rate " + std::to_string(rate) + " Hz.";
        return false;
    }

    // The sound is set before playback, as a DAW restores a project: the
    // controller learns the values, a parameters-only call hands them to the
    // processor, and re-activating starts the engine from them instead of
    // gliding there from the defaults.
    host::ParameterChanges changes(kMaxQueues, std::max<int>(block, 16));
    for (const auto& [id, value] : settings.initialValues) {
        instance.controller()->setParamNormalized(id, value);
        if (!changes.add(id, 0, value)) {
            error = "Too many parameters to set at once.";
            return false;
        }
    }
    if (!ok(instance.setActive(true)) || !(ok(instance.setProcessing(true)) || instance.isProcessing())) {
        error = "The plug-in refused to start processing.";
        return false;
    }
    instance.process(0, &changes, nullptr, nullptr);
    instance.stop();
    if (!ok(instance.setActive(true)) || !(ok(instance.setProcessing(true)) || instance.isProcessing())) {
        error = "The plug-in refused to restart processing.";
        return false;
    }

    host::EventList events(std::max<int>(4 * block, 1024));
    Vst::IMidiMapping* mapping = instance.midiMapping();
    host::ProcessBlock& out = *instance.block();
    result = RenderResult{};
    result.frames = totalFrames;
    result.interleaved.assign(static_cast<size_t>(totalFrames) * 2, 0.0);

    double sumSquares = 0.0;
    size_t next = 0; // next timeline event
    auto framePosition = [&](double seconds) {
        return std::max<std::int64_t>(0, static_cast<std::int64_t>(std::llround(seconds * rate)));
    };
    std::int64_t lastReport = 0;
    for (std::int64_t start = 0; start < totalFrames; start += block) {
        const auto n = static_cast<int32>(std::min<std::int64_t>(block, totalFrames - start));
        changes.clear();
        events.clear();
        while (next < timeline.events.size() && framePosition(timeline.events[next].seconds) < start + n) {
            const TimedEvent& e = timeline.events[next++];
            const auto offset = static_cast<int32>(framePosition(e.seconds) - start);
            bool added = true;
            switch (e.type) {
            case MidiEvent::Type::NoteOn:
                added = events.addNoteOn(offset, static_cast<int16>(e.data1), static_cast<float>(e.data2) / 127.0f, -1,
                                         static_cast<int16>(e.channel));
                break;
            case MidiEvent::Type::NoteOff:
                added = events.addNoteOff(offset, static_cast<int16>(e.data1), static_cast<float>(e.data2) / 127.0f, -1,
                                          static_cast<int16>(e.channel));
                break;
            case MidiEvent::Type::ControlChange:
            case MidiEvent::Type::PitchBend: {
                const bool bend = e.type == MidiEvent::Type::PitchBend;
                Vst::ParamID id = 0;
                const auto controller = static_cast<Vst::CtrlNumber>(bend ? Vst::kPitchBend : e.data1);
                if (!mapping || mapping->getMidiControllerAssignment(0, static_cast<int16>(e.channel), controller,
                                                                     id) != kResultTrue)
                    break; // not mapped: a DAW drops it too
                const double value = bend ? e.data2 / 16383.0 : e.data2 / 127.0;
                instance.controller()->setParamNormalized(id, value);
                added = changes.add(id, offset, value);
                break;
            }
            }
            if (!added) ++result.droppedEvents;
        }

        const double seconds = static_cast<double>(start) / rate;
        host::Transport transport;
        transport.sampleRate = rate;
        transport.tempo = timeline.tempoAt(seconds);
        transport.projectTimeMusic = timeline.quartersAt(seconds);
        transport.projectTimeSamples = start;
        transport.playing = !settings.stopAtEnd || seconds < timeline.endSeconds;
        Vst::ProcessContext context;
        host::fillProcessContext(transport, context);

        if (!ok(instance.process(n, &changes, &events, &context))) {
            error = "The plug-in failed to process a block.";
            return false;
        }
        double* dst = result.interleaved.data() + static_cast<size_t>(start) * 2;
        for (int32 i = 0; i < n; ++i) {
            for (int32 ch = 0; ch < 2; ++ch) {
                const double v = out.sample(ch, i);
                dst[2 * i + ch] = v;
                if (!std::isfinite(v)) {
                    result.finite = false;
                    continue;
                }
                result.peak = std::max(result.peak, std::fabs(v));
                sumSquares += v * v;
            }
        }
        if (progress && start - lastReport >= static_cast<std::int64_t>(rate / 4)) {
            lastReport = start;
            progress(static_cast<double>(start) / static_cast<double>(totalFrames));
        }
    }
    instance.stop();
    if (progress) progress(1.0);
    result.rms = std::sqrt(sumSquares / (2.0 * static_cast<double>(totalFrames)));
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}

} // namespace zorvane::render

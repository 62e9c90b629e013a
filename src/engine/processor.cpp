#include "engine/processor.h"

#include "engine/plugin_ids.h"
#include "engine/processor_state.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <new>

namespace zorvane {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// One per parameter queue of a block, on the stack. Set when its queue is taken;
// the unused ones of the 85 are never filled in, which a one-sample block would
// otherwise pay for at every sample.
struct QueueCursor {
    IParamValueQueue* queue;
    int32 index;
    int32 count;
    int32 offset;
    ParamValue value;

    void readPending() {
        if (queue->getPoint(index, offset, value) != kResultOk) index = count;
    }
};

} // namespace

Processor::Processor() {
    setControllerClass(kControllerUID);
    processContextRequirements.flags = IProcessContextRequirements::kNeedProjectTimeMusic |
                                       IProcessContextRequirements::kNeedTempo |
                                       IProcessContextRequirements::kNeedTransportState;
    const ParamValues& defaults = normalizedDefaults();
    for (std::size_t i = 0; i < kParamCount; ++i)
        currentValues[i].store(defaults[i]);
}

FUnknown* Processor::createInstance(void* /*context*/) {
    auto* p = new (std::nothrow) Processor;
    return p ? static_cast<IAudioProcessor*>(p) : nullptr;
}

tresult PLUGIN_API Processor::initialize(FUnknown* context) {
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk) return result;
    addEventInput(STR16("MIDI In"), 1);
    addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
    return kResultOk;
}

tresult PLUGIN_API Processor::setBusArrangements(SpeakerArrangement* /*inputs*/, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts) {
    if (numIns == 0 && numOuts == 1 && outputs && outputs[0] == SpeakerArr::kStereo) return kResultTrue;
    return kResultFalse;
}

tresult PLUGIN_API Processor::canProcessSampleSize(int32 symbolicSampleSize) {
    return (symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64) ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API Processor::getTailSamples() { return static_cast<uint32>(engine.sampleRate() * 600.0); }

tresult PLUGIN_API Processor::setupProcessing(ProcessSetup& setup) {
    const double rate = setup.sampleRate;
    if (!std::isfinite(rate) || rate < 8000.0 || rate > 384000.0) return kInvalidArgument;
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
    applyCurrentValues();
    // Without its buffers the engine stays silent; the host learns why.
    if (!engine.prepare(rate)) return kOutOfMemory;
    sequencer.prepare(rate);
    return AudioEffect::setupProcessing(setup);
}

tresult PLUGIN_API Processor::setActive(TBool state) {
    if (state) {
        applyCurrentValues();
        engine.reset();
    }
    return kResultOk;
}

tresult PLUGIN_API Processor::setProcessing(TBool state) {
    if (!state) {
        engine.setParameter(index(ParamId::AllNotesOff), 0.0);
        engine.reset();
        sequencer.reset();
        wasPlaying = false;
    }
    return AudioEffect::setProcessing(state);
}

void Processor::applyCurrentValues() {
    for (std::uint32_t id = 0; id < kParamCount; ++id)
        engine.setParameter(id, currentValues[id].load());
}

inline void Processor::readTransport(const ProcessContext* context) {
    if (!context) {
        engine.clearMusicalPosition();
        return;
    }
    const uint32 state = context->state;
    if (state & ProcessContext::kTempoValid) engine.setTempo(context->tempo);
    const bool playing = (state & ProcessContext::kPlaying) != 0;
    // Only a playing host's position anchors the beat clock.
    if ((state & ProcessContext::kProjectTimeMusicValid) && playing)
        engine.setMusicalPosition(context->projectTimeMusic);
    else
        engine.clearMusicalPosition();
    // The host stopped: end every note once, at the first stopped block.
    if (wasPlaying && !playing) engine.setParameter(index(ParamId::AllNotesOff), 0.0);
    wasPlaying = playing;
}

tresult PLUGIN_API Processor::process(ProcessData& data) {
    // A plain load first: the exchange is a locked instruction, whose fence
    // would hold up every block, one-sample ones most of all.
    if (statePending.load(std::memory_order_relaxed) && statePending.exchange(false)) applyCurrentValues();

    readTransport(data.processContext);
    sequencer.beginBlock(data);

    QueueCursor cursors[kParamCount];
    int32 cursorCount = 0;
    if (IParameterChanges* changes = data.inputParameterChanges) {
        const int32 queues = changes->getParameterCount();
        for (int32 i = 0; i < queues && cursorCount < static_cast<int32>(kParamCount); ++i) {
            IParamValueQueue* queue = changes->getParameterData(i);
            if (!queue || queue->getParameterId() >= kParamCount || queue->getPointCount() < 1) continue;
            QueueCursor& c = cursors[cursorCount++];
            c.queue = queue;
            c.index = 0;
            c.count = queue->getPointCount();
            c.readPending();
        }
    }

    IEventList* events = data.inputEvents;
    const int32 eventCount = events ? events->getEventCount() : 0;
    int32 eventIndex = 0;
    Event event{};
    bool eventPending = eventCount >= 1 && events->getEvent(0, event) == kResultOk;

    const bool outputUsable = data.numOutputs > 0 && data.outputs && data.outputs[0].numChannels >= 2;
    if (outputUsable) data.outputs[0].silenceFlags = 0;
    // The channels written, if any: 32-bit ones in a 32-bit block, 64-bit ones otherwise.
    float* left32 = nullptr;
    float* right32 = nullptr;
    double* left64 = nullptr;
    double* right64 = nullptr;
    if (outputUsable) {
        const AudioBusBuffers& out = data.outputs[0];
        if (data.symbolicSampleSize == kSample32) {
            if (out.channelBuffers32 && out.channelBuffers32[0] && out.channelBuffers32[1]) {
                left32 = out.channelBuffers32[0];
                right32 = out.channelBuffers32[1];
            }
        } else if (out.channelBuffers64 && out.channelBuffers64[0] && out.channelBuffers64[1]) {
            left64 = out.channelBuffers64[0];
            right64 = out.channelBuffers64[1];
        }
    }
    // Where 32-bit channels, or none, take the engine's frames first.
    constexpr int32 kScratchFrames = 256;
    double scratchLeft[kScratchFrames];
    double scratchRight[kScratchFrames];
    // Every bit of the written samples but the signs: zero only for silence.
    std::uint64_t soundLeft = 0;
    std::uint64_t soundRight = 0;

    const int32 numSamples = data.numSamples;
    const bool deliverOnly = numSamples <= 0;
    int32 sequencerDue = sequencer.nextDue();
    const int32 frames = numSamples > 1 ? numSamples : 1;
    for (int32 j = 0; j < frames;) {
        // Everything due at this sample: parameter points first, then events;
        // the next one due marks where the frames rendered now end.
        int32 next = frames;
        for (int32 c = 0; c < cursorCount; ++c) {
            QueueCursor& cur = cursors[c];
            while (cur.index < cur.count && (cur.offset <= j || deliverOnly)) {
                const ParamID id = cur.queue->getParameterId();
                if (id < kParamCount) {
                    const double v = sanitizeNormalized(cur.value);
                    currentValues[id].store(v);
                    engine.setParameter(id, v);
                }
                if (++cur.index < cur.count) cur.readPending();
            }
            if (cur.index < cur.count && cur.offset < next) next = cur.offset;
        }

        // The host's notes, then the sequencer's: while it plays, the host's keys
        // only transpose it.
        while (eventPending && (event.sampleOffset <= j || deliverOnly)) {
            if (event.type == Event::kNoteOnEvent) {
                const NoteOnEvent& on = event.noteOn;
                if (on.pitch >= 0 && on.pitch <= 127 && sequencer.keyOn(on.pitch, on.noteId))
                    engine.noteOn(on.pitch, on.velocity, on.noteId);
            } else if (event.type == Event::kNoteOffEvent) {
                const NoteOffEvent& off = event.noteOff;
                if (off.pitch >= 0 && off.pitch <= 127 && sequencer.keyOff(off.pitch, off.noteId))
                    engine.noteOff(off.pitch, off.noteId);
            }
            ++eventIndex;
            eventPending = eventIndex < eventCount && events->getEvent(eventIndex, event) == kResultOk;
        }
        if (j >= sequencerDue) {
            for (SequencerEvent note; sequencer.nextEvent(j, note);) {
                if (note.on)
                    engine.noteOn(note.pitch, note.velocity, note.noteId);
                else
                    engine.noteOff(note.pitch, note.noteId);
            }
            sequencerDue = sequencer.nextDue();
        }
        if (eventPending && event.sampleOffset < next) next = event.sampleOffset;
        if (sequencerDue > j && sequencerDue < next) next = sequencerDue;

        if (deliverOnly) break;

        // Rendered in pieces of the scratch buffer's size; 64-bit channels take
        // the frames directly.
        while (j < next) {
            const int32 count = next - j < kScratchFrames ? next - j : kScratchFrames;
            double* left = left64 ? left64 + j : scratchLeft;
            double* right = left64 ? right64 + j : scratchRight;
            engine.render(left, right, static_cast<std::size_t>(count));
            for (int32 k = 0; k < count; ++k) {
                if (left32) {
                    const float l = static_cast<float>(left[k]);
                    const float r = static_cast<float>(right[k]);
                    left32[j + k] = l;
                    right32[j + k] = r;
                    soundLeft |= std::bit_cast<std::uint32_t>(l) << 1;
                    soundRight |= std::bit_cast<std::uint32_t>(r) << 1;
                } else {
                    soundLeft |= std::bit_cast<std::uint64_t>(left[k]) << 1;
                    soundRight |= std::bit_cast<std::uint64_t>(right[k]) << 1;
                }
            }
            j += count;
        }
    }
    // Silent channels tell the host so, which can then skip them downstream.
    if ((left32 || left64) && !deliverOnly)
        data.outputs[0].silenceFlags = (soundLeft == 0 ? 1u : 0u) | (soundRight == 0 ? 2u : 0u);
    sequencer.endBlock(data);
    return kResultOk;
}

tresult PLUGIN_API Processor::setState(IBStream* stream) {
    ParamValues values;
    if (!readProcessorState(stream, values)) return kResultFalse;
    for (std::size_t i = 0; i < kParamCount; ++i)
        currentValues[i].store(values[i]);
    statePending.exchange(true);
    sequencer.loadState(stream);
    return kResultOk;
}

tresult PLUGIN_API Processor::getState(IBStream* stream) {
    if (!stream) return kInvalidArgument;
    ParamValues values;
    for (std::size_t i = 0; i < kParamCount; ++i)
        values[i] = currentValues[i].load();
    return writeProcessorState(stream, values) && sequencer.writeState(stream) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Processor::notify(Vst::IMessage* message) {
    const tresult taken = sequencer.notify(message);
    return taken == kResultOk ? taken : AudioEffect::notify(message);
}

} // namespace zorvane

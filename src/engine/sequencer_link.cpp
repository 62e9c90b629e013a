/*
 * Carries the sequencer's controls, pattern bank and transport from the host to the player, and
 * its state to and from a stream. Message and state calls store values and publish banks;
 * takeBlock picks both up on the audio thread, gives the player a new bank or changed controls and
 * then starts its block. reportStep sends the playing step back as an output parameter. A copy of
 * the last published bank stays here, so that a state save never has to ask the player.
 */
#include "engine/sequencer_link.h"

#include "engine/sequencer_trailer.h"
#include "params/param_specs.h"
#include "sequencer/sequencer_params.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <cstring>

namespace zorvane {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// In the order of `values`, whose index takeBlock computes as the distance from Sequencer.
constexpr std::array<SequencerParamId, 3> kControlIds{SequencerParamId::Sequencer, SequencerParamId::Pattern,
                                                      SequencerParamId::Swing};

// The numbers are copied even when their flag is clear, so a reader must look at the flag first.
// Without a context the defaults of SequencerTransport stand.
SequencerTransport transportOf(const ProcessContext* context) {
    SequencerTransport t;
    if (!context) return t;
    const uint32 state = context->state;
    t.playing = (state & ProcessContext::kPlaying) != 0;
    t.tempoValid = (state & ProcessContext::kTempoValid) != 0;
    t.tempo = context->tempo;
    t.positionValid = (state & ProcessContext::kProjectTimeMusicValid) != 0;
    t.position = context->projectTimeMusic;
    t.barValid = (state & ProcessContext::kBarPositionValid) != 0;
    t.barStart = context->barPositionMusic;
    t.signatureValid = (state & ProcessContext::kTimeSigValid) != 0;
    t.numerator = context->timeSigNumerator;
    t.denominator = context->timeSigDenominator;
    return t;
}

} // namespace

SequencerLink::SequencerLink() {
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i].store(sequencerParamSpec(kControlIds[i]).defaultNormalized);
}

void SequencerLink::takeBlock(const ProcessData& data) {
    if (const PatternBank* bank = handover.take()) player.setBank(*bank);
    // Cleared before the values are read: a state load that stores new ones from here on raises
    // the flag again, and the next block looks once more. Clearing it after the read could lose
    // that load.
    controlsMoved.store(false);

    if (IParameterChanges* changes = data.inputParameterChanges) {
        const int32 queues = changes->getParameterCount();
        for (int32 i = 0; i < queues; ++i) {
            IParamValueQueue* queue = changes->getParameterData(i);
            if (!queue) continue;
            const ParamID id = queue->getParameterId();
            // The range test and the subtraction below rely on the three ids being consecutive,
            // with Sequencer first and Swing last.
            if (id < static_cast<ParamID>(SequencerParamId::Sequencer) ||
                id > static_cast<ParamID>(SequencerParamId::Swing))
                continue;
            const int32 points = queue->getPointCount();
            if (points < 1) continue;
            int32 offset = 0;
            ParamValue value = 0.0;
            // A failed read skips the queue, so the earlier value stays in force.
            if (queue->getPoint(points - 1, offset, value) != kResultOk) continue;
            values[id - static_cast<ParamID>(SequencerParamId::Sequencer)].store(sanitizeNormalized(value));
        }
    }
    const std::array<double, 3> now{values[0].load(), values[1].load(), values[2].load()};
    // `applied` starts with a NaN, which compares unequal to everything, so the first block to get
    // here sets the controls even when they are at their defaults.
    if (now != applied) {
        applied = now;
        player.setControls(sequencerOnFromNormalized(now[0]), patternIndexFromNormalized(now[1]),
                           swingPercentFromNormalized(now[2]));
    }
    // Asked only now, so that the answer takes in the bank and controls just set.
    if (!player.idle()) player.beginBlock(transportOf(data.processContext), data.numSamples);
}

void SequencerLink::reportStep(ProcessData& data) {
    const int step = player.playingStep();
    if (!data.outputParameterChanges) return;
    int32 queueIndex = 0;
    IParamValueQueue* queue =
        data.outputParameterChanges->addParameterData(static_cast<ParamID>(SequencerParamId::PlayingStep), queueIndex);
    int32 pointIndex = 0;
    // The step counts as reported only once the host has accepted the point. With no queue or a
    // refused point, reportedStep keeps its old value and endBlock tries again in the next block
    // if the step still differs.
    if (queue && queue->addPoint(0, playingStepToNormalized(step), pointIndex) == kResultOk) reportedStep = step;
}

tresult SequencerLink::notify(IMessage* message) {
    if (!message || !message->getMessageID() || std::strcmp(message->getMessageID(), kPatternBankMessageId) != 0)
        return kResultFalse;
    IAttributeList* attributes = message->getAttributes();
    const void* data = nullptr;
    uint32 size = 0;
    if (!attributes || attributes->getBinary(kPatternBankAttribute, data, size) != kResultOk || !data)
        return kResultFalse;
    // Decoded into a local first, so that an invalid message leaves the published bank untouched.
    PatternBank bank{};
    if (!decodePatternBank({static_cast<const std::uint8_t*>(data), size}, bank)) return kResultFalse;
    // One lock spans the copy and the handover, so two publishers cannot leave `published` holding
    // one bank and the handover another.
    const std::lock_guard<std::mutex> lock(publishing);
    published = bank;
    handover.publish(published);
    return kResultOk;
}

void SequencerLink::install(const SequencerSnapshot& snapshot) {
    values[0].store(sanitizeNormalized(snapshot.settings.on));
    values[1].store(sanitizeNormalized(snapshot.settings.pattern));
    values[2].store(sanitizeNormalized(snapshot.settings.swing));
    // Raised after all three stores, so a block that read the values halfway through is followed
    // by one that reads them again.
    controlsMoved.store(true);
    const std::lock_guard<std::mutex> lock(publishing);
    published = snapshot.patterns;
    handover.publish(published);
}

TrailerResult SequencerLink::loadState(IBStream* stream) {
    SequencerSnapshot loaded;
    const TrailerResult result = readSequencerTrailer(stream, loaded);
    if (result == TrailerResult::Loaded)
        install(loaded);
    else if (result == TrailerResult::Absent)
        install(SequencerSnapshot{});
    return result;
}

bool SequencerLink::writeState(IBStream* stream) { return writeSequencerTrailer(stream, snapshot()); }

SequencerSnapshot SequencerLink::snapshot() const {
    SequencerSnapshot s;
    s.settings = {values[0].load(), values[1].load(), values[2].load()};
    // The lock covers the bank only; it is the last published one, even if the audio thread has
    // not taken it yet.
    const std::lock_guard<std::mutex> lock(publishing);
    s.patterns = published;
    return s;
}

} // namespace zorvane

#pragma once

#include "sequencer/bank_handover.h"
#include "sequencer/sequencer_state.h"
#include "sequencer/step_sequencer.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <array>
#include <atomic>
#include <limits>
#include <mutex>

namespace zorvane {

// The message the controller sends the processor with the whole pattern bank
// (encodePatternBank's bytes in one binary attribute).
inline constexpr const char* kPatternBankMessageId = "ZorvanePatternBank";
inline constexpr const char* kPatternBankAttribute = "bank";

// The processor's side of the step sequencer: its three host parameters, the
// pattern bank as the UI thread and the audio thread each see it, the player,
// and the sequencer's part of the processor state.
//
// Threads: beginBlock, the key and event calls and endBlock run on the audio
// thread; notify, loadState and writeState on the main thread; prepare and reset
// on the main thread while processing is stopped. The three values are atomics
// and banks cross over through a BankHandover, so the audio thread never waits.
class SequencerLink {
public:
    SequencerLink();

    void prepare(double sampleRate) { player.prepare(sampleRate); }
    void reset() { player.reset(); }

    // Takes over a new bank and the sequencer's parameter changes of the block
    // (the block's last value of each), then the host's transport. A sequencer
    // that is off, with no bank, value or parameter change to look at, is done
    // after a few loads (for hosts that send blocks of a sample or two).
    void beginBlock(const Steinberg::Vst::ProcessData& data) {
        if (player.idle() && !handover.fresh() && !controlsMoved.load(std::memory_order_relaxed) &&
            !(data.inputParameterChanges && data.inputParameterChanges->getParameterCount() > 0))
            return;
        takeBlock(data);
    }
    // A host key: true when the engine plays it (the sequencer is off).
    bool keyOn(Steinberg::int32 pitch, Steinberg::int32 noteId) { return player.keyOn(pitch, noteId); }
    bool keyOff(Steinberg::int32 pitch, Steinberg::int32 noteId) { return player.keyOff(pitch, noteId); }
    // The sequencer's next note due at or before `sample`.
    bool nextEvent(Steinberg::int32 sample, SequencerEvent& event) { return player.nextEvent(sample, event); }
    // Reports a changed playing step through the output parameter.
    void endBlock(Steinberg::Vst::ProcessData& data) {
        if (player.playingStep() != reportedStep) reportStep(data);
    }
    // Where the sequencer's next event lies in this block (see StepSequencer).
    Steinberg::int32 nextDue() const { return player.nextDue(); }

    // A pattern bank from the controller: kResultOk when taken, kResultFalse when
    // the message is someone else's or its bank is not valid.
    Steinberg::tresult notify(Steinberg::Vst::IMessage* message);
    // After the values of a state: a trailer loads the sequencer, no trailer turns
    // it off with empty patterns, anything else leaves it as it is.
    TrailerResult loadState(Steinberg::IBStream* stream);
    bool writeState(Steinberg::IBStream* stream);

    SequencerSnapshot snapshot() const;
    const StepSequencer& sequencer() const { return player; }

private:
    void takeBlock(const Steinberg::Vst::ProcessData& data);
    void install(const SequencerSnapshot& snapshot);
    void reportStep(Steinberg::Vst::ProcessData& data);

    StepSequencer player;
    BankHandover handover;
    // The normalised values of "Sequencer", "Pattern" and "Swing".
    std::array<std::atomic<double>, 3> values;
    // Set when a state load stored new values, so that the next block reads them.
    std::atomic<bool> controlsMoved{true};
    // The values the player was last given (audio thread); NaN until the first block.
    std::array<double, 3> applied{std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0};
    // The bank as last published. Hosts may save a state from another thread than
    // the one that sends messages, so the two take turns (never the audio thread).
    mutable std::mutex publishing;
    PatternBank published{};
    int reportedStep = -1;
};

} // namespace zorvane

// The sequencer on the audio thread: no allocation, and banks from the UI thread
// arrive whole while it plays (and in states saved from a third thread).
#include "engine/processor_fixture.h"
#include "params/param_id.h"
#include "sequencer/sequencer_params.h"
#include "sequencer/sequencer_state.h"
#include "support/alloc_counter.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zorvane::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Every step of every pattern a note `note` with the base octave `note % 8`: a bank
// read half old, half new would mix two of them.
PatternBank uniformBank(int note) {
    PatternBank bank{};
    for (Pattern& p : bank) {
        p.baseOctave = static_cast<std::int8_t>(note % 8);
        for (SequencerStep& s : p.steps)
            s = {static_cast<std::uint8_t>(note % 12), 0, StepKind::Note, note % 2 == 0, note % 3 == 0};
    }
    return bank;
}

IPtr<IMessage> bankMessage(const PatternBank& bank) {
    IPtr<IMessage> message = owned(static_cast<IMessage*>(new HostMessage));
    message->setMessageID(kPatternBankMessageId);
    PatternBankBytes bytes{};
    encodePatternBank(bank, bytes);
    message->getAttributes()->setBinary(kPatternBankAttribute, bytes.data(), static_cast<uint32>(bytes.size()));
    return message;
}

bool isUniform(const PatternBank& bank) {
    const SequencerStep& first = bank[0].steps[0];
    for (const Pattern& p : bank) {
        if (p.baseOctave != bank[0].baseOctave) return false;
        for (const SequencerStep& s : p.steps)
            if (!(s == first)) return false;
    }
    return true;
}

TEST(SequencerAudioThread, PlayingAllocatesNothing) {
    ProcessorRig rig(48000.0, kSample32, 4096);
    rig.processor->notify(bankMessage(uniformBank(5)));
    rig.param(static_cast<ParamID>(SequencerParamId::Sequencer), 0, 1.0);
    rig.param(static_cast<ParamID>(SequencerParamId::Swing), 0, 0.5);
    host::ParameterChanges out(4, 4);
    rig.outputParams = &out;
    double position = 0.0;
    AllocationScope scope;
    for (int block : {1, 64, 4096, 333}) {
        for (int b = 0; b < 40; ++b) {
            out.clear();
            rig.transport(true, 174.0, position);
            if (b % 5 == 0) rig.noteOn(0, static_cast<int16>(40 + b % 12), 0.8f);
            rig.process(block);
            position += block * 174.0 / (60.0 * 48000.0);
        }
    }
    EXPECT_EQ(scope.allocations(), 0u);
}

TEST(SequencerAudioThread, BanksFromTheUiThreadArriveWhole) {
    ProcessorRig rig(48000.0, kSample32, 256);
    rig.param(static_cast<ParamID>(SequencerParamId::Sequencer), 0, 1.0);
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread ui([&] {
        for (int k = 1; !stop.load(); ++k) {
            rig.processor->notify(bankMessage(uniformBank(k)));
            sent = k;
        }
    });
    // A host saving the project from a thread of its own meanwhile.
    std::atomic<int> tornSaves{0}, saves{0};
    std::thread saver([&] {
        while (!stop.load()) {
            IPtr<MemoryStream> s = owned(new MemoryStream);
            if (rig.processor->getState(s) != kResultOk) continue;
            SequencerSnapshot saved;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(s->getData());
            const std::size_t valuesEnd = 12 + 8 * kParamCount;
            if (decodeSequencerTrailer({bytes + valuesEnd, static_cast<std::size_t>(s->getSize()) - valuesEnd},
                                       saved) != TrailerResult::Loaded ||
                !isUniform(saved.patterns))
                ++tornSaves;
            ++saves;
        }
    });
    int torn = 0, changes = 0;
    SequencerStep last{};
    double position = 0.0;
    // On a loaded machine the other two threads may get little time: play on
    // (within a bound) until both have had enough turns to cross over with it.
    const auto enough = [&] { return sent.load() >= 50 && saves.load() > 10 && changes > 10; };
    for (int b = 0; b < 200000 && (b < 2000 || !enough()); ++b) {
        rig.transport(true, 140.0, position);
        rig.process(64);
        position += 64 * 140.0 / (60.0 * 48000.0);
        const PatternBank& bank = rig.processor->stepSequencer().sequencer().bank();
        if (!isUniform(bank)) ++torn;
        if (!(bank[0].steps[0] == last)) ++changes;
        last = bank[0].steps[0];
    }
    stop = true;
    ui.join();
    saver.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(tornSaves.load(), 0);
    EXPECT_GT(saves.load(), 10);
    EXPECT_GT(changes, 10) << "the banks hardly crossed over while it played";
}

} // namespace
} // namespace zorvane::test

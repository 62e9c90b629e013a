/*
 * Drives a whole Processor the way a host does and checks what its step sequencer makes of the
 * input. A pattern bank goes in as a message through notify(), the switch, pattern number and
 * swing as parameters, and keys as note events. Blocks then run under a transport, and the tests
 * read the engine's current note, the voice's pitch and accent, the output samples and parameters,
 * or the saved state. PlayingRig counts the samples played, so a test's expectations depend on how
 * much it has run before.
 */
#include "engine/processor_fixture.h"
#include "engine/processor_state.h"
#include "params/param_specs.h"
#include "sequencer/pattern_text.h"
#include "sequencer/sequencer_params.h"
#include "sequencer/sequencer_state.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace zorvane::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr ParamID kSequencerId = static_cast<ParamID>(SequencerParamId::Sequencer);
constexpr ParamID kPatternId = static_cast<ParamID>(SequencerParamId::Pattern);
constexpr ParamID kSwingId = static_cast<ParamID>(SequencerParamId::Swing);
constexpr ParamID kStepId = static_cast<ParamID>(SequencerParamId::PlayingStep);

// In the pattern texts a note name gives the key (C2 is 36), - is a rest, _ a tie that holds the
// note before it, ! an accent and ~ a slide into the next note. A text that does not parse fails
// the test, but EXPECT lets it go on with p as the parser left it.
Pattern patternOf(const std::string& text) {
    Pattern p;
    std::string message;
    EXPECT_TRUE(parsePatternText(text, p, message)) << message;
    return p;
}

tresult sendBank(Processor& processor, const PatternBank& bank) {
    IPtr<HostMessage> message = owned(new HostMessage);
    message->setMessageID(kPatternBankMessageId);
    PatternBankBytes bytes{};
    encodePatternBank(bank, bytes);
    message->getAttributes()->setBinary(kPatternBankAttribute, bytes.data(), static_cast<uint32>(bytes.size()));
    return processor.notify(message);
}

PatternBank bankWith(const std::string& first) {
    PatternBank bank{};
    bank[0] = patternOf(first);
    return bank;
}

// A rig whose transport plays at 120 BPM from position 0, 6000 samples a step at 48 kHz.
struct PlayingRig : ProcessorRig {
    std::int64_t played = 0;
    PlayingRig() : ProcessorRig(48000.0, kSample64) {}

    // Positions are in quarter notes of 24000 samples, so 6000 samples played give 0.25. The count
    // carries over from one run() to the next, because a restart at 0 would look like a jump to
    // the sequencer. The last block is cut to what remains: run(1000, 300) makes 300, 300, 300 and
    // 100.
    void run(std::int64_t samples, std::int32_t block = 250) {
        for (std::int64_t done = 0; done < samples;) {
            const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(block, samples - done));
            transport(true, 120.0, static_cast<double>(played) / 24000.0);
            process(n);
            played += n;
            done += n;
        }
    }
    void sequencerOn() { param(kSequencerId, 0, 1.0); }
};

// Key 55 lies 7 semitones above 48, the key that leaves a pattern as written, so D2 (38) comes out
// as 45. The checks fall 250 samples into steps 0, 1 and 2; a plain note lasts half a step, so the
// first two still sound there.
TEST(SequencerProcessor, PlaysTheBankWithTheTransportAndHostKeysTranspose) {
    PlayingRig rig;
    ASSERT_EQ(sendBank(*rig.processor, bankWith("C2 D2 - -")), kResultOk);
    rig.sequencerOn();
    rig.run(250);
    EXPECT_EQ(rig.engine().currentNote(), 36);
    // A key while it plays is not heard; it moves the next step.
    rig.noteOn(0, 55, 0.9f);
    rig.run(6000);
    EXPECT_EQ(rig.engine().currentNote(), 38 + 7);
    rig.run(6000);
    EXPECT_EQ(rig.engine().currentNote(), -1);
    EXPECT_FALSE(rig.engine().gate());
}

// A row takes away something the sequencer needs: the context itself, a running transport, a
// usable tempo or a valid position. The last row does carry a position, but not the flag that
// vouches for it.
TEST(SequencerProcessor, WithoutAUsableTransportItStaysSilent) {
    const struct {
        const char* what;
        bool context;
        bool playing;
        double tempo;
        uint32 flags;
    } cases[] = {
        {"no process context", false, true, 120.0, 0},
        {"stopped", true, false, 120.0, ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid},
        {"tempo NaN", true, true, std::numeric_limits<double>::quiet_NaN(),
         ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid},
        {"tempo 0", true, true, 0.0, ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid},
        {"no position", true, true, 120.0, ProcessContext::kTempoValid},
    };
    for (const auto& c : cases) {
        PlayingRig rig;
        ASSERT_EQ(sendBank(*rig.processor, bankWith("C2 C2 C2 C2")), kResultOk);
        rig.sequencerOn();
        for (int b = 0; b < 40; ++b) {
            rig.transport(c.playing, c.tempo, b * 250 / 24000.0, c.flags);
            rig.withContext = c.context;
            rig.process(250);
        }
        EXPECT_EQ(rig.engine().currentNote(), -1) << c.what;
        EXPECT_FALSE(rig.engine().gate()) << c.what;
    }
}

TEST(SequencerProcessor, OffItLeavesTheHostsNotesAlone) {
    PlayingRig rig;
    ASSERT_EQ(sendBank(*rig.processor, bankWith("C2 D2 E2 F2")), kResultOk);
    rig.noteOn(10, 60, 0.5f);
    rig.run(12000);
    EXPECT_EQ(rig.engine().currentNote(), 60);
}

TEST(SequencerProcessor, OffItChangesNoSample) {
    // One processor that never heard of the sequencer, one with a bank, a pattern,
    // swing and a playing transport but the sequencer off: the same bits.
    PlayingRig plain, prepared;
    ASSERT_EQ(sendBank(*prepared.processor, bankWith("C2! D2~ E2 _")), kResultOk);
    prepared.param(kPatternId, 0, 0.0);
    prepared.param(kSwingId, 0, 0.8);
    std::vector<double> a, b;
    for (int block = 0; block < 200; ++block) {
        for (PlayingRig* rig : {&plain, &prepared}) {
            // Block 21 starts key 36 + 21 = 57 and block 24 releases it, since (24 - 3) % 24 is 21
            // again. The offset stays inside the 250-sample block because block ends at 199.
            if (block % 7 == 0) rig->noteOn(block % 250, static_cast<int16>(36 + block % 24), 0.9f);
            if (block % 7 == 3) rig->noteOff(17, static_cast<int16>(36 + (block - 3) % 24));
            rig->run(250);
            auto& out = rig == &plain ? a : b;
            out.insert(out.end(), rig->left64.begin(), rig->left64.begin() + 250);
        }
    }
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
    // Two silent outputs would match as well, so at least one sample must differ from zero.
    EXPECT_NE(std::count(a.begin(), a.end(), 0.0), static_cast<std::ptrdiff_t>(a.size())) << "nothing played";
}

// Steps 1 to 3 are rests, so a note found at sample 4000 could only be the held key 60 coming
// back.
TEST(SequencerProcessor, SwitchedOnTheHeldHostKeyEndsForGood) {
    PlayingRig rig;
    ASSERT_EQ(sendBank(*rig.processor, bankWith("C2 - - -")), kResultOk);
    rig.noteOn(0, 60, 0.8f);
    rig.run(500);
    ASSERT_EQ(rig.engine().currentNote(), 60);
    rig.sequencerOn();
    rig.run(500);
    // The pattern's step 0 is over at 3000 and nothing falls back to the held key.
    rig.run(3000);
    EXPECT_EQ(rig.engine().currentNote(), -1);
}

// A slide starts the next note before the last one ends, and the voice's slide mode decides
// whether such an overlap glides: in mode 1 it does, in mode 0 the pitch goes straight to the
// target. The fourth pattern has its slide mark on the tie, the last step of the held C2.
TEST(SequencerProcessor, SlidesGlideAsOverlappingNotesDo) {
    struct Case {
        const char* pattern;
        double slideMode; // 0 OFF, 1 LEGATO, 2 ALWAYS
        bool glides;
    };
    const Case cases[] = {
        {"C2~ G2 - -", 1.0, true},
        {"C2 G2 - -", 1.0, false},
        {"C2~ G2 - -", 0.0, false},
        {"C2 _~ G2 -", 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " in slide mode " << c.slideMode);
        PlayingRig rig;
        ASSERT_EQ(sendBank(*rig.processor, bankWith(c.pattern)), kResultOk);
        rig.sequencerOn();
        rig.param(index(ParamId::SlideMode), 0, plainToNormalized(ParamId::SlideMode, c.slideMode));
        rig.param(index(ParamId::Glide), 0, plainToNormalized(ParamId::Glide, 100.0));
        // A tie pushes G2 from step 1 at 6000 to step 2 at 12000. The run ends 480 samples, or 10
        // ms, into G2, when a glide from 36 to 43 must be under way but not finished.
        const std::int64_t secondNote = std::string(c.pattern).find('_') != std::string::npos ? 12000 : 6000;
        rig.run(secondNote + 480, 240);
        EXPECT_EQ(rig.engine().voice.targetPitch, 43);
        const double pitch = rig.engine().voice.currentPitch;
        if (c.glides) {
            EXPECT_GT(pitch, 36.5);
            EXPECT_LT(pitch, 42.5);
        } else {
            EXPECT_EQ(pitch, 43.0);
        }
    }
}

TEST(SequencerProcessor, AccentsActThroughTheVoicesAccentLaw) {
    PlayingRig rig;
    ASSERT_EQ(sendBank(*rig.processor, bankWith("C2! C2 - -")), kResultOk);
    rig.sequencerOn();
    rig.run(250);
    EXPECT_EQ(rig.engine().voice.accentLevel, 1.0);
    EXPECT_EQ(rig.engine().voice.velocityGain, 1.0);
    rig.run(6000);
    EXPECT_EQ(rig.engine().voice.accentLevel, 0.0);
    EXPECT_DOUBLE_EQ(rig.engine().voice.velocityGain, 0.62 + 0.38 * 0.6);
}

// The choice is made before the transport first runs, so it need not wait for a bar line. A2 is
// 45; pattern 0 would give 36.
TEST(SequencerProcessor, ThePatternParameterChoosesFromTheBank) {
    PlayingRig rig;
    PatternBank bank{};
    bank[0] = patternOf("C2 C2 C2 C2");
    bank[5] = patternOf("A2 A2 A2 A2");
    ASSERT_EQ(sendBank(*rig.processor, bank), kResultOk);
    rig.sequencerOn();
    rig.param(kPatternId, 0, patternIndexToNormalized(5));
    rig.run(500);
    EXPECT_EQ(rig.engine().currentNote(), 45);
}

TEST(SequencerProcessor, ThePlayingStepGoesOutAsAParameter) {
    PlayingRig rig;
    host::ParameterChanges out(4, 4);
    rig.outputParams = &out;
    ASSERT_EQ(sendBank(*rig.processor, bankWith("C2 - D2 -")), kResultOk);
    rig.sequencerOn();
    // Takes the last point of the step parameter's queue, the value that holds when the block
    // ends. nullopt means nothing was sent, which is not the same as -1, the value for no playing
    // step.
    auto reported = [&]() -> std::optional<int> {
        for (int32 i = 0; i < out.getParameterCount(); ++i) {
            IParamValueQueue* q = out.getParameterData(i);
            int32 offset = 0;
            ParamValue value = 0.0;
            if (q && q->getParameterId() == kStepId && q->getPoint(q->getPointCount() - 1, offset, value) == kResultOk)
                return playingStepFromNormalized(value);
        }
        return std::nullopt;
    };
    const struct {
        std::int64_t samples;
        std::optional<int> step; // none: nothing changed, nothing sent
    } blocks[] = {{1000, 0}, {1000, {}}, {5000, 1}, {6000, 2}, {6000, 3}, {6000, 0}};
    // Each run is one block of b.samples, and clearing the list first leaves just that block's
    // output. The blocks end at 1000, 2000, 7000, 13000, 19000 and 25000, in steps 0, 0, 1, 2, 3
    // and 0 again.
    for (const auto& b : blocks) {
        out.clear();
        rig.run(b.samples, static_cast<std::int32_t>(b.samples));
        EXPECT_EQ(reported(), b.step) << "after sample " << rig.played;
    }
    out.clear();
    rig.transport(false);
    rig.process(256);
    EXPECT_EQ(reported(), -1);
}

// The bytes sent hold G2 G2, so a message taken by mistake would show up against the C2 D2 bank. A
// null message has its own result, kInvalidArgument.
TEST(SequencerProcessor, MessagesThatAreNotABankChangeNothing) {
    PlayingRig rig;
    const PatternBank bank = bankWith("C2 D2");
    ASSERT_EQ(sendBank(*rig.processor, bank), kResultOk);
    struct Case {
        const char* what;
        const char* id;
        std::size_t bytes;
        std::uint8_t kind; // of step 0 of pattern 0
    };
    const Case cases[] = {
        {"another message", "SomethingElse", kPatternBankBytes, 0},
        {"short bank", kPatternBankMessageId, kPatternBankBytes - 1, 0},
        {"unknown step kind", kPatternBankMessageId, kPatternBankBytes, 7},
        {"no bank", kPatternBankMessageId, 0, 0},
    };
    for (const Case& c : cases) {
        IPtr<HostMessage> message = owned(new HostMessage);
        message->setMessageID(c.id);
        PatternBankBytes bytes{};
        encodePatternBank(bankWith("G2 G2"), bytes);
        // Skips the bank's two header bytes, the pattern's length and base octave, and the step's
        // note and octave shift, to reach the step's kind.
        bytes[2 + 2 + 2] = c.kind;
        if (c.bytes > 0) message->getAttributes()->setBinary(kPatternBankAttribute, bytes.data(), c.bytes);
        EXPECT_EQ(rig.processor->notify(message), kResultFalse) << c.what;
        EXPECT_EQ(rig.processor->stepSequencer().snapshot().patterns, bank) << c.what;
    }
    EXPECT_EQ(rig.processor->notify(nullptr), kInvalidArgument);
}

// The processor's state stream as bytes.
std::vector<std::uint8_t> stateOf(Processor& p) {
    IPtr<MemoryStream> s = owned(new MemoryStream);
    EXPECT_EQ(p.getState(s), kResultOk);
    const auto* data = reinterpret_cast<const std::uint8_t*>(s->getData());
    return {data, data + s->getSize()};
}

// Writing leaves the stream's cursor at the end; without the seek setState() would find nothing to
// read.
tresult load(Processor& p, const std::vector<std::uint8_t>& bytes) {
    IPtr<MemoryStream> s = owned(new MemoryStream);
    s->write(const_cast<std::uint8_t*>(bytes.data()), static_cast<int32>(bytes.size()), nullptr);
    s->seek(0, IBStream::kIBSeekSet, nullptr);
    return p.setState(s);
}

// Where the sequencer's trailer begins: after 12 header bytes and one 8-byte double per parameter.
// The tests cut and spoil the stream from here.
constexpr std::size_t kValuesBytes = 12 + 8 * kParamCount;

// Pattern 7 is the last of eight, so its normalized value is 7 / 7 = 1.0, the second setting.
// Saving the reopened processor must give the same bytes, which covers Cutoff too.
TEST(SequencerProcessor, StateKeepsTheBankAndTheThreeParameters) {
    PlayingRig rig;
    PatternBank bank = bankWith("C2! D#2~ _ - G1");
    bank[7] = patternOf("Eb3 Eb3 Eb3");
    ASSERT_EQ(sendBank(*rig.processor, bank), kResultOk);
    rig.sequencerOn();
    rig.param(kPatternId, 0, patternIndexToNormalized(7));
    rig.param(kSwingId, 0, 0.36);
    rig.param(index(ParamId::Cutoff), 0, 0.123);
    rig.run(250);
    const auto saved = stateOf(*rig.processor);
    ASSERT_EQ(saved.size(), kValuesBytes + kSequencerTrailerBytes);

    IPtr<Processor> reopened = owned(new Processor);
    ASSERT_EQ(load(*reopened, saved), kResultOk);
    const SequencerSnapshot s = reopened->stepSequencer().snapshot();
    EXPECT_EQ(s.patterns, bank);
    EXPECT_EQ(s.settings, (SequencerSettings{1.0, 1.0, 0.36}));
    EXPECT_EQ(stateOf(*reopened), saved);
}

// A missing trailer resets the sequencer, while a bad one leaves the bank in place. Without the
// reset, the patterns and the switch from before the load would linger, and key 40 would transpose
// instead of playing as itself.
TEST(SequencerProcessor, AStateWithoutTrailerTurnsTheSequencerOffWithEmptyPatterns) {
    PlayingRig rig;
    ASSERT_EQ(sendBank(*rig.processor, bankWith("C2 D2")), kResultOk);
    rig.sequencerOn();
    rig.run(250);
    auto old = stateOf(*rig.processor);
    old.resize(kValuesBytes); // what builds before the sequencer wrote
    ASSERT_EQ(load(*rig.processor, old), kResultOk);
    EXPECT_EQ(rig.processor->stepSequencer().snapshot(), SequencerSnapshot{});
    rig.noteOn(0, 40, 0.5f);
    rig.run(6000);
    EXPECT_EQ(rig.engine().currentNote(), 40) << "the host's notes play again";
}

// The four rows hit a payload byte, the version, the end of the stream and the magic. In each the
// target keeps its bank A1 A1 while Cutoff still arrives, so the values must not depend on the
// trailer's fate.
TEST(SequencerProcessor, ABadTrailerIsIgnoredAndTheValuesStillLoad) {
    struct Case {
        const char* what;
        void (*spoil)(std::vector<std::uint8_t>&);
    };
    const Case cases[] = {
        {"damaged", [](auto& b) { b[kValuesBytes + 100] ^= 0x10; }},
        {"newer", [](auto& b) { b[kValuesBytes + 4] = 2; }},
        {"cut short", [](auto& b) { b.resize(b.size() - 10); }},
        {"foreign", [](auto& b) { b[kValuesBytes] = 'X'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state of a sound with a bank...
        PlayingRig source;
        ASSERT_EQ(sendBank(*source.processor, bankWith("C2 D2 E2")), kResultOk);
        source.param(index(ParamId::Cutoff), 0, 0.25);
        source.run(250);
        auto bytes = stateOf(*source.processor);
        c.spoil(bytes);
        // ... loaded into one that has a bank of its own.
        PlayingRig target;
        const PatternBank own = bankWith("A1 A1");
        ASSERT_EQ(sendBank(*target.processor, own), kResultOk);
        ASSERT_EQ(load(*target.processor, bytes), kResultOk);
        EXPECT_EQ(target.processor->stepSequencer().snapshot().patterns, own);
        const auto after = stateOf(*target.processor);
        double cutoff = 0.0;
        std::memcpy(&cutoff, after.data() + 12 + 8 * index(ParamId::Cutoff), 8);
        EXPECT_EQ(cutoff, 0.25);
    }
}

} // namespace
} // namespace zorvane::test

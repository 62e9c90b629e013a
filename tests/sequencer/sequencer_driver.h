#pragma once

#include "sequencer/pattern_text.h"
#include "sequencer/step_sequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::test {

// A note the player handed out, at its sample counted from the host's position 0.
struct Heard {
    std::int64_t sample;
    bool on;
    int pitch;
    double velocity;
    std::int32_t noteId;
};

inline Pattern patternOf(const std::string& text) {
    Pattern p;
    std::string message;
    EXPECT_TRUE(parsePatternText(text, p, message)) << text << ": " << message;
    return p;
}

// A host transport that plays at one tempo and signature; the position of a block
// is computed from its first sample, as hosts do, not summed up block by block.
struct HostClock {
    double rate = 48000.0;
    double tempo = 120.0;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;

    SequencerTransport at(std::int64_t sample) const {
        SequencerTransport t;
        t.playing = true;
        t.tempoValid = true;
        t.tempo = tempo;
        t.positionValid = true;
        t.position = static_cast<double>(sample) * tempo / (60.0 * rate);
        t.signatureValid = true;
        t.numerator = numerator;
        t.denominator = denominator;
        const double bar = numerator * 4.0 / denominator;
        t.barValid = true;
        t.barStart = std::floor(t.position / bar) * bar;
        return t;
    }
};

// Drives a StepSequencer block by block and records what it plays.
struct PlayerRig {
    StepSequencer player;
    std::vector<Heard> heard;
    std::int64_t played = 0; // samples rendered so far (the events' time line)

    explicit PlayerRig(double rate = 48000.0, bool on = true) {
        player.prepare(rate);
        player.setControls(on, 0, 50.0);
    }

    void setPattern(int index, const Pattern& pattern) {
        PatternBank bank = player.bank();
        bank[static_cast<std::size_t>(index)] = pattern;
        player.setBank(bank);
    }

    // One block of `samples` with the transport `t`; events are stamped from `played`.
    void block(const SequencerTransport& t, std::int32_t samples) {
        player.beginBlock(t, samples);
        const std::int32_t frames = samples > 0 ? samples : 1;
        for (std::int32_t j = 0; j < frames; ++j) {
            SequencerEvent e;
            while (player.nextEvent(j, e)) {
                EXPECT_LE(e.offset, j) << "an event handed out after its sample";
                heard.push_back({played + j, e.on, e.pitch, e.velocity, e.noteId});
            }
        }
        played += samples;
    }

    // `samples` of host time from the host's sample `from`, in blocks of `blockSize`.
    void play(const HostClock& clock, std::int64_t from, std::int64_t samples, std::int32_t blockSize) {
        for (std::int64_t done = 0; done < samples;) {
            const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(blockSize, samples - done));
            block(clock.at(from + done), n);
            done += n;
        }
    }

    std::vector<Heard> onsets() const {
        std::vector<Heard> out;
        for (const Heard& h : heard)
            if (h.on) out.push_back(h);
        return out;
    }
};

} // namespace zorvane::test

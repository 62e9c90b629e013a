#pragma once

#include "sequencer/pattern.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace zorvane {

// Hands pattern banks from one writer at a time (the UI thread's editor messages
// and state loads) to one reader thread (the audio thread) without locks: three
// slots, one the writer fills, one the reader reads and one in between that the
// two swap with an atomic exchange. The reader never waits and never sees a bank
// half written; a bank published twice before the reader looks is simply
// replaced by the newer one.
class BankHandover {
public:
    // Writer side.
    void publish(const PatternBank& bank) {
        slots_[writing_] = bank;
        const std::uint8_t previous = middle_.exchange(static_cast<std::uint8_t>(writing_ | kFresh));
        writing_ = previous & kSlotMask;
    }

    // Reader side: whether a take would find a new bank.
    bool fresh() const { return (middle_.load(std::memory_order_relaxed) & kFresh) != 0; }
    // Reader side: the bank published since the last take, or null when there is
    // none. It stays the reader's until its next take.
    const PatternBank* take() {
        if (!fresh()) return nullptr;
        const std::uint8_t previous = middle_.exchange(reading_);
        reading_ = previous & kSlotMask;
        return &slots_[reading_];
    }

private:
    static constexpr std::uint8_t kSlotMask = 0x3;
    static constexpr std::uint8_t kFresh = 0x4;

    std::array<PatternBank, 3> slots_{};
    std::uint8_t writing_ = 0;            // the writer's own
    std::uint8_t reading_ = 1;            // the reader's own
    std::atomic<std::uint8_t> middle_{2}; // the slot in between, with kFresh when it holds a new bank
};

} // namespace zorvane

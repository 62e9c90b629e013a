#pragma once

// Hand-made Standard MIDI Files for tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace zorvane::test {

using ByteVector = std::vector<std::uint8_t>;

// One MTrk body written event by event; deltas in ticks.
class TrackBuilder {
public:
    // The delta as a variable-length quantity (seven bits a byte, most significant
    // group first), then the event's bytes.
    TrackBuilder& raw(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
        std::vector<std::uint8_t> event;
        event.reserve(5 + bytes.size());
        for (int shift = 28; shift > 0; shift -= 7)
            if (delta >> shift) event.push_back(std::uint8_t(0x80 | ((delta >> shift) & 0x7F)));
        event.push_back(std::uint8_t(delta & 0x7F));
        event.insert(event.end(), bytes);
        data.insert(data.end(), event.begin(), event.end());
        return *this;
    }
    TrackBuilder& noteOn(std::uint32_t delta, int key, int velocity, int channel = 0) {
        return raw(delta, {std::uint8_t(0x90 | channel), std::uint8_t(key), std::uint8_t(velocity)});
    }
    TrackBuilder& noteOff(std::uint32_t delta, int key, int channel = 0) {
        return raw(delta, {std::uint8_t(0x80 | channel), std::uint8_t(key), 0});
    }
    TrackBuilder& control(std::uint32_t delta, int number, int value, int channel = 0) {
        return raw(delta, {std::uint8_t(0xB0 | channel), std::uint8_t(number), std::uint8_t(value)});
    }
    TrackBuilder& pitchBend(std::uint32_t delta, int value14, int channel = 0) {
        return raw(delta, {std::uint8_t(0xE0 | channel), std::uint8_t(value14 & 0x7F), std::uint8_t(value14 >> 7)});
    }
    TrackBuilder& tempo(std::uint32_t delta, std::uint32_t microsecondsPerQuarter) {
        return raw(delta, {0xFF, 0x51, 0x03, std::uint8_t(microsecondsPerQuarter >> 16),
                           std::uint8_t(microsecondsPerQuarter >> 8), std::uint8_t(microsecondsPerQuarter)});
    }
    TrackBuilder& end(std::uint32_t delta = 0) { return raw(delta, {0xFF, 0x2F, 0x00}); }
    ByteVector data;
};

inline void put32(ByteVector& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(std::uint8_t(v >> s));
}

inline void put16(ByteVector& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

inline ByteVector makeSmf(int format, std::uint16_t division, const std::vector<TrackBuilder>& tracks) {
    ByteVector out{'M', 'T', 'h', 'd'};
    put32(out, 6);
    put16(out, std::uint16_t(format));
    put16(out, std::uint16_t(tracks.size()));
    put16(out, division);
    for (const TrackBuilder& t : tracks) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        put32(out, std::uint32_t(t.data.size()));
        out.insert(out.end(), t.data.begin(), t.data.end());
    }
    return out;
}

} // namespace zorvane::test

#include "tools/render/midi_file.h"

#include "host/strings.h"

#include <algorithm>
#include <fstream>

namespace zorvane::render {

namespace {

constexpr std::size_t kMaxFileBytes = 64u << 20;

// A bounds-checked reader over one chunk.
class Cursor {
public:
    Cursor(std::span<const std::uint8_t> b) : bytes_(b) {}
    bool atEnd() const { return pos_ >= bytes_.size(); }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool byte(std::uint8_t& v) {
        if (atEnd()) return false;
        v = bytes_[pos_++];
        return true;
    }
    bool peek(std::uint8_t& v) const {
        if (atEnd()) return false;
        v = bytes_[pos_];
        return true;
    }
    bool skip(std::size_t n) {
        if (n > remaining()) return false;
        pos_ += n;
        return true;
    }
    std::span<const std::uint8_t> take(std::size_t n) {
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // Variable-length quantity: at most four bytes (28 bits).
    bool vlq(std::uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!byte(b)) return false;
            v = (v << 7) | (b & 0x7Fu);
            if (!(b & 0x80)) return true;
        }
        return false;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           std::uint32_t(b[at + 3]);
}

std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

bool parseTrack(std::span<const std::uint8_t> data, int track, MidiSequence& seq, std::string& error) {
    const std::string where = "track " + std::to_string(track + 1);
    Cursor c(data);
    std::uint64_t tick = 0;
    std::uint8_t status = 0; // running status; 0 = none yet
    while (!c.atEnd()) {
        std::uint32_t delta = 0;
        if (!c.vlq(delta)) {
            error = "Damaged MIDI file: bad delta time in " + where + ".";
            return false;
        }
        tick += delta;
        std::uint8_t first = 0;
        if (!c.peek(first)) {
            error = "Damaged MIDI file: " + where + " ends inside an event.";
            return false;
        }
        if (first == 0xFF) { // meta event
            c.skip(1);
            std::uint8_t type = 0;
            std::uint32_t len = 0;
            if (!c.byte(type) || !c.vlq(len) || len > c.remaining()) {
                error = "Damaged MIDI file: truncated meta event in " + where + ".";
                return false;
            }
            auto payload = c.take(len);
            if (type == 0x51) {
                if (len != 3) {
                    error = "Damaged MIDI file: bad tempo event in " + where + ".";
                    return false;
                }
                std::uint32_t us = (std::uint32_t(payload[0]) << 16) | (std::uint32_t(payload[1]) << 8) | payload[2];
                if (us == 0) {
                    error = "Damaged MIDI file: tempo of zero in " + where + ".";
                    return false;
                }
                seq.tempos.push_back({tick, us});
            }
            status = 0; // meta events cancel running status
            if (type == 0x2F) {
                seq.endTick = std::max(seq.endTick, tick);
                return true;
            }
            continue;
        }
        if (first == 0xF0 || first == 0xF7) { // sysex: length-prefixed, ignored
            c.skip(1);
            std::uint32_t len = 0;
            if (!c.vlq(len) || len > c.remaining()) {
                error = "Damaged MIDI file: truncated system exclusive event in " + where + ".";
                return false;
            }
            c.skip(len);
            status = 0;
            continue;
        }
        if (first >= 0xF0) {
            error = "Damaged MIDI file: unexpected status byte in " + where + ".";
            return false;
        }
        if (first & 0x80) {
            status = first;
            c.skip(1);
        } else if (status == 0) {
            error = "Damaged MIDI file: data byte without a status in " + where + ".";
            return false;
        }
        const int kind = status & 0xF0;
        const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        std::uint8_t d[2]{0, 0};
        for (int i = 0; i < dataBytes; ++i) {
            if (!c.byte(d[i])) {
                error = "Damaged MIDI file: " + where + " ends inside an event.";
                return false;
            }
            if (d[i] & 0x80) {
                error = "Damaged MIDI file: bad data byte in " + where + ".";
                return false;
            }
        }
        MidiEvent e;
        e.tick = tick;
        e.channel = status & 0x0F;
        e.track = track;
        e.data1 = d[0];
        e.data2 = d[1];
        switch (kind) {
        case 0x90: e.type = d[1] == 0 ? MidiEvent::Type::NoteOff : MidiEvent::Type::NoteOn; break;
        case 0x80: e.type = MidiEvent::Type::NoteOff; break;
        case 0xB0: e.type = MidiEvent::Type::ControlChange; break;
        case 0xE0:
            e.type = MidiEvent::Type::PitchBend;
            e.data1 = 0;
            e.data2 = d[0] | (d[1] << 7);
            break;
        default: // aftertouch, program change, channel pressure: not played
            continue;
        }
        seq.events.push_back(e);
        seq.endTick = std::max(seq.endTick, tick);
    }
    // A missing end-of-track event is tolerated: the chunk length already ended it.
    return true;
}

} // namespace

bool parseMidiFile(std::span<const std::uint8_t> bytes, MidiSequence& out, std::string& error) {
    if (bytes.size() < 14 || !std::equal(bytes.begin(), bytes.begin() + 4, "MThd")) {
        error = "Not a Standard MIDI File (no MThd header).";
        return false;
    }
    const std::uint32_t headerLength = be32(bytes, 4);
    if (headerLength < 6 || headerLength > bytes.size() - 8) {
        error = "Damaged MIDI file: bad header length.";
        return false;
    }
    MidiSequence seq;
    seq.format = be16(bytes, 8);
    const int declaredTracks = be16(bytes, 10);
    const std::uint16_t division = be16(bytes, 12);
    if (seq.format > 1) {
        error = "Unsupported MIDI file format " + std::to_string(seq.format) + " (only 0 and 1 are played).";
        return false;
    }
    if (division & 0x8000) {
        const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        seq.smpteFramesPerSecond = fps == 29 ? 30 : fps; // 29 means 29.97 drop-frame; 30 is close enough here
        seq.ticksPerFrame = division & 0xFF;
        seq.ticksPerQuarter = 0;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || seq.ticksPerFrame == 0) {
            error = "Damaged MIDI file: bad SMPTE time division.";
            return false;
        }
    } else {
        seq.ticksPerQuarter = division;
        if (division == 0) {
            error = "Damaged MIDI file: time division of zero.";
            return false;
        }
    }

    std::size_t pos = 8 + headerLength;
    int track = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 8) {
            error = "Damaged MIDI file: truncated chunk header.";
            return false;
        }
        const std::uint32_t length = be32(bytes, pos + 4);
        if (length > bytes.size() - pos - 8) {
            error = "Damaged MIDI file: chunk " + std::to_string(track + 1) + " is longer than the file.";
            return false;
        }
        auto body = bytes.subspan(pos + 8, length);
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                       bytes.begin() + static_cast<std::ptrdiff_t>(pos) + 4, "MTrk")) {
            if (!parseTrack(body, track, seq, error)) return false;
            ++track;
        }
        pos += 8 + length;
    }
    if (track == 0) {
        error = "Damaged MIDI file: no track.";
        return false;
    }
    if (track < declaredTracks) {
        error = "Damaged MIDI file: " + std::to_string(declaredTracks) + " tracks declared, " + std::to_string(track) +
                " found.";
        return false;
    }
    seq.trackCount = track;
    std::stable_sort(seq.events.begin(), seq.events.end(), [](const MidiEvent& a, const MidiEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
    });
    std::stable_sort(seq.tempos.begin(), seq.tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    out = std::move(seq);
    return true;
}

bool readMidiFile(const std::string& path, MidiSequence& out, std::string& error) {
    std::ifstream in(host::pathFromUtf8(path), std::ios::binary);
    if (!in) {
        error = "Cannot open the MIDI file " + path + ".";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > kMaxFileBytes) {
            error = "The MIDI file " + path + " is too large.";
            return false;
        }
    }
    if (in.bad()) {
        error = "Cannot read the MIDI file " + path + ".";
        return false;
    }
    std::string why;
    if (!parseMidiFile(bytes, out, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

double MidiSequence::secondsAt(std::uint64_t tick) const {
    if (ticksPerQuarter == 0)
        return static_cast<double>(tick) / (static_cast<double>(smpteFramesPerSecond) * ticksPerFrame);
    double seconds = 0.0;
    std::uint64_t lastTick = 0;
    std::uint32_t us = 500000;
    for (const TempoChange& t : tempos) {
        if (t.tick >= tick) break;
        seconds += static_cast<double>(t.tick - lastTick) * us / (1e6 * ticksPerQuarter);
        lastTick = t.tick;
        us = t.microsecondsPerQuarter;
    }
    return seconds + static_cast<double>(tick - lastTick) * us / (1e6 * ticksPerQuarter);
}

} // namespace zorvane::render

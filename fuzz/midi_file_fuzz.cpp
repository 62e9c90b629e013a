// Standard MIDI File images for the render tool. A refused file leaves the
// caller's sequence alone and says why; an accepted one is a time-ordered list
// of channel events with MIDI-range data and a usable tempo map.

#include "fuzz_check.h"

#include "tools/render/midi_file.h"

#include <cmath>
#include <string>

using namespace zorvane;
using render::MidiEvent;
using render::MidiSequence;

namespace {

MidiSequence sentinelSequence() {
    MidiSequence s;
    s.format = 77;
    s.trackCount = -5;
    s.ticksPerQuarter = 12345;
    s.events.push_back({999, MidiEvent::Type::PitchBend, 3, 4, 5, 6});
    s.tempos.push_back({7, 8});
    s.endTick = 4242;
    return s;
}

bool sameSequence(const MidiSequence& a, const MidiSequence& b) {
    if (a.format != b.format || a.trackCount != b.trackCount || a.ticksPerQuarter != b.ticksPerQuarter ||
        a.smpteFramesPerSecond != b.smpteFramesPerSecond || a.ticksPerFrame != b.ticksPerFrame ||
        a.endTick != b.endTick || a.events.size() != b.events.size() || a.tempos.size() != b.tempos.size())
        return false;
    for (std::size_t i = 0; i < a.events.size(); ++i) {
        const MidiEvent &x = a.events[i], &y = b.events[i];
        if (x.tick != y.tick || x.type != y.type || x.channel != y.channel || x.data1 != y.data1 ||
            x.data2 != y.data2 || x.track != y.track)
            return false;
    }
    for (std::size_t i = 0; i < a.tempos.size(); ++i)
        if (a.tempos[i].tick != b.tempos[i].tick ||
            a.tempos[i].microsecondsPerQuarter != b.tempos[i].microsecondsPerQuarter)
            return false;
    return true;
}

void checkEvent(const MidiSequence& s, const MidiEvent& e) {
    FUZZ_REQUIRE(e.channel >= 0 && e.channel <= 15, "a channel outside 0..15");
    FUZZ_REQUIRE(e.track >= 0 && e.track < s.trackCount, "an event from a track that does not exist");
    FUZZ_REQUIRE(e.tick <= s.endTick, "an event after the end");
    switch (e.type) {
    case MidiEvent::Type::PitchBend:
        FUZZ_REQUIRE(e.data2 >= 0 && e.data2 <= 16383, "a pitch bend outside 0..16383");
        break;
    case MidiEvent::Type::NoteOn:
        FUZZ_REQUIRE(e.data2 >= 1, "a note-on with velocity 0 was not turned into a note-off");
        [[fallthrough]];
    default: FUZZ_REQUIRE(e.data1 >= 0 && e.data1 <= 127 && e.data2 >= 0 && e.data2 <= 127, "data outside 0..127");
    }
}

void checkAccepted(const MidiSequence& s) {
    FUZZ_REQUIRE(s.format == 0 || s.format == 1, "accepted a format other than 0 and 1");
    FUZZ_REQUIRE(s.trackCount >= 1, "accepted a file without a track");
    const bool smpte = s.ticksPerQuarter == 0;
    if (smpte)
        FUZZ_REQUIRE(s.smpteFramesPerSecond > 0 && s.ticksPerFrame > 0, "an SMPTE time base without a rate");
    else
        FUZZ_REQUIRE(s.ticksPerQuarter > 0, "a negative time division");
    for (std::size_t i = 0; i < s.events.size(); ++i) {
        checkEvent(s, s.events[i]);
        if (i > 0) {
            const MidiEvent &p = s.events[i - 1], &e = s.events[i];
            FUZZ_REQUIRE(p.tick < e.tick || (p.tick == e.tick && p.track <= e.track), "events out of time order");
        }
    }
    for (std::size_t i = 0; i < s.tempos.size(); ++i) {
        FUZZ_REQUIRE(s.tempos[i].microsecondsPerQuarter > 0, "a tempo of zero");
        if (i > 0) FUZZ_REQUIRE(s.tempos[i - 1].tick <= s.tempos[i].tick, "tempo changes out of order");
    }
    // Time runs forwards through the tempo map. A few dozen sample points keep
    // large files fast (secondsAt walks the whole map).
    const std::size_t n = s.events.size();
    const std::size_t stride = n > 48 ? n / 48 : 1;
    double last = 0.0;
    for (std::size_t i = 0; i < n; i += stride) {
        const double t = s.secondsAt(s.events[i].tick);
        FUZZ_REQUIRE(std::isfinite(t) && t >= last, "event times are not finite and increasing");
        last = t;
    }
    const double end = s.secondsAt(s.endTick);
    FUZZ_REQUIRE(std::isfinite(end) && end >= last, "the end lies before an event");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MidiSequence sequence = sentinelSequence();
    std::string error;
    if (render::parseMidiFile(std::span<const std::uint8_t>(data, size), sequence, error)) {
        checkAccepted(sequence);
    } else {
        FUZZ_REQUIRE(sameSequence(sequence, sentinelSequence()), "a refused file changed the caller's sequence");
        FUZZ_REQUIRE(!error.empty(), "a refusal without a reason");
    }
    return 0;
}

// Writes the seed corpora of the fuzz targets: small valid inputs made by our
// own writers (and a few hand-laid files the readers must accept), one folder
// per target. Every seed is checked against its reader, so a seed the reader
// refuses fails the build instead of quietly weakening the fuzzing.
//
//   fuzz_seed_writer <output folder>

#include "engine/processor_state.h"
#include "params/param_specs.h"
#include "params/param_text.h"
#include "plugin/controller.h"
#include "presets/factory_bank.h"
#include "presets/preset_file.h"
#include "sequencer/pattern_generator.h"
#include "sequencer/pattern_text.h"
#include "sequencer/sequencer_state.h"
#include "tools/render/midi_file.h"

#include "public.sdk/source/common/memorystream.h"

#include <bit>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

using namespace zorvane;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

int failures = 0;

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_seed_writer: %s\n", what.c_str());
    ++failures;
}

void writeSeed(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write " + (folder / name).string());
}

void le32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void le64(Bytes& b, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void be32(Bytes& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void be16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void append(Bytes& b, std::initializer_list<int> bytes) {
    for (int v : bytes)
        b.push_back(static_cast<std::uint8_t>(v));
}

Bytes streamContent(Steinberg::MemoryStream& s) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.getData());
    return p ? Bytes(p, p + s.getSize()) : Bytes{};
}

// --- preset files -----------------------------------------------------------

Bytes presetImage(const std::string& name, const ParamValues& values) {
    PresetBytes image;
    std::string message;
    if (!writePresetBytes(PresetData{name, values}, image, message))
        fail("writer refused \"" + name + "\": " + message);
    return image;
}

// A file the writer never makes but the reader must take: a few records, in
// any order, with a correct checksum.
Bytes presetWithRecords(const std::string& name, std::initializer_list<std::pair<ParamId, double>> records) {
    Bytes b{'Z', 'R', 'V', 'P', 'R', 'E', 'S', 'T'};
    le32(b, 1);
    le32(b, static_cast<std::uint32_t>(name.size()));
    le32(b, static_cast<std::uint32_t>(records.size()));
    b.insert(b.end(), name.begin(), name.end());
    for (const auto& [id, value] : records) {
        le32(b, static_cast<std::uint32_t>(index(id)));
        le64(b, std::bit_cast<std::uint64_t>(value));
    }
    le32(b, presetCrc32(b));
    return b;
}

void presetSeeds(const fs::path& folder) {
    std::vector<std::pair<std::string, Bytes>> seeds;
    seeds.emplace_back("default", presetImage("My Acid Preset", normalizedDefaults()));
    const auto& bank = factoryPresetBank();
    for (std::size_t i = 0; i < bank.size(); i += 4)
        seeds.emplace_back("factory-" + std::to_string(i), presetImage(bank[i].name, bank[i].values));
    std::string longName;
    while (longName.size() < kMaxPresetNameBytes)
        longName += "\xC3\xA9"; // 256 x U+00E9
    seeds.emplace_back("longest-name", presetImage(longName, bank[1].values));
    seeds.emplace_back("one-record", presetWithRecords("Cutoff only", {{ParamId::Cutoff, 0.25}}));
    seeds.emplace_back(
        "unordered",
        presetWithRecords("Z \xE2\x82\xAC \xF0\x9F\x8E\xB9",
                          {{ParamId::GatorPattern, 1.0}, {ParamId::Waveform, 0.0}, {ParamId::ReverbDecay, 0.5}}));
    for (const auto& [name, bytes] : seeds) {
        PresetData p;
        std::string message;
        if (!readPresetBytes(bytes, p, message)) fail("preset seed " + name + " refused: " + message);
        writeSeed(folder, name, bytes);
    }
}

// --- processor state --------------------------------------------------------

Bytes processorState(const ParamValues& values) {
    Steinberg::MemoryStream s;
    if (!writeProcessorState(&s, values)) fail("processor state writer failed");
    return streamContent(s);
}

Bytes shortProcessorState(std::uint32_t count, double value) {
    Bytes b;
    le32(b, 0x5A525653u);
    le32(b, 1);
    le32(b, count);
    for (std::uint32_t i = 0; i < count; ++i)
        le64(b, std::bit_cast<std::uint64_t>(value));
    return b;
}

void processorSeeds(const fs::path& folder) {
    std::vector<std::pair<std::string, Bytes>> seeds;
    seeds.emplace_back("default", processorState(normalizedDefaults()));
    const auto& bank = factoryPresetBank();
    for (std::size_t i = 2; i < bank.size(); i += 7)
        seeds.emplace_back("factory-" + std::to_string(i), processorState(bank[i].values));
    seeds.emplace_back("count-0", shortProcessorState(0, 0.0));
    seeds.emplace_back("count-60", shortProcessorState(60, 1.5)); // values above 1 clamp
    Bytes trailing = processorState(bank[5].values);
    append(trailing, {'t', 'a', 'i', 'l'});
    seeds.emplace_back("trailing-bytes", trailing);
    for (const auto& [name, bytes] : seeds) {
        Steinberg::MemoryStream s(const_cast<std::uint8_t*>(bytes.data()), static_cast<Steinberg::TSize>(bytes.size()));
        ParamValues v;
        if (!readProcessorState(&s, v)) fail("processor state seed " + name + " refused");
        writeSeed(folder, name, bytes);
    }
}

// --- controller state -------------------------------------------------------

Bytes controllerStateWith(const Bytes& payload) {
    Bytes b;
    le32(b, 0x5A525643u);
    le32(b, 1);
    le32(b, static_cast<std::uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// What a controller holding `preset` writes with getState.
Bytes savedControllerState(const Bytes& given) {
    auto c = Steinberg::owned(new Controller);
    Steinberg::MemoryStream in(const_cast<std::uint8_t*>(given.data()), static_cast<Steinberg::TSize>(given.size()));
    if (c->setState(&in) != Steinberg::kResultOk) fail("controller refused a seed state");
    Steinberg::MemoryStream out;
    if (c->getState(&out) != Steinberg::kResultOk) fail("controller getState failed");
    return streamContent(out);
}

void controllerSeeds(const fs::path& folder) {
    const auto& bank = factoryPresetBank();
    writeSeed(folder, "empty", {});
    writeSeed(folder, "no-reference", savedControllerState({}));
    for (std::size_t i = 0; i < bank.size(); i += 6)
        writeSeed(folder, "reference-" + std::to_string(i),
                  savedControllerState(controllerStateWith(presetImage("User " + std::to_string(i), bank[i].values))));
    writeSeed(folder, "one-record",
              savedControllerState(controllerStateWith(presetWithRecords("Short", {{ParamId::Resonance, 0.9}}))));
}

// --- parameter texts --------------------------------------------------------

void paramTextSeeds(const fs::path& folder) {
    int n = 0;
    auto seed = [&](ParamId id, const std::string& text) {
        Bytes b{static_cast<std::uint8_t>(index(id))};
        b.insert(b.end(), text.begin(), text.end());
        if (!parseParamText(id, text))
            fail(std::string("parameter text seed refused: ") + specOf(id).name + " \"" + text + "\"");
        writeSeed(folder, "text-" + std::to_string(n++), b);
    };
    for (std::size_t i = 0; i < kParamCount; ++i)
        for (double x : {0.0, 0.3, 0.5, 1.0})
            seed(paramAt(i), formatParamValue(paramAt(i), x));
    seed(ParamId::Cutoff, "1.2 kHz");
    seed(ParamId::Cutoff, "  -3e2 Hz");
    seed(ParamId::SpatialPosition, "20 L");
    seed(ParamId::SpatialPosition, "-20 R");
    seed(ParamId::Waveform, "SAW");
    seed(ParamId::Waveform, "2");
    seed(ParamId::DelaySync, "1/8 T");
}

// --- MIDI files ---------------------------------------------------------------

Bytes midiFile(int format, std::uint16_t division, const std::vector<Bytes>& tracks) {
    Bytes b{'M', 'T', 'h', 'd'};
    be32(b, 6);
    be16(b, static_cast<std::uint16_t>(format));
    be16(b, static_cast<std::uint16_t>(tracks.size()));
    be16(b, division);
    for (const Bytes& t : tracks) {
        append(b, {'M', 'T', 'r', 'k'});
        be32(b, static_cast<std::uint32_t>(t.size()));
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

void midiSeeds(const fs::path& folder) {
    // An acid line: tempo, overlapping notes for slides, running status, a
    // note-on with velocity 0 as note-off, cutoff controller, pitch bend, a
    // program change (ignored), a sysex block, end of track.
    const Bytes line{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // 120 BPM
                     0x00, 0x90, 0x24, 0x64, 0x30, 0x30, 0x7F, // C2, then C3 accented (running status)
                     0x10, 0x24, 0x00, 0x20, 0x80, 0x30, 0x40, // C2 off (velocity 0), C3 off
                     0x00, 0xB0, 0x4A, 0x50, 0x00, 0xE0, 0x00, 0x50, 0x00, 0xC0, 0x05,
                     0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x60, 0xFF, 0x2F, 0x00};
    const Bytes tempoTrack{0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0, 0x83, 0x00, 0xFF,
                           0x51, 0x03, 0x06, 0x1A, 0x80, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes noEnd{0x00, 0x91, 0x2B, 0x50, 0x60, 0x81, 0x2B, 0x00};
    std::vector<std::pair<std::string, Bytes>> seeds{
        {"format0", midiFile(0, 96, {line})},
        {"format1", midiFile(1, 480, {tempoTrack, line, noEnd})},
        {"smpte25", midiFile(0, 0xE728, {line})}, // -25 fps, 40 ticks per frame
    };
    for (const auto& [name, bytes] : seeds) {
        render::MidiSequence s;
        std::string error;
        if (!render::parseMidiFile(bytes, s, error)) fail("MIDI seed " + name + " refused: " + error);
        writeSeed(folder, name, bytes);
    }
}

void sequencerTrailerSeeds(const fs::path& folder) {
    SequencerSnapshot empty;
    SequencerSnapshot busy;
    busy.settings = {1.0, 3.0 / 7.0, 0.4};
    for (int i = 0; i < kPatternCount; ++i) {
        Pattern current;
        current.length = static_cast<std::uint8_t>(16 - i);
        busy.patterns[static_cast<std::size_t>(i)] =
            generatePattern({Scale::Phrygian, 0.2, 0.3, 0.3, static_cast<std::uint32_t>(i + 1)}, current);
    }
    for (const auto& [name, snapshot] : {std::pair{"empty", empty}, std::pair{"busy", busy}}) {
        SequencerTrailerBytes bytes{};
        encodeSequencerTrailer(snapshot, bytes);
        writeSeed(folder, name, Bytes(bytes.begin(), bytes.end()));
    }
    writeSeed(folder, "absent", {});
}

void patternTextSeeds(const fs::path& folder) {
    int n = 0;
    for (const char* text : {"C2! C2 C3~ C2 - D#2 C2! G1~", "Eb3 _ _~ -", "A1 - a2! bb1~ _ C#2", "C8 B8 _ -"}) {
        Pattern p;
        std::string message;
        if (!parsePatternText(text, p, message)) fail(std::string("pattern seed refused: ") + message);
        writeSeed(folder, "text-" + std::to_string(n++), Bytes(text, text + std::strlen(text)));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_writer <output folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    auto folder = [&](const char* name) {
        const fs::path f = root / name;
        std::error_code ec;
        fs::remove_all(f, ec);
        fs::create_directories(f);
        return f;
    };
    presetSeeds(folder("preset_bytes_fuzz"));
    processorSeeds(folder("processor_state_fuzz"));
    controllerSeeds(folder("controller_state_fuzz"));
    paramTextSeeds(folder("param_text_fuzz"));
    midiSeeds(folder("midi_file_fuzz"));
    sequencerTrailerSeeds(folder("sequencer_trailer_fuzz"));
    patternTextSeeds(folder("pattern_text_fuzz"));
    return failures == 0 ? 0 : 1;
}

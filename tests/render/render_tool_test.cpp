// zorvane-render run as a subprocess, as a user runs it.
#include "smf_builder.h"
#include "support/temp_dir.h"

#include "presets/factory_bank.h"
#include "presets/preset_file.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct Audio {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<float> samples; // interleaved
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RenderTool : public ::testing::Test {
protected:
    RunResult run(const std::vector<std::string>& args) {
        const fs::path outFile = dir / "stdout.txt", errFile = dir / "stderr.txt";
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> argv;
            std::string tool = ZORVANE_RENDER_TOOL;
            argv.push_back(tool.data());
            std::vector<std::string> copy = args;
            for (std::string& a : copy)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            if (!std::freopen(outFile.c_str(), "w", stdout) || !std::freopen(errFile.c_str(), "w", stderr))
                ::_exit(127);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            ::execv(tool.c_str(), argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        RunResult r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(outFile);
        r.err = slurp(errFile);
        fs::remove(outFile);
        fs::remove(errFile);
        return r;
    }

    // Renders and reads the result back; fails the test on any error.
    Audio render(std::vector<std::string> args, const std::string& name = "out.wav") {
        args.push_back("-o");
        args.push_back((dir / name).string());
        const RunResult r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        return readWav(dir / name);
    }

    static Audio readWav(const fs::path& path) {
        Audio a;
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        if (!f) {
            ADD_FAILURE() << "cannot read " << path;
            return a;
        }
        a.rate = info.samplerate;
        a.channels = info.channels;
        a.format = info.format;
        a.samples.resize(static_cast<size_t>(info.frames * info.channels));
        sf_readf_float(f, a.samples.data(), info.frames);
        sf_close(f);
        return a;
    }

    fs::path writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    // Only the files the test itself made are in the folder.
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir tmp;
    const fs::path& dir = tmp.path();
};

// A held note on a plain sine: no filter movement, no effects.
const std::vector<std::string> kPlainSine = {
    "--set", "Waveform=SINE",    "--set", "Cutoff=14 kHz",  "--set", "Resonance=0",          "--set", "Envelope=0",
    "--set", "Accent=0",         "--set", "Filter drive=0", "--set", "Distortion dry/wet=0", "--set", "Delay dry/wet=0",
    "--set", "Reverb dry/wet=0", "--set", "Glide=0",
};

ByteVector heldNote(int key, double seconds, int bendValue = -1) {
    TrackBuilder t;
    t.tempo(0, 500000);
    if (bendValue >= 0) t.pitchBend(0, bendValue);
    t.noteOn(0, key, 100).noteOff(static_cast<std::uint32_t>(seconds * 960), key).end(); // 960 ticks per second
    return makeSmf(0, 480, {t});
}

// Frequency from upward zero crossings with linear interpolation, over
// frames [from, to) of the left channel.
double measureFrequency(const Audio& a, size_t from, size_t to) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        const double x0 = a.samples[2 * (i - 1)], x1 = a.samples[2 * i];
        if (x0 < 0.0 && x1 >= 0.0) {
            const double t = static_cast<double>(i - 1) + x0 / (x0 - x1);
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }
    return crossings > 0 ? crossings * a.rate / (last - first) : 0.0;
}

TEST_F(RenderTool, DemoRendersAFiniteAudibleStereoFileWithinRange) {
    const RunResult r = run({"--length", "4", "--tail", "1", "-o", (dir / "demo.wav").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Peak "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("RMS "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Real-time factor "), std::string::npos) << r.out;
    const Audio a = readWav(dir / "demo.wav");
    EXPECT_EQ(a.rate, 48000);
    EXPECT_EQ(a.channels, 2);
    EXPECT_EQ(a.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(a.frames(), 5u * 48000u);
    double peak = 0.0, sum = 0.0;
    for (float v : a.samples) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
        sum += static_cast<double>(v) * v;
    }
    EXPECT_LE(peak, 0.95);
    EXPECT_GT(std::sqrt(sum / static_cast<double>(a.samples.size())), 0.005);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"demo.wav"}); // no temporary left over
}

TEST_F(RenderTool, SineNotesHaveTheirEqualTemperedPitch) {
    struct Case {
        int key;
        int bend; // 14-bit value, -1 for none
        double hz;
    };
    const Case cases[] = {
        {69, -1, 440.0},
        {81, -1, 880.0},
        {69, 16383, 440.0 * std::pow(2.0, 2.0 / 12.0)}, // full bend up through the MIDI mapping: +2 st
    };
    for (const Case& c : cases) {
        const fs::path midi = writeFile("note.mid", heldNote(c.key, 1.0, c.bend));
        std::vector<std::string> args{midi.string(), "--tail", "0"};
        args.insert(args.end(), kPlainSine.begin(), kPlainSine.end());
        const Audio a = render(args);
        ASSERT_EQ(a.frames(), 48000u);
        const double hz = measureFrequency(a, 12000, 36000);
        EXPECT_NEAR(hz, c.hz, 0.5) << "key " << c.key << " bend " << c.bend;
    }
}

TEST_F(RenderTool, BlockSizeDoesNotChangeTheResult) {
    const Audio one = render({"--length", "1.5", "--tail", "0.5", "--block", "1"}, "one.wav");
    const Audio big = render({"--length", "1.5", "--tail", "0.5", "--block", "512"}, "big.wav");
    const Audio odd = render({"--length", "1.5", "--tail", "0.5", "--block", "77"}, "odd.wav");
    ASSERT_EQ(one.samples.size(), big.samples.size());
    ASSERT_EQ(one.samples.size(), odd.samples.size());
    EXPECT_EQ(std::memcmp(one.samples.data(), big.samples.data(), one.samples.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(one.samples.data(), odd.samples.data(), one.samples.size() * sizeof(float)), 0);
}

TEST_F(RenderTool, TypedValueTextsSetParameters) {
    const std::vector<std::string> base{"--length", "1", "--tail", "0"};
    auto with = [&](std::vector<std::string> extra, const std::string& name) {
        std::vector<std::string> args = base;
        args.insert(args.end(), extra.begin(), extra.end());
        return render(args, name);
    };
    const Audio plain = with({}, "plain.wav");
    const Audio kilo = with({"--set", "Cutoff=1.2 kHz"}, "kilo.wav");
    const Audio hertz = with({"--set", "Cutoff=1200 Hz"}, "hertz.wav");
    const Audio tiny = with({"--set", "Cutoff=1.2 KHZ"}, "tiny.wav"); // 1.2 Hz, clamped to 30 Hz
    ASSERT_EQ(plain.samples.size(), kilo.samples.size());
    EXPECT_EQ(kilo.samples, hertz.samples);
    EXPECT_NE(kilo.samples, plain.samples);
    EXPECT_NE(kilo.samples, tiny.samples);
    EXPECT_NE(plain.samples, tiny.samples);
}

TEST_F(RenderTool, FactoryPresetByNumberByNameAndAsAFileSoundTheSame) {
    const auto& bank = factoryPresetBank();
    PresetData preset;
    preset.name = "Copy of Acid Razor";
    preset.values = bank[6].values;
    PresetBytes bytes;
    std::string message;
    ASSERT_TRUE(writePresetBytes(preset, bytes, message)) << message;
    const fs::path file = writeFile("razor.zorvpreset", bytes);

    const std::vector<std::string> base{"--length", "1", "--tail", "0.2"};
    auto with = [&](const std::string& p, const std::string& name) {
        std::vector<std::string> args = base;
        args.insert(args.end(), {"--preset", p});
        return render(args, name);
    };
    const Audio byNumber = with("7", "n.wav");
    const Audio byName = with("07  Acid Razor", "name.wav");
    const Audio byFile = with(file.string(), "file.wav");
    const Audio other = with("1", "other.wav");
    EXPECT_EQ(byNumber.samples, byName.samples);
    EXPECT_EQ(byNumber.samples, byFile.samples);
    EXPECT_NE(byNumber.samples, other.samples);
}

TEST_F(RenderTool, MappedControllersChangeTheSoundOnlyOnTheMappedChannel) {
    auto file = [&](int channel) {
        TrackBuilder t;
        t.noteOn(0, 45, 100).control(240, 74, 127, channel).noteOff(720, 45).end();
        return makeSmf(0, 480, {t});
    };
    TrackBuilder none;
    none.noteOn(0, 45, 100).noteOff(960, 45).end();
    const Audio plain = render({writeFile("plain.mid", makeSmf(0, 480, {none})).string()}, "plain.wav");
    const Audio mapped = render({writeFile("cc0.mid", file(0)).string()}, "cc0.wav");
    const Audio unmapped = render({writeFile("cc5.mid", file(5)).string()}, "cc5.wav");
    ASSERT_EQ(plain.samples.size(), mapped.samples.size());
    EXPECT_NE(mapped.samples, plain.samples);   // CC 74 on channel 1 moves "Cutoff"
    EXPECT_EQ(unmapped.samples, plain.samples); // other channels map nothing
    // The controller acts from its time on (tick 240: 0.25 s); before, both are the same.
    const size_t before = 12000 * 2;
    EXPECT_TRUE(std::equal(plain.samples.begin(), plain.samples.begin() + before, mapped.samples.begin()));
    EXPECT_NE(plain.samples[before + 2 * 100], mapped.samples[before + 2 * 100]);
}

TEST_F(RenderTool, NotesStartAtTheirTimeThroughTheTempoMap) {
    TrackBuilder conductor;
    conductor.tempo(0, 500000).tempo(480, 1000000).end();
    TrackBuilder notes;
    notes.noteOn(960, 45, 100).noteOff(480, 45).end(); // at 0.5 s + 1 s
    const Audio a = render({writeFile("tempo.mid", makeSmf(1, 480, {conductor, notes})).string(), "--tail", "0.1"});
    ASSERT_EQ(a.frames(), static_cast<size_t>(2.6 * 48000));
    size_t onset = a.frames();
    for (size_t i = 0; i < a.frames(); ++i)
        if (a.samples[2 * i] != 0.0f) {
            onset = i;
            break;
        }
    EXPECT_GE(onset, 72000u);
    EXPECT_LT(onset, 72000u + 48u);
}

TEST_F(RenderTool, PcmFormatsHoldTheSameSignal) {
    const std::vector<std::string> base{"--length", "0.5", "--tail", "0"};
    std::vector<std::string> f = base;
    const Audio flt = render(f, "f.wav");
    struct Case {
        const char* format;
        int subtype;
        double step;
    };
    for (const Case& c :
         {Case{"pcm16", SF_FORMAT_PCM_16, 1.0 / 32768}, Case{"pcm24", SF_FORMAT_PCM_24, 1.0 / 8388608}}) {
        std::vector<std::string> args = base;
        args.insert(args.end(), {"--format", c.format});
        const Audio pcm = render(args, std::string(c.format) + ".wav");
        EXPECT_EQ(pcm.format, SF_FORMAT_WAV | c.subtype) << c.format;
        ASSERT_EQ(pcm.samples.size(), flt.samples.size());
        double worst = 0.0;
        for (size_t i = 0; i < pcm.samples.size(); ++i)
            worst = std::max(worst, std::fabs(static_cast<double>(pcm.samples[i]) - flt.samples[i]));
        EXPECT_LE(worst, c.step) << c.format;
    }
}

// float64 runs the plug-in in 64-bit samples: the same sound as a 32-bit render,
// whose every sample is the 64-bit one rounded to float, with the bits that
// rounding drops still there.
TEST_F(RenderTool, Float64HoldsTheSoundThatFloat32Rounds) {
    const std::vector<std::string> base{"--length", "0.5", "--tail", "0"};
    const Audio narrow = render(base, "f32.wav");
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--format", "float64"});
    render(args, "f64.wav");

    SF_INFO info{};
    SNDFILE* f = sf_open((dir / "f64.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
    std::vector<double> wide(static_cast<size_t>(info.frames * info.channels));
    sf_readf_double(f, wide.data(), info.frames);
    sf_close(f);

    ASSERT_EQ(wide.size(), narrow.samples.size());
    size_t roundingMismatches = 0, finerThanFloat = 0;
    for (size_t i = 0; i < wide.size(); ++i) {
        if (static_cast<float>(wide[i]) != narrow.samples[i]) ++roundingMismatches;
        if (static_cast<double>(static_cast<float>(wide[i])) != wide[i]) ++finerThanFloat;
    }
    EXPECT_EQ(roundingMismatches, 0u);
    EXPECT_GT(finerThanFloat, wide.size() / 2);
}

TEST_F(RenderTool, DamagedPresetFilesFailWithTheReadersMessageAndWriteNothing) {
    PresetData preset;
    preset.name = "Broken";
    PresetBytes good;
    std::string message;
    ASSERT_TRUE(writePresetBytes(preset, good, message)) << message;
    PresetBytes flipped = good;
    flipped[100] ^= 0x01;
    PresetBytes cut(good.begin(), good.end() - 12);
    PresetBytes notOurs = good;
    notOurs[0] = 'X';
    struct Case {
        const char* name;
        PresetBytes bytes;
        const char* message;
    };
    const Case cases[] = {
        {"flipped.zorvpreset", flipped, "The preset is damaged (checksum mismatch)."},
        {"cut.zorvpreset", cut, "The preset is incomplete or invalid."},
        {"other.zorvpreset", notOurs, "This is not a Zorvane .zorvpreset file."},
    };
    for (const Case& c : cases) {
        const fs::path file = writeFile(c.name, c.bytes);
        const RunResult r = run({"--preset", file.string(), "-o", (dir / "never.wav").string()});
        EXPECT_NE(r.exitCode, 0) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(dir / "never.wav")) << c.name;
        fs::remove(file);
    }
}

TEST_F(RenderTool, ErrorsGiveOneLineAndNoOutput) {
    TrackBuilder t;
    t.noteOn(0, 45, 100).end();
    ByteVector damaged = makeSmf(0, 480, {t});
    damaged.resize(damaged.size() - 2);
    const std::string badMidi = writeFile("damaged.mid", damaged).string();
    struct Case {
        std::vector<std::string> args;
        const char* expectedPart;
    };
    const Case cases[] = {
        {{(dir / "missing.mid").string()}, "Cannot open the MIDI file"},
        {{badMidi}, "Damaged MIDI file"},
        {{"--preset", "99"}, "Unknown preset \"99\""},
        {{"--preset", "Liquid Circuit"}, "Unknown preset"},
        {{"--preset", (dir / "absent.zorvpreset").string()}, "absent.zorvpreset: "},
        {{"--set", "Cutoff=warm"}, "\"warm\" is not a valid value for Cutoff."},
        {{"--set", "Brightness=3"}, "Unknown parameter \"Brightness\""},
        {{"--set", "Cutoff"}, "--set needs NAME=TEXT"},
        {{"--rate", "1000"}, "Invalid sample rate"},
        {{"--block", "0"}, "Invalid block size"},
        {{"--format", "mp3"}, "Unknown format"},
        {{"--frobnicate"}, "Unknown option --frobnicate"},
        {{"--plugin", (dir / "Nope.vst3").string()}, "Plug-in not found"},
        {{"-o", (dir / "no-such-folder" / "x.wav").string()}, "Cannot write"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        if (std::find(args.begin(), args.end(), "-o") == args.end())
            args.insert(args.end(), {"-o", (dir / "never.wav").string()});
        const RunResult r = run(args);
        EXPECT_NE(r.exitCode, 0) << c.expectedPart;
        EXPECT_EQ(r.err.rfind("zorvane-render: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.expectedPart), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Nothing but the inputs the cases made.
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"damaged.mid"});
}

double rmsOf(const Audio& a, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(a.samples[2 * i]) * a.samples[2 * i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

TEST_F(RenderTool, PatternsPlayOnTheSequencerAndMidiKeysTransposeThem) {
    // One held note per bar (tied on, sliding into the next bar's), on a plain sine.
    struct Case {
        int key; // a MIDI key held throughout, -1 for no MIDI file
        double hz;
    };
    const Case cases[] = {{-1, 220.0}, {60, 440.0}, {48, 220.0}, {45, 220.0 * std::pow(2.0, -3.0 / 12.0)}};
    for (const Case& c : cases) {
        std::vector<std::string> args{
            "--pattern", "A3 _ _ _ _ _ _ _ _ _ _ _ _ _ _ _~", "--tempo", "120", "--length", "1", "--tail", "0"};
        if (c.key >= 0) args.insert(args.begin(), writeFile("key.mid", heldNote(c.key, 1.0)).string());
        args.insert(args.end(), kPlainSine.begin(), kPlainSine.end());
        const Audio a = render(args);
        ASSERT_EQ(a.frames(), 48000u);
        EXPECT_NEAR(measureFrequency(a, 12000, 36000), c.hz, 0.5) << "key " << c.key;
    }
}

TEST_F(RenderTool, PatternStepsSoundOnTheirSixteenths) {
    // 120 BPM at 48 kHz: 6000 samples a step; a plain step sounds for the first half.
    std::vector<std::string> args{"--pattern", "A2 - - - A2! - A2 -", "--tempo", "120", "--length", "1", "--tail", "0"};
    args.insert(args.end(), kPlainSine.begin(), kPlainSine.end());
    const Audio a = render(args);
    ASSERT_EQ(a.frames(), 48000u); // the pattern's eight steps once
    const double first = rmsOf(a, 500, 2500);
    EXPECT_GT(first, 0.01);
    for (const size_t step : {4u, 6u})
        EXPECT_GT(rmsOf(a, step * 6000 + 500, step * 6000 + 2500), 0.5 * first) << step;
    // Before its step a note is not heard yet; a rest three steps after one is quiet.
    EXPECT_LT(rmsOf(a, 4 * 6000 - 2000, 4 * 6000), 0.1 * first);
    EXPECT_LT(rmsOf(a, 3 * 6000, 4 * 6000 - 2000), 0.1 * first);
}

TEST_F(RenderTool, PatternTextsThatAreNotStepsAreRefusedByStep) {
    struct Case {
        const char* text;
        const char* expectedPart;
    };
    const Case cases[] = {
        {"C2 H2", "Step 2 \"H2\" is not a step"}, {"C2! C2 C3~ C2 - D#2 C2! G1~ x", "Step 9 \"x\""},
        {"C2 -!", "Step 2 \"-!\" is a rest"},     {"C1 C4", "Step 2 \"C4\" is too far"},
        {"", "The pattern has no steps."},        {"C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2", "at most 16"},
    };
    for (const Case& c : cases) {
        const RunResult r = run({"--pattern", c.text, "-o", (dir / "never.wav").string()});
        EXPECT_EQ(r.exitCode, 2) << c.text;
        EXPECT_EQ(r.err.rfind("zorvane-render: Invalid --pattern: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.expectedPart), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_TRUE(filesInDir().empty());
    // The README's example is accepted and plays.
    const Audio a = render({"--pattern", "C2! C2 C3~ C2 - D#2 C2! G1~", "--length", "2", "--tail", "0.5"});
    EXPECT_GT(rmsOf(a, 0, a.frames()), 0.005);
}

TEST_F(RenderTool, SnapshotOptionsAreParsed) {
    // Whether or not the editor snapshot is built in, bad snapshot options are refused.
    for (const char* page : {"8", "-1", "x"}) {
        const RunResult r = run({"--snapshot", (dir / "s.png").string(), "--page", page});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find("Invalid page"), std::string::npos) << r.err;
    }
    const RunResult r = run({"--snapshot", (dir / "s.png").string(), "--scale", "0"});
    EXPECT_NE(r.err.find("Invalid scale"), std::string::npos) << r.err;
}

} // namespace
} // namespace zorvane::test

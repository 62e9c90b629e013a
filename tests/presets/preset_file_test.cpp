#include "presets/preset_file.h"

#include "params/param_specs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace zorvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds an image field by field, independently of the writer, so a test can
// break exactly one thing. The checksum is correct unless told otherwise.
struct ImageBuilder {
    std::string magic = "ZRVPREST";
    std::uint32_t version = 1;
    std::string name = "Test";
    std::int64_t nameLengthField = -1; // -1: the real length
    std::int64_t recordCountField = -1;
    std::vector<std::pair<std::uint32_t, double>> records{{3, 0.5}};
    bool breakChecksum = false;

    static void u32(PresetBytes& b, std::uint32_t v) {
        for (int s = 0; s < 32; s += 8)
            b.push_back(static_cast<std::uint8_t>(v >> s));
    }

    PresetBytes build() const {
        PresetBytes b(magic.begin(), magic.end());
        u32(b, version);
        u32(b, nameLengthField < 0 ? static_cast<std::uint32_t>(name.size())
                                   : static_cast<std::uint32_t>(nameLengthField));
        u32(b, recordCountField < 0 ? static_cast<std::uint32_t>(records.size())
                                    : static_cast<std::uint32_t>(recordCountField));
        b.insert(b.end(), name.begin(), name.end());
        for (const auto& [id, value] : records) {
            u32(b, id);
            const auto bits = std::bit_cast<std::uint64_t>(value);
            for (int s = 0; s < 64; s += 8)
                b.push_back(static_cast<std::uint8_t>(bits >> s));
        }
        u32(b, presetCrc32(b) ^ (breakChecksum ? 1u : 0u));
        return b;
    }
};

std::uint32_t readU32(const PresetBytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

PresetData sentinelPreset() {
    PresetData p;
    p.name = "untouched";
    p.values.fill(0.125);
    return p;
}

// Reads `image`, expecting failure with `message` and `out` left alone.
void expectRejected(const PresetBytes& image, const std::string& message) {
    PresetData out = sentinelPreset();
    std::string got;
    EXPECT_FALSE(readPresetBytes(image, out, got));
    EXPECT_EQ(got, message);
    EXPECT_EQ(out.name, "untouched");
    for (double v : out.values)
        EXPECT_EQ(v, 0.125);
}

TEST(PresetCrc32, MatchesTheStandardCheckValues) {
    const std::string check = "123456789";
    EXPECT_EQ(presetCrc32({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
    EXPECT_EQ(presetCrc32({}), 0x00000000u);
    const std::uint8_t zero[1] = {0};
    EXPECT_EQ(presetCrc32(zero), 0xD202EF8Du);
}

TEST(PresetFile, RoundTripKeepsNameAndEverySoundValueBitForBit) {
    PresetData p;
    p.name = "Caf\xC3\xA9 \xF0\x9F\x8E\xB9 Acid";
    for (std::size_t i = 0; i < kParamCount; ++i)
        p.values[i] = std::fmod(0.1 + 0.6180339887 * double(i), 1.0);
    p.values[ParamId::Waveform] = 0.0;
    p.values[ParamId::Transpose] = 1.0;
    p.values[ParamId::Cutoff] = std::numeric_limits<double>::denorm_min();
    p.values[ParamId::Resonance] = std::nextafter(1.0, 0.0);
    p.values[ParamId::GatorPattern] = 1.0 / 3.0;
    // Performance controls are neither validated nor stored.
    p.values[ParamId::PitchBend] = kNaN;
    p.values[ParamId::Bypass] = 7.0;

    PresetBytes image;
    std::string message;
    ASSERT_TRUE(writePresetBytes(p, image, message)) << message;

    PresetData back = sentinelPreset();
    ASSERT_TRUE(readPresetBytes(image, back, message)) << message;
    EXPECT_EQ(back.name, p.name);
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const ParamId id = paramAt(i);
        const double expected = isPerformanceControl(id) ? normalizedDefaults()[i] : p.values[i];
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back.values[i]), std::bit_cast<std::uint64_t>(expected)) << "id " << i;
    }
}

TEST(PresetFile, WriterLayoutIsHeaderNameEightyRecordsInIdOrderAndChecksum) {
    PresetData p;
    p.name = "My Acid Preset";
    p.values[ParamId::Cutoff] = 0.25;
    PresetBytes image;
    std::string message;
    ASSERT_TRUE(writePresetBytes(p, image, message));

    ASSERT_EQ(image.size(), 998u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 8), "ZRVPREST");
    EXPECT_EQ(readU32(image, 8), 1u);
    EXPECT_EQ(readU32(image, 12), 14u);
    EXPECT_EQ(readU32(image, 16), 80u);
    EXPECT_EQ(std::string(image.begin() + 20, image.begin() + 34), "My Acid Preset");

    std::vector<std::uint32_t> ids;
    for (std::size_t r = 0; r < 80; ++r)
        ids.push_back(readU32(image, 34 + 12 * r));
    std::vector<std::uint32_t> expected;
    for (std::uint32_t id = 0; id < 85; ++id)
        if (id < 26 || id > 30) expected.push_back(id);
    EXPECT_EQ(ids, expected);

    // Record for ID 3 is the fourth; its value bytes are the double's bit pattern, little-endian.
    std::uint64_t bits = 0;
    for (int k = 7; k >= 0; --k)
        bits = bits << 8 | image[34 + 12 * 3 + 4 + std::size_t(k)];
    EXPECT_EQ(std::bit_cast<double>(bits), 0.25);

    EXPECT_EQ(readU32(image, 994), presetCrc32({image.data(), 994}));
}

TEST(PresetFile, WriterRefusesBadNamesBeforeBadValuesAndLeavesImageAlone) {
    struct Case {
        const char* what;
        std::string name;
        ParamId id;
        double value;
        const char* message;
    };
    const std::string nameMsg = "Use a non-empty name (up to 512 UTF-8 bytes), without control characters.";
    const std::string valueMsg = "Invalid sound setting. The preset was not saved.";
    const Case cases[] = {
        {"empty name", "", ParamId::Cutoff, 0.5, nameMsg.c_str()},
        {"513 bytes", std::string(513, 'a'), ParamId::Cutoff, 0.5, nameMsg.c_str()},
        {"name wins over value", "a\tb", ParamId::Cutoff, kNaN, nameMsg.c_str()},
        {"NaN", "ok", ParamId::Cutoff, kNaN, valueMsg.c_str()},
        {"infinity", "ok", ParamId::Waveform, std::numeric_limits<double>::infinity(), valueMsg.c_str()},
        {"above 1", "ok", ParamId::GatorPattern, 1.0000001, valueMsg.c_str()},
        {"below 0", "ok", ParamId::Output, -0.0000001, valueMsg.c_str()},
        {"first after the skipped block", "ok", ParamId::DelayLongSync, 2.0, valueMsg.c_str()},
    };
    for (const Case& c : cases) {
        PresetData p;
        p.name = c.name;
        p.values[c.id] = c.value;
        PresetBytes image{1, 2, 3};
        std::string message;
        EXPECT_FALSE(writePresetBytes(p, image, message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(image, (PresetBytes{1, 2, 3})) << c.what;
        EXPECT_FALSE(isWritablePreset(p)) << c.what;
    }

    PresetData edges;
    edges.name = std::string(512, 'x');
    edges.values[ParamId::Cutoff] = 0.0;
    edges.values[ParamId::Resonance] = 1.0;
    edges.values[ParamId::SustainPedal] = kNaN;
    PresetBytes image;
    std::string message;
    EXPECT_TRUE(writePresetBytes(edges, image, message)) << message;
    EXPECT_EQ(image.size(), 984u + 512u);
    EXPECT_TRUE(isWritablePreset(edges));
}

TEST(PresetFile, ReaderRejectionsEachGiveTheirMessage) {
    const std::string notPreset = "This is not a Zorvane .zorvpreset file.";
    const std::string version = "This preset uses an unsupported format version.";
    const std::string incomplete = "The preset is incomplete or invalid.";
    const std::string checksum = "The preset is damaged (checksum mismatch).";
    const std::string badName = "The preset name is invalid.";
    const std::string unknown = "The preset contains unknown or duplicate settings.";
    const std::string badValue = "The preset contains an invalid sound setting.";

    struct Case {
        const char* what;
        PresetBytes image;
        std::string message;
    };
    auto with = [](auto change) {
        ImageBuilder b;
        change(b);
        return b.build();
    };
    const PresetBytes valid = ImageBuilder{}.build();
    std::vector<Case> cases = {
        {"empty", {}, notPreset},
        {"23 bytes", PresetBytes(valid.begin(), valid.begin() + 23), notPreset},
        {"24 bytes: past the size check", with([](ImageBuilder& b) { b.name.clear(), b.records.clear(); }), incomplete},
        {"65537 bytes", with([](ImageBuilder& b) { b.name = std::string(65537 - 36, 'a'); }), notPreset},
        {"first magic byte", with([](ImageBuilder& b) { b.magic[0] = 'X'; }), notPreset},
        {"last magic byte", with([](ImageBuilder& b) { b.magic[7] = 't'; }), notPreset},
        {"version 0", with([](ImageBuilder& b) { b.version = 0; }), version},
        {"version 2", with([](ImageBuilder& b) { b.version = 2; }), version},
        {"name length 513", with([](ImageBuilder& b) { b.name = std::string(513, 'a'); }), incomplete},
        {"huge name length", with([](ImageBuilder& b) { b.nameLengthField = 0xFFFFFFFF; }), incomplete},
        {"zero records", with([](ImageBuilder& b) { b.records.clear(); }), incomplete},
        {"86 records", with([](ImageBuilder& b) {
             b.records.assign(86, {3, 0.5});
         }),
         incomplete},
        {"huge record count", with([](ImageBuilder& b) { b.recordCountField = 0x40000000; }), incomplete},
        {"count says one more", with([](ImageBuilder& b) { b.recordCountField = 2; }), incomplete},
        {"name length one short", with([](ImageBuilder& b) { b.nameLengthField = 3; }), incomplete},
        {"checksum", with([](ImageBuilder& b) { b.breakChecksum = true; }), checksum},
        {"empty name", with([](ImageBuilder& b) { b.name.clear(); }), badName},
        {"only blanks", with([](ImageBuilder& b) { b.name = "   "; }), badName},
        {"overlong UTF-8", with([](ImageBuilder& b) { b.name = "a\xC0\xAF"; }), badName},
        {"ID 85", with([](ImageBuilder& b) {
             b.records = {{85, 0.5}};
         }),
         unknown},
        {"ID 30", with([](ImageBuilder& b) {
             b.records = {{30, 0.5}};
         }),
         unknown},
        {"ID 26", with([](ImageBuilder& b) {
             b.records = {{26, 0.5}};
         }),
         unknown},
        {"duplicate", with([](ImageBuilder& b) {
             b.records = {{3, 0.5}, {4, 0.5}, {3, 0.5}};
         }),
         unknown},
        {"1.0000001", with([](ImageBuilder& b) {
             b.records = {{3, 1.0000001}};
         }),
         badValue},
        {"-0.0000001", with([](ImageBuilder& b) {
             b.records = {{3, -0.0000001}};
         }),
         badValue},
        {"NaN", with([](ImageBuilder& b) {
             b.records = {{3, kNaN}};
         }),
         badValue},
        {"-infinity", with([](ImageBuilder& b) {
             b.records = {{84, -std::numeric_limits<double>::infinity()}};
         }),
         badValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRejected(c.image, c.message);
    }
}

TEST(PresetFile, ReaderChecksRunInOrderTheFirstFailureDecides) {
    struct Case {
        const char* what;
        ImageBuilder builder;
        std::string message;
    };
    auto make = [](auto change) {
        ImageBuilder b;
        change(b);
        return b;
    };
    const Case cases[] = {
        {"bad magic over bad version", make([](ImageBuilder& b) { b.magic[3] = '?', b.version = 2; }),
         "This is not a Zorvane .zorvpreset file."},
        {"version before checksum", make([](ImageBuilder& b) { b.version = 2, b.breakChecksum = true; }),
         "This preset uses an unsupported format version."},
        {"version before lengths", make([](ImageBuilder& b) { b.version = 7, b.recordCountField = 0; }),
         "This preset uses an unsupported format version."},
        {"lengths before checksum", make([](ImageBuilder& b) { b.recordCountField = 0, b.breakChecksum = true; }),
         "The preset is incomplete or invalid."},
        {"checksum before name", make([](ImageBuilder& b) { b.name = "a\nb", b.breakChecksum = true; }),
         "The preset is damaged (checksum mismatch)."},
        {"name before records", make([](ImageBuilder& b) {
             b.name = "\x7F", b.records = {{85, kNaN}};
         }),
         "The preset name is invalid."},
        {"records in file order: value first", make([](ImageBuilder& b) {
             b.records = {{5, 2.0}, {5, 0.5}};
         }),
         "The preset contains an invalid sound setting."},
        {"records in file order: unknown first", make([](ImageBuilder& b) {
             b.records = {{99, 0.5}, {5, 2.0}};
         }),
         "The preset contains unknown or duplicate settings."},
        {"ID check before value check in one record", make([](ImageBuilder& b) {
             b.records = {{28, kNaN}};
         }),
         "The preset contains unknown or duplicate settings."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRejected(c.builder.build(), c.message);
    }
}

TEST(PresetFile, AnySingleChangedByteAfterTheLengthFieldsIsAChecksumMismatch) {
    PresetData p;
    p.name = "Flip";
    PresetBytes image;
    std::string message;
    ASSERT_TRUE(writePresetBytes(p, image, message));
    for (std::size_t at = 20; at < image.size(); ++at) {
        for (std::uint8_t mask : {std::uint8_t{0x01}, std::uint8_t{0x80}}) {
            PresetBytes damaged = image;
            damaged[at] ^= mask;
            SCOPED_TRACE("offset " + std::to_string(at));
            expectRejected(damaged, "The preset is damaged (checksum mismatch).");
        }
    }
}

TEST(PresetFile, ReaderAcceptsFewRecordsInAnyOrderOthersStayDefault) {
    ImageBuilder b;
    b.name = "Sparse";
    b.records = {{84, 1.0}, {3, 0.0}, {57, 0.75}};
    PresetData out = sentinelPreset();
    std::string message;
    ASSERT_TRUE(readPresetBytes(b.build(), out, message)) << message;
    EXPECT_EQ(out.name, "Sparse");
    for (std::size_t i = 0; i < kParamCount; ++i) {
        double expected = normalizedDefaults()[i];
        if (i == 84) expected = 1.0;
        if (i == 3) expected = 0.0;
        if (i == 57) expected = 0.75;
        EXPECT_EQ(out.values[i], expected) << "id " << i;
    }

    // All 85 slots minus the five performance controls, plus the largest name.
    ImageBuilder full;
    full.name = std::string(512, 'n');
    full.records.clear();
    for (int id = 84; id >= 0; --id)
        if (id < 26 || id > 30) full.records.push_back({static_cast<std::uint32_t>(id), 0.5});
    ASSERT_TRUE(readPresetBytes(full.build(), out, message)) << message;
    EXPECT_EQ(out.name.size(), 512u);
    EXPECT_EQ(out.values[ParamId::Waveform], 0.5);
    EXPECT_EQ(out.values[ParamId::Bypass], normalizedDefaults()[ParamId::Bypass]);
}

TEST(PresetName, ValidationRules) {
    struct Case {
        std::string name;
        bool valid;
        const char* what;
    };
    const Case cases[] = {
        {"", false, "empty"},
        {"A", true, "one letter"},
        {std::string(512, 'a'), true, "512 bytes"},
        {std::string(513, 'a'), false, "513 bytes"},
        {std::string(510, 'a') + "\xC3\xA9", true, "512 bytes ending in a 2-byte letter"},
        {" ", false, "one blank"},
        {"    ", false, "only blanks"},
        {" a ", true, "blanks around a letter"},
        {"a\tb", false, "tab"},
        {"a\nb", false, "line feed"},
        {"a\rb", false, "carriage return"},
        {std::string("a\0b", 3), false, "NUL"},
        {"a\x7F", false, "DEL"},
        {"Caf\xC3\xA9 cr\xC3\xA8me", true, "accented letters"},
        {"\xC2\x80\xC2\x9F", true, "U+0080 and U+009F"},
        {"\xEF\xBF\xBF", true, "U+FFFF"},
        {"\xF0\x9F\x8E\xB9", true, "4-byte sequence"},
        {"\xF4\x8F\xBF\xBF", true, "U+10FFFF"},
        {"a\xC0\xAF", false, "overlong 2-byte (C0)"},
        {"\xC1\xBF", false, "overlong 2-byte (C1)"},
        {"\xE0\x80\xAF", false, "overlong 3-byte"},
        {"\xF0\x8F\xBF\xBF", false, "overlong 4-byte"},
        {"\xED\xA0\x80", false, "high surrogate"},
        {"\xED\xBF\xBF", false, "low surrogate"},
        {"\xF4\x90\x80\x80", false, "above U+10FFFF"},
        {"\xF5\x80\x80\x80", false, "lead F5"},
        {"\xFF", false, "lead FF"},
        {"a\x80", false, "stray continuation"},
        {"\xC3", false, "truncated 2-byte"},
        {"\xE2\x82", false, "truncated 3-byte"},
        {"\xF0\x9F\x8E", false, "truncated 4-byte"},
        {"\xC3\x28", false, "bad continuation"},
        {"\xE2\x28\xA1", false, "bad continuation in 3-byte"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidPresetName(c.name), c.valid) << c.what;
}

} // namespace
} // namespace zorvane

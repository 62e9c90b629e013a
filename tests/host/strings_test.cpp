#include "host/strings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zorvane::host {
namespace {

TEST(Strings, Utf8AndUtf16RoundTrip) {
    const std::string cases[] = {"", "Cutoff", "1.20 kHz", "Caf\xC3\xA9 \xE2\x82\xAC", "\xF0\x9F\x8E\xB9 keys"};
    for (const std::string& text : cases) {
        std::u16string wide = toUtf16(text);
        wide.push_back(0);
        EXPECT_EQ(toUtf8(reinterpret_cast<const Steinberg::Vst::TChar*>(wide.data())), text);
    }
    EXPECT_EQ(toUtf16("\xF0\x9F\x8E\xB9").size(), 2u); // one code point, a surrogate pair
}

TEST(Strings, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong: two invalid bytes
        {"a\xE2\x82", u"a\uFFFD\uFFFD"},         // truncated sequence at the end
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toUtf16(c.utf8), c.utf16);

    const Steinberg::Vst::TChar lone[] = {0xD800, u'x', 0};
    EXPECT_EQ(toUtf8(lone), "\xEF\xBF\xBDx");
}

TEST(Strings, String128IsTruncatedAndTerminated) {
    Steinberg::Vst::String128 out;
    std::fill(std::begin(out), std::end(out), Steinberg::Vst::TChar(u'#'));
    copyToString128(std::string(300, 'a'), out);
    EXPECT_EQ(out[126], u'a');
    EXPECT_EQ(out[127], 0);
    EXPECT_EQ(toUtf8(out).size(), 127u);
    // A text unit limit stops reading an unterminated buffer.
    const Steinberg::Vst::TChar abc[] = {u'a', u'b', u'c'};
    EXPECT_EQ(toUtf8(abc, 2), "ab");
}

TEST(Strings, PathsCarryUtf8NamesOnEveryPlatform) {
    namespace fs = std::filesystem;
    for (const std::string text : {"Zorvane.vst3", "Caf\xC3\xA9/\xE2\x82\xAC.zorvpreset", "\xF0\x9F\x8E\xB9 keys"}) {
        const fs::path p = pathFromUtf8(text);
        // The standard's own UTF-8 conversion, not the narrow (ANSI on Windows) one.
        EXPECT_EQ(p, fs::path(std::u8string(text.begin(), text.end()))) << text;
        EXPECT_EQ(utf8FromPath(p), text);
    }
    // Malformed text never throws; where paths are UTF-16 it becomes U+FFFD.
    const fs::path bad = pathFromUtf8("a\xFF"
                                      "b");
    if constexpr (sizeof(fs::path::value_type) == 2) {
        EXPECT_EQ(utf8FromPath(bad), "a\xEF\xBF\xBD"
                                     "b");
        const fs::path loneSurrogate(fs::path::string_type{fs::path::value_type(0xD800), fs::path::value_type('x')});
        EXPECT_EQ(utf8FromPath(loneSurrogate), "\xEF\xBF\xBDx");
    } else {
        EXPECT_EQ(utf8FromPath(bad), "a\xFF"
                                     "b");
    }
}

} // namespace
} // namespace zorvane::host

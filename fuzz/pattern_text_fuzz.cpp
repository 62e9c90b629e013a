// Pattern texts as zorvane-render's --pattern reads them. An accepted text gives
// a valid pattern whose own text reads back to the same pattern; a refused one
// leaves the pattern alone and says why.

#include "fuzz_check.h"

#include "sequencer/pattern_text.h"

#include <string>

using namespace zorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Pattern marked;
    marked.length = 5;
    marked.baseOctave = 6;
    Pattern pattern = marked;
    std::string message;
    if (!parsePatternText(text, pattern, message)) {
        FUZZ_REQUIRE(pattern == marked, "a refused text changed the pattern");
        FUZZ_REQUIRE(!message.empty(), "a refused text without a reason");
        return 0;
    }
    FUZZ_REQUIRE(isValidPattern(pattern), "an accepted text gives a pattern out of range");
    Pattern again;
    FUZZ_REQUIRE(parsePatternText(patternText(pattern), again, message), "a pattern's own text is refused");
    FUZZ_REQUIRE(again == pattern, "a pattern's own text reads back differently");
    return 0;
}

// Typed parameter texts. The first byte picks the parameter, the rest is the
// text. An accepted text gives a finite value in [0, 1]; the text shown for
// that value parses again, to a value that shows the same within the shown
// precision.

#include "fuzz_check.h"

#include "params/param_specs.h"
#include "params/param_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

using namespace zorvane;

namespace {

// Half a unit of the last digit a display text shows, in the parameter's own
// unit: "450 Hz" -> 0.5, "1.35 kHz" -> 5, "0.35 Hz" -> 0.005. A text without
// digits is a word, and words stand for whole plain values or for a band
// narrower than one unit ("CENTER", "AUTO", "OFF").
double displayResolution(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == text.size()) return 0.5;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    int decimals = 0;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            ++decimals;
    double r = 0.5 * std::pow(10.0, -decimals);
    if (text.find("kHz") != std::string::npos) r *= 1000.0;
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ParamId id = paramAt(data[0] % kParamCount);
    const std::string_view typed(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::optional<double> parsed = parseParamText(id, typed);
    if (!parsed) return 0;
    FUZZ_REQUIRE(std::isfinite(*parsed) && fuzz::isNormalized(*parsed),
                 "an accepted text gives a value outside [0, 1]");

    const std::string shown = formatParamValue(id, *parsed);
    const std::optional<double> reparsed = parseParamText(id, shown);
    FUZZ_REQUIRE(reparsed.has_value(), "the text shown for a value does not parse");
    FUZZ_REQUIRE(fuzz::isNormalized(*reparsed), "a shown text parses outside [0, 1]");
    const double plain = normalizedToPlain(id, *parsed);
    const double replain = normalizedToPlain(id, *reparsed);
    const double slack = displayResolution(shown) + 1e-9 * std::max(1.0, std::fabs(plain));
    if (std::fabs(replain - plain) > slack) {
        std::fprintf(stderr,
                     "parameter %s: typed value %.17g (plain %.17g) shows \"%s\", which parses to plain %.17g\n",
                     specOf(id).name, *parsed, plain, shown.c_str(), replain);
        FUZZ_REQUIRE(false, "the shown text stands for another value");
    }
    return 0;
}

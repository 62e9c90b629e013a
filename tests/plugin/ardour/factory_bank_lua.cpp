// Writes the factory bank as a Lua table for the host session test:
//
//   FACTORY = {
//     { label = "01  Liquid Circuit", values = { ["Waveform"] = 0, ... } },
//     ...
//   }
//
// The values are the sound parameters in their own units, as a host shows
// them; the performance controls are left out, since choosing a preset never
// moves them. The host's list and the values it shows after loading a preset
// are checked against this, which comes from the bank itself, not from the
// plug-in as the host sees it.
#include "params/param_specs.h"
#include "presets/factory_bank.h"

#include <cstdio>
#include <string>

namespace {

std::string luaString(const char* text) {
    std::string s = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\') s += '\\';
        s += *c;
    }
    return s + "\"";
}

} // namespace

int main() {
    using namespace zorvane;
    std::printf("FACTORY = {\n");
    for (const FactoryPreset& preset : factoryPresetBank()) {
        std::printf("  { label = %s, values = {\n", luaString(preset.name).c_str());
        for (std::size_t i = 0; i < kParamCount; ++i) {
            const ParamId id = paramAt(i);
            if (isPerformanceControl(id)) continue;
            std::printf("    [%s] = %.17g,\n", luaString(specOf(id).name).c_str(),
                        normalizedToPlain(id, preset.values[i]));
        }
        std::printf("  } },\n");
    }
    std::printf("}\n");
    return 0;
}

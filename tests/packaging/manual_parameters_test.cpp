#include "tools/manual/manual_parameters.h"
#include "tools/manual/manual_sections.h"

#include "params/param_specs.h"
#include "sequencer/sequencer_params.h"

#include <gtest/gtest.h>

#include <set>

namespace zorvane::manual {
namespace {

// The sound parameters and the step sequencer's, without the step it reports back.
std::size_t userParameterCount() {
    std::size_t count = kParamCount;
    for (const SequencerParamSpec& spec : kSequencerParamSpecs)
        if (!spec.readOnly) ++count;
    return count;
}

TEST(ManualParameters, EveryHostParameterHasExactlyOneRow) {
    std::multiset<std::uint32_t> ids;
    std::set<std::string> titles;
    for (const ManualParameterGroup& group : manualParameterGroups()) {
        EXPECT_TRUE(titles.insert(group.title).second) << group.title;
        for (const ManualParameter& row : group.rows) {
            ids.insert(row.id);
            EXPECT_FALSE(row.note.empty()) << row.name;
        }
    }
    for (std::uint32_t id = 0; id < kParamCount; ++id)
        EXPECT_EQ(ids.count(id), 1u) << "parameter " << id;
    for (const SequencerParamSpec& spec : kSequencerParamSpecs)
        EXPECT_EQ(ids.count(static_cast<std::uint32_t>(spec.id)), spec.readOnly ? 0u : 1u) << spec.name;
    EXPECT_EQ(ids.size(), userParameterCount());
}

TEST(ManualParameters, RowsShowWhatTheHostAndTheEditorShow) {
    const auto groups = manualParameterGroups();
    const struct {
        ParamId id;
        const char* values;
        const char* defaultText;
        const char* scale;
        const char* control;
        const char* help;
    } cases[] = {
        {ParamId::Cutoff, "30 Hz to 14.00 kHz", "450 Hz", "logarithmic", "CUTOFF knob (always shown)", ""},
        {ParamId::Waveform, "SAW UP, SAW DOWN, SINE, SQUARE", "SAW UP", "4 steps", "WAVE menu (always shown)",
         "Click to choose a waveform. SAW DOWN is a descending ramp."},
        {ParamId::Octave, "-3 oct to +3 oct", "0 oct", "7 steps", "OCTAVE knob (always shown)",
         "-3 to +3 octaves. Transposes the main oscillator and sub together."},
        {ParamId::ReverbDecay, "AUTO to 20.0 s", "AUTO", "linear", "DECAY knob (REVERB page)",
         "AUTO keeps the original decay. Turn up for a time in seconds."},
        {ParamId::MonoCheck, "MONO CHECK: OFF, MONO CHECK: ON", "MONO CHECK: OFF", "2 steps",
         "MONO CHECK switch (SPATIALIZER page)",
         "Click to sum the final output to mono, including dry/wet and all effects. Switch OFF to return to stereo."},
        {ParamId::DelayLongSync, "STANDARD, 1/2, 3/4, 1/1", "STANDARD", "4 steps",
         "SYNC menu, its last three choices (DELAY / ECHO page)", ""},
        {ParamId::PitchBend, "-2.0 st to 2.0 st", "0.0 st", "linear", "MIDI only (hidden from the host)", ""},
        {ParamId::Bypass, "0, 1", "0", "2 steps", "the host's bypass switch", ""},
    };
    for (const auto& c : cases) {
        const ManualParameter* row = findManualParameter(groups, static_cast<std::uint32_t>(c.id));
        ASSERT_NE(row, nullptr) << specOf(c.id).name;
        EXPECT_EQ(row->name, specOf(c.id).name);
        EXPECT_EQ(row->values, c.values) << row->name;
        EXPECT_EQ(row->defaultText, c.defaultText) << row->name;
        EXPECT_EQ(row->scale, c.scale) << row->name;
        EXPECT_EQ(row->control, c.control) << row->name;
        EXPECT_EQ(row->help, c.help) << row->name;
    }
    EXPECT_EQ(findManualParameter(groups, kParamCount), nullptr);

    const ManualParameter* swing = findManualParameter(groups, static_cast<std::uint32_t>(SequencerParamId::Swing));
    ASSERT_NE(swing, nullptr);
    EXPECT_EQ(swing->values, "50 % to 75 %");
    EXPECT_EQ(swing->defaultText, "50 %");
    const ManualParameter* pattern = findManualParameter(groups, static_cast<std::uint32_t>(SequencerParamId::Pattern));
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->values, "1, 2, 3, 4, 5, 6, 7, 8");
}

// Lines of a generated section that are table rows, header and rule excluded.
std::size_t tableRows(const std::string& markdown) {
    std::size_t rows = 0, pos = 0;
    while (pos < markdown.size()) {
        std::size_t end = markdown.find('\n', pos);
        if (end == std::string::npos) end = markdown.size();
        const std::string line = markdown.substr(pos, end - pos);
        if (line.rfind("| ", 0) == 0 && line.rfind("| ID ", 0) != 0 && line.rfind("| MIDI message", 0) != 0 &&
            line.rfind("| Preset ", 0) != 0)
            ++rows;
        pos = end + 1;
    }
    return rows;
}

TEST(ManualSections, ListEveryParameterPresetAndMidiMapping) {
    const auto sections = manualSections();
    EXPECT_EQ(tableRows(sections.at("parameters")), userParameterCount());
    EXPECT_EQ(tableRows(sections.at("factory-presets")), 24u);
    // Controllers 1, 64, 71, 74, 120, 123 and pitch bend.
    const std::string& midi = sections.at("midi-controllers");
    EXPECT_EQ(tableRows(midi), 7u);
    EXPECT_NE(midi.find("| Sound controller 5, brightness (controller 74) | Cutoff | 30 Hz to 14.00 kHz |"),
              std::string::npos);
    EXPECT_NE(midi.find("| Pitch bend | Pitch bend | -2.0 st to 2.0 st |"), std::string::npos);
    EXPECT_NE(sections.at("render-options").find("--plugin PATH.vst3"), std::string::npos);
}

} // namespace
} // namespace zorvane::manual

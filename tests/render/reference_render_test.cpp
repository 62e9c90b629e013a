// The plug-in, through the render tool, against the recorded references: a
// change anywhere in the voice, the effects, the parameter mapping or the
// factory bank that moves any sample of any of these sounds by more than 1e-6
// fails here. A change of the sound that is meant is recorded again with
// scripts/update-references.sh.
#include "reference_renders.h"
#include "render_comparison.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> soundNames() {
    std::vector<std::string> names;
    for (const ReferenceSound& sound : referenceSounds({}))
        names.push_back(sound.name);
    return names;
}

class ReferenceRender : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceRender, MatchesTheRecordedRender) {
    TempDir dir;
    const std::vector<ReferenceSound> sounds = referenceSounds(dir.path());
    const auto sound =
        std::find_if(sounds.begin(), sounds.end(), [](const ReferenceSound& s) { return s.name == GetParam(); });
    ASSERT_NE(sound, sounds.end());
    const fs::path wav = dir.path() / (sound->name + ".wav");
    std::string error;
    ASSERT_TRUE(renderReference(ZORVANE_RENDER_TOOL, *sound, wav, error)) << error;

    const fs::path reference = fs::path(ZORVANE_REFERENCES_DIR) / (sound->name + ".flac");
    const RenderComparison c = compareWavFiles(reference, wav);
    ASSERT_EQ(c.error, "");
    EXPECT_EQ(c.samples, 2u * 96000u);
    EXPECT_LE(c.largestDifference, kReferenceTolerance) << "against " << reference;
}

INSTANTIATE_TEST_SUITE_P(Sounds, ReferenceRender, ::testing::ValuesIn(soundNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace zorvane::test

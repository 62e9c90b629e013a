#include "editor/editor_platform.h"
#include "editor/painter.h"
#include "editor/sequencer_layout.h"
#include "editor/sequencer_painter.h"
#include "sequencer/sequencer_params.h"
#include "support/editor_fixture.h"
#include "support/png_image.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zorvane {
namespace {

int colourDistance(Argb a, Argb b) {
    int d = 0;
    for (int shift : {16, 8, 0})
        d = std::max(d, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return d;
}

// A point of the design and the colour a frame must show there, away from text and edges.
struct Probe {
    const char* what;
    float x, y;
    Argb colour;
};

// Inside a step's cell, clear of its text and frame.
Probe cellCorner(const char* what, StepRow row, int step, Argb colour) {
    const Rect r = stepCell(row, step);
    return {what, r.x + 4, r.y + 4, colour};
}
Probe cellMiddle(const char* what, StepRow row, int step, Argb colour) {
    const Rect r = stepCell(row, step);
    return {what, r.x + r.width / 2, r.y + r.height / 2, colour};
}

// Checks every probe on an image of any size (pixel(x, y) in device pixels).
void expectProbes(const std::vector<Probe>& probes, int width, int height, const std::function<Argb(int, int)>& pixel) {
    const double sx = width / 1040.0, sy = height / 780.0;
    for (const Probe& p : probes) {
        const int x = static_cast<int>(p.x * sx);
        const int y = static_cast<int>(p.y * sy);
        const Argb seen = pixel(x, y);
        EXPECT_LE(colourDistance(seen, p.colour), 6)
            << p.what << ": " << std::hex << seen << " at " << std::dec << x << ", " << y;
    }
}

PaintModel sequencerModel() {
    PaintModel m = defaultPaintModel();
    m.sequencer.shown = true;
    m.sequencer.patternIndex = 3;
    Pattern& p = m.sequencer.pattern;
    p.length = 8;
    for (auto& s : p.steps)
        s.kind = StepKind::Note;
    p.steps[2].accent = true;
    p.steps[3].slide = true;
    p.steps[10].accent = true; // past the length
    m.sequencer.playingStep = 5;
    return m;
}

TEST(PaintSequencerPage, PlayingStepLitAndStepsPastTheLengthDrawnAsFrames) {
    struct Scene {
        const char* what;
        PaintModel model;
        std::vector<Probe> probes;
    };
    std::vector<Scene> scenes;
    {
        const PaintModel m = sequencerModel();
        const Rect chosen = patternButtonBox(3);
        const Rect other = patternButtonBox(0);
        scenes.push_back(
            {"playing step 6",
             m,
             {cellCorner("the playing step's number", StepRow::Number, 5, kColorGreen),
              cellCorner("the step before", StepRow::Number, 4, kColorWell),
              cellCorner("the step after", StepRow::Number, 6, kColorWell),
              cellCorner("a step past the length", StepRow::Number, 12, kColorPanel),
              cellMiddle("an accent", StepRow::Accent, 2, kColorOrange),
              cellMiddle("no accent", StepRow::Accent, 1, kColorWell),
              cellMiddle("a slide", StepRow::Slide, 3, kColorGreen),
              cellMiddle("an accent past the length, kept but dark", StepRow::Accent, 10, kColorMonoCheckOn),
              {"the chosen pattern's bar", chosen.x + chosen.width / 2, chosen.y + chosen.height - 1.5f, kColorGreen},
              {"another pattern's foot", other.x + other.width / 2, other.y + other.height - 1.5f, kColorButtonFace},
              {"the page's stripe", 23, 600, kColorGreen},
              {"the generator's stripe", 779, 600, kColorOrange},
              {"between the panels", 770, 600, kColorBackground},
              {"where the first tab's accent was", 30, 419.5, kColorPanel},
              {"where MONO CHECK was", 797, 632, kColorPanel},
              {"the button lit", kSequencerToggleBox.x + 50, kSequencerToggleBox.y + 20, kColorGreen},
              {"the upper half as ever", 23, 200, kColorGreen}}});
    }
    {
        PaintModel m = sequencerModel();
        m.sequencer.playingStep = -1;
        scenes.push_back({"not playing",
                          m,
                          {cellCorner("step 6", StepRow::Number, 5, kColorWell),
                           cellCorner("step 1", StepRow::Number, 0, kColorWell)}});
    }
    {
        PaintModel m = sequencerModel();
        m.sequencer.shown = false;
        m.sequencer.on = true;
        m.currentPage = static_cast<std::int32_t>(EditorPage::AmpEnvelopePage);
        const Rect& b = kSequencerToggleBox;
        scenes.push_back({"hidden, sequencer on",
                          m,
                          {{"the first tab's accent", 30, 419.5, kColorGreen},
                           {"the button's foot", b.x + 50, b.y + 20, kColorPanel},
                           {"the button's lamp", b.x + 11, b.y + b.height / 2, kColorOrange}}});
        m.sequencer.on = false;
        scenes.push_back({"hidden, sequencer off",
                          m,
                          {{"the button's lamp", b.x + 11, b.y + b.height / 2, kColorSequencerLampOff}}});
    }

    struct Size {
        int width, height;
    };
    const Size sizes[] = {{1040, 780}, {2080, 1560}, {1300, 975}};
    for (const Scene& scene : scenes) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(testing::Message() << scene.what << " at " << size.width << " x " << size.height);
            const std::unique_ptr<RasterFrame> f = paintFrame(&makeRasterFrame, scene.model, size.width, size.height);
            ASSERT_NE(f, nullptr);
            expectProbes(scene.probes, size.width, size.height, [&f](int x, int y) { return f->pixel(x, y); });
        }
    }
}

// The real view, with its page shown by a click, as the snapshot interface writes it.
class SequencerSnapshot : public test::EditorFixture {
protected:
    void SetUp() override { attach(); }
    void host(SequencerParamId id, double v) {
        controller->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(id), v);
    }
    test::TempDir out;
};

TEST_F(SequencerSnapshot, ThePageAsShownWithTheControllersPatternAndPlayingStep) {
    Pattern p;
    p.length = 12;
    p.steps[0] = {0, 0, StepKind::Note, true, false};
    p.steps[7] = {7, 1, StepKind::Note, false, true};
    controller->setSequencerPattern(4, p);
    host(SequencerParamId::Pattern, patternIndexToNormalized(4));
    host(SequencerParamId::Sequencer, 1.0);
    host(SequencerParamId::PlayingStep, playingStepToNormalized(7));
    const Rect& b = kSequencerToggleBox;
    click(device(b.x + b.width / 2, b.y + b.height / 2));
    ASSERT_TRUE(editor->sequencer().shown());

    const Rect chosen = patternButtonBox(4);
    const SequencerControl& sw =
        kSequencerControls[static_cast<std::size_t>(sequencerControlIndex(SequencerControlKind::PowerSwitch))];
    const std::vector<Probe> probes{
        cellCorner("the playing step", StepRow::Number, 7, kColorGreen),
        cellCorner("a silent step", StepRow::Number, 6, kColorWell),
        cellCorner("past the length", StepRow::Number, 12, kColorPanel),
        cellMiddle("step 1's accent", StepRow::Accent, 0, kColorOrange),
        cellMiddle("step 8's slide", StepRow::Slide, 7, kColorGreen),
        cellMiddle("no slide", StepRow::Slide, 0, kColorWell),
        {"pattern 5 chosen", chosen.x + chosen.width / 2, chosen.y + chosen.height - 1.5f, kColorGreen},
        {"SEQUENCER: ON", sw.x + 4, sw.y + 4, kColorMonoCheckOn},
    };
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const std::string path = (out.path() / "sequencer.png").string();
        ASSERT_EQ(editor->renderPng(path.c_str(), -1, scale), Steinberg::kResultOk);
        const test::PngImage png(path);
        ASSERT_TRUE(png.ok());
        ASSERT_EQ(png.width(), static_cast<int>(1040 * scale));
        expectProbes(probes, png.width(), png.height(), [&png](int x, int y) { return png.pixel(x, y); });
    }

    // A page asked for by number is that page, without the sequencer over it; the view stays as it is.
    const std::string path = (out.path() / "spatializer.png").string();
    ASSERT_EQ(editor->renderPng(path.c_str(), kOpeningPage, 1.0), Steinberg::kResultOk);
    const test::PngImage spatializer(path);
    ASSERT_TRUE(spatializer.ok());
    EXPECT_LE(colourDistance(spatializer.pixel(22 + 125 * 4 + 4, 419), kColorGreen), 4);
    EXPECT_TRUE(editor->sequencer().shown());
}

} // namespace
} // namespace zorvane

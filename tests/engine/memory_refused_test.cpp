// When the system refuses the memory for the sample lines, preparing fails
// cleanly: nothing is kept half-allocated, the engine is silent instead of
// crashing, the host is told, and a later setup with memory to spare plays.
// This binary supplies the page allocator itself, with a budget.

#include "effects/zeroed_pages.h"
#include "engine_fixture.h"
#include "processor_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zorvane {
namespace {

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();
std::size_t gBudget = kUnlimited; // bytes that may be mapped at once
std::size_t gMapped = 0;

// Lifts the budget again whatever the test's outcome.
struct Budget {
    explicit Budget(std::size_t bytes) { gBudget = bytes; }
    ~Budget() { gBudget = kUnlimited; }
};

constexpr std::size_t kMegabyte = 1 << 20;

} // namespace

void* mapZeroedPages(std::size_t bytes) noexcept {
    if (bytes > gBudget - std::min(gBudget, gMapped)) return nullptr;
    void* p = std::calloc(bytes, 1);
    if (p) gMapped += bytes;
    return p;
}

void unmapZeroedPages(void* pages, std::size_t bytes) noexcept {
    if (!pages) return;
    std::free(pages);
    gMapped -= bytes;
}

namespace {

double peakOf(SynthEngine& e, int samples) {
    double peak = 0.0;
    for (int i = 0; i < samples; ++i) {
        const Stereo f = e.renderSample();
        peak = std::max({peak, std::fabs(f.left), std::fabs(f.right)});
    }
    return peak;
}

// At 384 kHz the two delay lines take 25 MB each and the rest of the chain
// under 5 MB: budgets that refuse the first line, the second, and a later one.
TEST(MemoryRefused, APrepareThatCannotHaveItsLinesHoldsNoneAndIsSilent) {
    for (std::size_t budget : {std::size_t{0}, 30 * kMegabyte, 52 * kMegabyte}) {
        SCOPED_TRACE(budget);
        for (bool preparedBefore : {false, true}) {
            SynthEngine e;
            if (preparedBefore) {
                ASSERT_TRUE(e.prepare(48000.0));
            }
            {
                Budget b(budget);
                EXPECT_FALSE(e.prepare(384000.0));
            }
            EXPECT_FALSE(e.prepared());
            EXPECT_EQ(gMapped, 0u) << "lines were kept after the refusal";
            e.noteOn(45, 1.0, -1);
            EXPECT_EQ(peakOf(e, 4800), 0.0);

            ASSERT_TRUE(e.prepare(384000.0));
            e.noteOn(45, 1.0, -1);
            EXPECT_GT(peakOf(e, 38400), 0.01);
        }
    }
    EXPECT_EQ(gMapped, 0u);
}

TEST(MemoryRefused, SetupReportsOutOfMemoryAndTheProcessorStaysSilentUntilASetupSucceeds) {
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    test::ProcessorRig rig(48000.0, kSample32, 8192, false);
    ProcessSetup setup{kRealtime, kSample32, 8192, 192000.0};
    {
        Budget b(10 * kMegabyte);
        EXPECT_EQ(rig.processor->setupProcessing(setup), kOutOfMemory);
    }
    rig.processor->setActive(true);
    rig.processor->setProcessing(true);
    std::fill(rig.left32.begin(), rig.left32.end(), 1.0f);
    rig.events.addNoteOn(0, 45, 1.0f);
    EXPECT_EQ(rig.process(4800), kResultOk);
    EXPECT_TRUE(std::all_of(rig.left32.begin(), rig.left32.begin() + 4800, [](float x) { return x == 0.0f; }));

    rig.processor->setProcessing(false);
    rig.processor->setActive(false);
    ASSERT_EQ(rig.processor->setupProcessing(setup), kResultOk);
    rig.processor->setActive(true);
    rig.processor->setProcessing(true);
    rig.events.addNoteOn(0, 45, 1.0f);
    rig.process(8192);
    float peak = 0.0f;
    for (int i = 0; i < 8192; ++i)
        peak = std::max(peak, std::fabs(rig.left32[i]));
    EXPECT_GT(peak, 0.01f);
}

} // namespace
} // namespace zorvane

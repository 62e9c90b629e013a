// What the sample lines cost in memory: nothing until the engine is prepared,
// and after that only the pages that were written. mincore() tells which pages
// of a line are resident. Reading a page that was never written maps the
// system's shared zero page, which mincore() also counts, so the checks here
// read only what was written.

#include "effects/building_blocks.h"
#include "engine/engine_fixture.h"
#include "engine/synth_engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace zorvane {
namespace {

std::size_t pageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

std::size_t pagesOf(std::size_t samples) { return (samples * sizeof(double) + pageSize() - 1) / pageSize(); }

// Resident pages of a line's buffer.
std::size_t residentPages(const DelayLine& line) {
    if (line.size() == 0) return 0;
    const std::size_t pages = pagesOf(line.size());
    std::vector<unsigned char> vec(pages);
    void* start = const_cast<double*>(line.buffer.begin());
    EXPECT_EQ(::mincore(start, line.size() * sizeof(double), vec.data()), 0);
    std::size_t n = 0;
    for (unsigned char v : vec)
        n += v & 1;
    return n;
}

// Every sample line of the chain.
void forEachLine(SynthEngine& e, const std::function<void(DelayLine&)>& f) {
    EffectsChain& c = e.stagesForStateInjection().effects;
    f(c.delay.lineLeft);
    f(c.delay.lineRight);
    for (auto& channel : c.reverb.combs)
        for (ReverbComb& comb : channel)
            f(comb.line);
    for (auto& channel : c.reverb.allpasses)
        for (ReverbAllpass& ap : channel)
            f(ap.line);
    f(c.reverb.preDelayLeft);
    f(c.reverb.preDelayRight);
    for (DelayLine& line : c.flanger.lines)
        f(line);
    f(c.spatializer.decorrelatorA.line);
    f(c.spatializer.decorrelatorB.line);
    f(c.spatializer.haasLeft);
    f(c.spatializer.haasRight);
    f(c.spatializer.reflections);
}

std::size_t totalResident(SynthEngine& e) {
    std::size_t n = 0;
    forEachLine(e, [&](DelayLine& line) { n += residentPages(line); });
    return n;
}

std::size_t totalSamples(SynthEngine& e) {
    std::size_t n = 0;
    forEachLine(e, [&](DelayLine& line) { n += line.size(); });
    return n;
}

// The process's resident memory in bytes.
std::size_t processResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * pageSize();
}

TEST(SampleMemory, ALineCostsOnlyThePagesWrittenAndClearingTouchesNoOthers) {
    DelayLine d;
    constexpr std::size_t kLength = 1 << 20; // 8 MB
    ASSERT_TRUE(d.allocate(kLength));
    EXPECT_EQ(residentPages(d), 0u);

    constexpr std::size_t kWritten = 10000;
    for (std::size_t i = 0; i < kWritten; ++i)
        d.write(1.0 + static_cast<double>(i));
    EXPECT_EQ(residentPages(d), pagesOf(kWritten));
    EXPECT_EQ(d.read(1.0), static_cast<double>(kWritten));

    d.clear();
    EXPECT_EQ(residentPages(d), pagesOf(kWritten)); // nothing beyond the written part was touched
    EXPECT_EQ(d.w, 0u);
    for (std::size_t i = 0; i < kWritten; ++i)
        ASSERT_EQ(d.buffer[i], 0.0) << i;

    // Once the index has come round, every sample may hold a value: a clear zeroes them all.
    for (std::size_t i = 0; i < kLength + 3; ++i)
        d.write(0.5);
    EXPECT_EQ(residentPages(d), pagesOf(kLength));
    d.clear();
    for (std::size_t i = 0; i < kLength; ++i)
        ASSERT_EQ(d.buffer[i], 0.0) << i;
    EXPECT_EQ(d.read(static_cast<double>(kLength - 2)), 0.0);
}

TEST(SampleMemory, AnEngineHoldsNoLinesUntilPreparedAndNoResidentPagesUntilItPlays) {
    SynthEngine e;
    EXPECT_EQ(totalSamples(e), 0u);

    for (double rate : {48000.0, 192000.0}) {
        SCOPED_TRACE(rate);
        ASSERT_TRUE(e.prepare(rate));
        e.reset(); // as at activation and when processing stops
        EXPECT_GT(totalSamples(e), static_cast<std::size_t>(2 * 8.2 * rate));
        EXPECT_EQ(totalResident(e), 0u);
    }

    // Playing maps pages: the check above can see them.
    e.noteOn(45, 0.9, -1);
    test::render(e, 19200);
    EXPECT_GT(totalResident(e), pagesOf(2 * 19200));
}

// A chain at rest writes no line: an engine that has only had silence keeps
// no page of its lines, and a rest after a note adds none, nor does the reset
// that may follow it.
TEST(SampleMemory, SilenceTouchesNoPageAndARestAddsNone) {
    test::PreparedEngine e(192000.0);
    test::render(e, 192000 * 10);
    EXPECT_EQ(totalResident(e), 0u) << "ten seconds of silence";
    e.reset();
    EXPECT_EQ(totalResident(e), 0u);

    e.noteOn(45, 0.9, -1);
    test::render(e, 19200);
    e.noteOff(45, -1);
    for (int second = 0; second < 60 && !e.effects().resting; ++second)
        test::render(e, 192000);
    ASSERT_TRUE(e.effects().resting) << "the tails died away within a minute";
    const std::size_t atRest = totalResident(e);
    EXPECT_GT(atRest, 0u);
    test::render(e, 192000 * 10);
    EXPECT_EQ(totalResident(e), atRest) << "ten seconds of rest";
    e.reset();
    EXPECT_EQ(totalResident(e), atRest) << "the reset after the rest";
}

TEST(SampleMemory, TheSameRateKeepsTheLinesAndANewRateGivesTheOldOnesBack) {
    test::PreparedEngine e(192000.0);
    EffectsChain& chain = e.stagesForStateInjection().effects;
    DelayLine& line = chain.delay.lineLeft;
    const double* before = line.buffer.begin();
    // Fill both delay lines all round (25 MB), as a long echo would.
    const std::size_t length = line.size();
    for (std::size_t i = 0; i < length; ++i) {
        line.write(0.25);
        chain.delay.lineRight.write(0.25);
    }

    ASSERT_TRUE(e.prepare(192000.0));
    EXPECT_EQ(line.buffer.begin(), before);
    EXPECT_EQ(line.size(), length);
    for (std::size_t i = 0; i < length; i += 4096)
        ASSERT_EQ(line.buffer[i], 0.0) << i;

    // The lines are resident again after that check; a new rate unmaps them.
    for (std::size_t i = 0; i < length; ++i) {
        line.write(0.25);
        chain.delay.lineRight.write(0.25);
    }
    const std::size_t residentBefore = processResidentBytes();
    ASSERT_TRUE(e.prepare(48000.0));
    EXPECT_EQ(line.size(), DelayStage::lineLength(48000.0));
    EXPECT_EQ(totalResident(e), 0u);
    const std::size_t filled = 2 * length * sizeof(double);
    EXPECT_LT(processResidentBytes() + filled * 9 / 10, residentBefore) << "the 192 kHz lines were not given back";
}

} // namespace
} // namespace zorvane

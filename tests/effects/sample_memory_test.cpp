// What the sample lines cost in memory: only the pages that were written.
// mincore() tells which pages of a line are resident. Reading a page that was
// never written maps the system's shared zero page, which mincore() also
// counts, so the checks here read only what was written.

#include "effects/building_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace
} // namespace zorvane

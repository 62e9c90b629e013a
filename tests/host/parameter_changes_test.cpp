#include "host/parameter_changes.h"
#include "support/alloc_counter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zorvane::host {
namespace {

using Steinberg::int32;
using Steinberg::kResultOk;
using Steinberg::Vst::ParamValue;

std::vector<std::pair<int32, ParamValue>> pointsOf(Steinberg::Vst::IParamValueQueue& q) {
    std::vector<std::pair<int32, ParamValue>> out;
    for (int32 i = 0; i < q.getPointCount(); ++i) {
        int32 offset = -1;
        ParamValue value = -1;
        EXPECT_EQ(q.getPoint(i, offset, value), kResultOk);
        out.emplace_back(offset, value);
    }
    return out;
}

TEST(ParameterValueQueue, KeepsPointsSortedAndReplacesSameOffset) {
    ParameterValueQueue q(8);
    q.reset(3);
    int32 index = -1;
    ASSERT_EQ(q.addPoint(40, 0.4, index), kResultOk);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(q.addPoint(10, 0.1, index), kResultOk);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(q.addPoint(25, 0.25, index), kResultOk);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(q.addPoint(10, 0.9, index), kResultOk); // same offset: the later value wins
    EXPECT_EQ(index, 0);
    EXPECT_EQ(q.getParameterId(), 3u);
    std::vector<std::pair<int32, ParamValue>> expected{{10, 0.9}, {25, 0.25}, {40, 0.4}};
    EXPECT_EQ(pointsOf(q), expected);
}

TEST(ParameterValueQueue, RefusesWhatItCannotHold) {
    ParameterValueQueue q(2);
    q.reset(1);
    int32 index = 0;
    ASSERT_EQ(q.addPoint(0, 0.0, index), kResultOk);
    ASSERT_EQ(q.addPoint(5, 0.5, index), kResultOk);
    EXPECT_NE(q.addPoint(7, 0.7, index), kResultOk);  // full
    EXPECT_EQ(q.addPoint(5, 0.6, index), kResultOk);  // replacing needs no room
    EXPECT_NE(q.addPoint(-1, 0.1, index), kResultOk); // negative offset
    EXPECT_EQ(q.getPointCount(), 2);

    int32 offset = 123;
    ParamValue value = 0.123;
    EXPECT_NE(q.getPoint(2, offset, value), kResultOk);
    EXPECT_NE(q.getPoint(-1, offset, value), kResultOk);
    EXPECT_EQ(offset, 123);
    EXPECT_EQ(value, 0.123);
}

TEST(ParameterChanges, OneQueuePerParameterUpToCapacity) {
    ParameterChanges changes(2, 4);
    int32 a = -1, b = -1, again = -1, c = -1;
    auto* qa = changes.addParameterData(7, a);
    auto* qb = changes.addParameterData(9, b);
    auto* qa2 = changes.addParameterData(7, again);
    ASSERT_NE(qa, nullptr);
    ASSERT_NE(qb, nullptr);
    EXPECT_NE(qa, qb);
    EXPECT_EQ(qa, qa2);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(changes.addParameterData(11, c), nullptr); // no third queue
    EXPECT_EQ(changes.getParameterCount(), 2);
    EXPECT_EQ(changes.getParameterData(1), qb);
    EXPECT_EQ(changes.getParameterData(2), nullptr);
    EXPECT_EQ(changes.getParameterData(-1), nullptr);
}

TEST(ParameterChanges, ClearStartsAFreshBlock) {
    ParameterChanges changes(4, 4);
    ASSERT_TRUE(changes.add(5, 0, 0.5));
    ASSERT_TRUE(changes.add(5, 3, 0.7));
    changes.clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    ASSERT_TRUE(changes.add(6, 2, 0.2));
    ASSERT_EQ(changes.getParameterCount(), 1);
    auto* q = changes.getParameterData(0);
    EXPECT_EQ(q->getParameterId(), 6u);
    std::vector<std::pair<int32, ParamValue>> expected{{2, 0.2}};
    EXPECT_EQ(pointsOf(*q), expected);
}

TEST(ParameterChanges, FillingAndReadingDoesNotAllocate) {
    ParameterChanges changes(85, 64);
    test::AllocationScope scope;
    for (int block = 0; block < 3; ++block) {
        changes.clear();
        for (Steinberg::Vst::ParamID id = 0; id < 85; ++id)
            for (int32 offset = 63; offset >= 0; --offset)
                ASSERT_TRUE(changes.add(id, offset, offset / 64.0));
        for (int32 i = 0; i < changes.getParameterCount(); ++i) {
            int32 offset = 0;
            ParamValue value = 0;
            ASSERT_EQ(changes.getParameterData(i)->getPoint(63, offset, value), kResultOk);
            ASSERT_EQ(offset, 63);
        }
    }
    EXPECT_EQ(scope.allocations(), 0u);
}

} // namespace
} // namespace zorvane::host

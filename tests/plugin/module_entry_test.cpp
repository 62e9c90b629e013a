#include "plugin/module_entry.h"

#include "module_entry_calls.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorvane::test {
namespace {

std::vector<char> gEvents;

void initA() { gEvents.push_back('A'); }
void initB() { gEvents.push_back('B'); }
void termX() { gEvents.push_back('x'); }
void termY() { gEvents.push_back('y'); }

const ModuleInitializer kInitA(&initA);
const ModuleInitializer kInitB(&initB);
const ModuleTerminator kTermX(&termX);
const ModuleTerminator kTermY(&termY);

TEST(ModuleEntry, NestedEntriesRunInitialisersOnceAndTerminatorsAtTheLastExit) {
    gEvents.clear();
    int handleA = 0, handleB = 0;
    EXPECT_EQ(moduleHandle(), nullptr);

    EXPECT_TRUE(enterAsAHost(&handleA));
    EXPECT_EQ(gEvents, (std::vector<char>{'A', 'B'}));
    EXPECT_EQ(moduleHandle(), &handleA);

    EXPECT_TRUE(enterAsAHost(&handleB)); // nested: nothing runs, the first handle stays
    EXPECT_EQ(gEvents.size(), 2u);
    EXPECT_EQ(moduleHandle(), &handleA);

    EXPECT_TRUE(exitAsAHost());
    EXPECT_EQ(gEvents.size(), 2u);
    EXPECT_EQ(moduleHandle(), &handleA);

    EXPECT_TRUE(exitAsAHost());
    EXPECT_EQ(gEvents, (std::vector<char>{'A', 'B', 'x', 'y'}));
    EXPECT_EQ(moduleHandle(), nullptr);
}

TEST(ModuleEntry, AnUnmatchedExitDoesNotSwallowTheNextEntry) {
    gEvents.clear();
    EXPECT_TRUE(exitAsAHost());
    EXPECT_TRUE(gEvents.empty());

    int handle = 0;
    EXPECT_TRUE(enterAsAHost(&handle));
    EXPECT_EQ(gEvents, (std::vector<char>{'A', 'B'}));
    EXPECT_TRUE(exitAsAHost());
    EXPECT_EQ(gEvents, (std::vector<char>{'A', 'B', 'x', 'y'}));
}

} // namespace
} // namespace zorvane::test

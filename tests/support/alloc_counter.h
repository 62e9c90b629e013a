#pragma once

#include <cstddef>

namespace zorvane::test {

// Counts calls of the global allocation functions in this test binary. Start a
// scope, run the code under test, and read how many allocations it made.
std::size_t allocationCount();

class AllocationScope {
public:
    AllocationScope();
    std::size_t allocations() const;

private:
    std::size_t start;
};

} // namespace zorvane::test

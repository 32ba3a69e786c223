// Makes heap allocations on the calling thread fail, to show that code
// reports running out of memory instead of crashing or leaking. Linked only
// into the test binary that needs it: it replaces the global allocation
// functions.
#pragma once

#include <cstddef>

namespace velto::test {

// While it lives, the first `allowed` allocations on this thread succeed and
// every later one fails (operator new throws, the nothrow form returns null).
class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t allowed);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace velto::test

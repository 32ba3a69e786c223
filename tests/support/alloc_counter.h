// Counts heap allocations made by the calling thread, so a test can show that a
// real-time path allocates nothing.
#pragma once

#include <cstddef>

namespace velto::test {

// Allocations (operator new in all its forms, and malloc/calloc/realloc where the
// build does not already interpose them for a sanitizer) made by this thread
// since it started.
std::size_t allocationCount();

// Counts the allocations made while it lives, on the constructing thread only.
class AllocationScope {
public:
    AllocationScope() : start_(allocationCount()) {}
    std::size_t count() const { return allocationCount() - start_; }

private:
    std::size_t start_;
};

}  // namespace velto::test

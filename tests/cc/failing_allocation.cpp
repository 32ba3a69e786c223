#include "failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool tFailing = false;
thread_local std::size_t tAllowed = 0;

void* allocateOrNull(std::size_t size) {
    if (tFailing) {
        if (tAllowed == 0) return nullptr;
        --tAllowed;
    }
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

namespace velto::test {

FailingAllocations::FailingAllocations(std::size_t allowed) {
    tAllowed = allowed;
    tFailing = true;
}

FailingAllocations::~FailingAllocations() { tFailing = false; }

}  // namespace velto::test

void* operator new(std::size_t size) {
    if (void* p = allocateOrNull(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

#include "alloc_counter.h"

#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELTO_ASAN 1
#endif

#if !defined(VELTO_ASAN)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
}
#endif

namespace {
thread_local std::size_t tAllocations = 0;

// Allocates without passing through our counting malloc, so each request counts once.
void* uncountedMalloc(std::size_t size) {
#if defined(VELTO_ASAN)
    return std::malloc(size);
#else
    return __libc_malloc(size);
#endif
}

void* countedAllocate(std::size_t size) {
    ++tAllocations;
    if (void* p = uncountedMalloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* countedAlignedAllocate(std::size_t size, std::align_val_t alignment) {
    ++tAllocations;
    const std::size_t a = static_cast<std::size_t>(alignment);
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace velto::test {
std::size_t allocationCount() { return tAllocations; }
}  // namespace velto::test

void* operator new(std::size_t size) { return countedAllocate(size); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return countedAlignedAllocate(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAlignedAllocate(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return countedAlignedAllocate(size, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return countedAlignedAllocate(size, a);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#if !defined(VELTO_ASAN)
// C allocations count too: a library called from the audio path might use them.
// Sanitizer builds interpose these themselves, so there only operator new counts.
extern "C" {
void* malloc(std::size_t size) {
    ++tAllocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    ++tAllocations;
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    ++tAllocations;
    return __libc_realloc(p, size);
}
}
#endif

#pragma once

// For tests that check a steady frame allocates nothing: replaces the program's C++ allocation
// functions with ones that count, on the threads that ask for it, every allocation they make.
// Only the test's own thread counts (a GL driver's worker threads and C allocations are not
// ours to count). Include it from exactly one source file of a test program: the replacement
// functions below may be defined only once.

#include <atomic>
#include <cstdlib>
#include <new>

namespace engine::testing {

// Set on a thread while its allocations are to be counted.
inline thread_local bool t_countAllocations = false;
// The allocations counted so far, by every counting thread.
inline std::atomic<long> g_countedAllocations{0};

namespace allocation_detail {
inline void* Allocate(std::size_t size) noexcept {
    if (t_countAllocations) ++g_countedAllocations;
    return std::malloc(size ? size : 1);
}
inline void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
}  // namespace allocation_detail

}  // namespace engine::testing

// Every plain form is replaced, so whatever one form allocates another can free.
void* operator new(std::size_t size) { return engine::testing::allocation_detail::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return engine::testing::allocation_detail::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return engine::testing::allocation_detail::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return engine::testing::allocation_detail::Allocate(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

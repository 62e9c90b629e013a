#include "support/alloc_counter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> gAllocations{0};

// Over-aligned blocks by hand, the pointer malloc gave stored just before the
// block: the Windows C runtime has no aligned_alloc whose blocks free() takes.
void* alignedAlloc(std::size_t size, std::size_t alignment) {
    void* raw = std::malloc(size + alignment + sizeof(void*));
    if (!raw) return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    auto* block = reinterpret_cast<void**>((start + alignment - 1) / alignment * alignment);
    block[-1] = raw;
    return block;
}

void alignedFree(void* p) {
    if (p) std::free(static_cast<void**>(p)[-1]);
}

void* countedAlloc(std::size_t size, std::size_t alignment) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    void* p = alignment <= alignof(std::max_align_t) ? std::malloc(size) : alignedAlloc(size, alignment);
    if (!p) throw std::bad_alloc();
    return p;
}
} // namespace

namespace zorvane::test {
std::size_t allocationCount() { return gAllocations.load(std::memory_order_relaxed); }
AllocationScope::AllocationScope() : start(allocationCount()) {}
std::size_t AllocationScope::allocations() const { return allocationCount() - start; }
} // namespace zorvane::test

void* operator new(std::size_t size) { return countedAlloc(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return countedAlloc(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t al) { return countedAlloc(size, static_cast<std::size_t>(al)); }
void* operator new[](std::size_t size, std::align_val_t al) { return countedAlloc(size, static_cast<std::size_t>(al)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAlloc(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAlloc(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t al) noexcept {
    if (static_cast<std::size_t>(al) <= alignof(std::max_align_t))
        std::free(p);
    else
        alignedFree(p);
}
void operator delete[](void* p, std::align_val_t al) noexcept { operator delete(p, al); }
void operator delete(void* p, std::size_t, std::align_val_t al) noexcept { operator delete(p, al); }
void operator delete[](void* p, std::size_t, std::align_val_t al) noexcept { operator delete(p, al); }

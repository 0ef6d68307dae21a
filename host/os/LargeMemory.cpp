#include "host/os/LargeMemory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>

namespace {

std::atomic<size_t> g_reserved{0};

size_t RoundedUp(size_t bytes) { return (bytes + kHostLargePageBytes - 1) & ~(kHostLargePageBytes - 1); }

}  // namespace

void* HostLargeMemory_Reserve(size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX / 2 - kHostLargePageBytes) return nullptr;
    const size_t size = RoundedUp(bytes);
    // The system aligns a mapping to its small pages only: map a huge page more and trim both ends.
    const size_t mapped = size + kHostLargePageBytes;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHostLargePageBytes - 1) & ~uintptr_t(kHostLargePageBytes - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const size_t tail = (start + mapped) - (aligned + size);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
    // Only a request: a system without huge pages, or with them turned off, keeps small ones.
    madvise(block, size, MADV_HUGEPAGE);
    g_reserved += size;
    return block;
}

void HostLargeMemory_Release(void* block, size_t bytes) {
    if (!block || bytes == 0) return;
    const size_t size = RoundedUp(bytes);
    if (munmap(block, size) == 0) g_reserved -= size;
}

size_t HostLargeMemory_InUse() { return g_reserved; }

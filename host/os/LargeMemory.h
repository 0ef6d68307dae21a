#pragma once
// Large blocks straight from the system, for records a pass walks in no particular order: each is
// asked to be backed by huge pages where the system offers them, so that walking it needs a few
// address translations instead of one a 4 KB page. Where it does not, the block is plain memory.

#include <cstddef>

// The huge page size blocks are aligned to.
constexpr size_t kHostLargePageBytes = size_t(2) << 20;

// A zero-filled block of at least the given bytes, aligned to kHostLargePageBytes; null when
// bytes is 0 or the system has no room. Give it back with HostLargeMemory_Release and the same size.
void* HostLargeMemory_Reserve(size_t bytes);
void HostLargeMemory_Release(void* block, size_t bytes);
// Bytes of the blocks reserved and not yet released.
size_t HostLargeMemory_InUse();

// Placeholder over the C heap until the pooled allocator lands; same interface.
#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
struct Header {
    size_t size;
    size_t pad;
};
}  // namespace

void* MemoryManager::Alloc(size_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    auto* h = static_cast<Header*>(std::malloc(size + sizeof(Header)));
    if (!h) return nullptr;
    h->size = size;
    if (clear) std::memset(h + 1, 0, size);
    return h + 1;
}

void* MemoryManager::AllocAligned(size_t size, size_t, const char* file, int line, bool clear) {
    return Alloc(size, file, line, clear);
}

void* MemoryManager::ReAlloc(void* block, size_t size, const char* file, int line) {
    if (!block) return Alloc(size, file, line, true);
    Header* h = static_cast<Header*>(block) - 1;
    if (size <= h->size) return block;
    void* grown = Alloc(size, file, line, true);
    if (!grown) return nullptr;
    std::memcpy(grown, block, h->size);
    Free(block);
    return grown;
}

void MemoryManager::Free(void* block) {
    if (block) std::free(static_cast<Header*>(block) - 1);
}

bool MemoryManager::IsOwnBlock(void* block) { return block != nullptr; }
void MemoryManager::EnablePools() {}
void MemoryManager::OnFrame() {}

void* MemoryManager_ReAllocInPlace(void** block, size_t size, const char* file, int line) {
    *block = MemoryManager::ReAlloc(*block, size, file, line);
    return *block;
}

void MemoryManager_PrintUsage() {}

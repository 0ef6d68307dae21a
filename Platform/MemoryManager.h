#pragma once
// The runner's allocator. Every allocation names the source file and line that asked for it.

#include <cstddef>
#include <cstdint>

class MemoryManager {
public:
    static void* Alloc(size_t size, const char* file, int line, bool clear);
    static void* AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear);
    // Never shrinks; zero-fills what it adds.
    static void* ReAlloc(void* block, size_t size, const char* file, int line);
    static void Free(void* block);
    static bool IsOwnBlock(void* block);
    static void BeginTag(const char*) {}
    static void EndTag() {}
    static void EnablePools();
    static void OnFrame();
};

void* MemoryManager_ReAllocInPlace(void** block, size_t size, const char* file, int line);
void MemoryManager_PrintUsage();

// Thin forms used throughout the runner.
#define Mem_Alloc(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define Mem_ReAlloc(block, size) MemoryManager::ReAlloc((block), (size), __FILE__, __LINE__)
#define Mem_Free(block) MemoryManager::Free(block)
#define Mem_FreeBlock(block) MemoryManager::Free(block)

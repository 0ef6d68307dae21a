#pragma once
// The runner's allocator. Every allocation names the source file and line that asked for it.
//
// Requests of up to 512 bytes and of exactly 16384 bytes come from size-class pools (items
// aligned to their own size); all others from the C heap behind a 32-byte guarded header:
//   [0] 0, [4] requested size (uint32), [8] 0xDEADC0DE, [12] 0xBAADB00B, [16..31] unused.
// Which blocks are its own the manager knows from its pool page table and a registry of the
// guarded and aligned blocks it handed out; it never reads before an address it did not hand out.
// One re-entrant lock serialises the whole allocator, so every thread may use it.

#include <cstddef>
#include <cstdint>

class MemoryManager {
public:
    // Null for size 0 or on failure; clear zeroes the requested bytes.
    static void* Alloc(size_t size, const char* file, int line, bool clear);
    // A block whose address is a multiple of the alignment (a power of two).
    static void* AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear);
    // Never shrinks; zero-fills what it adds. Null when a needed new block could not be had
    // (the old block is then kept as it was).
    static void* ReAlloc(void* block, size_t size, const char* file, int line);
    static void Free(void* block);
    // True for a pool item, a guarded block, or an aligned block over either.
    static bool IsOwnBlock(void* block);
    static void BeginTag(const char*) {}
    static void EndTag() {}
    // Lets small requests use the pools (done at program load and again at start-up).
    static void EnablePools();
    // The per-frame step: counts frames.
    static void OnFrame();
};

void* MemoryManager_ReAllocInPlace(void** block, size_t size, const char* file, int line);
// Prints "Total memory used = ..." with the bytes held by live guarded blocks.
void MemoryManager_PrintUsage();

// Where the manager's own lines go: a warning (a corrupt pool or a block it did not hand out; the
// process ends after it) and the usage line. The consoles route them when they start; until then,
// or in a program without them, both print to standard output.
struct MemoryManagerLines {
    void (*warning)(const char* text) = nullptr;
    void (*usage)(const char* text) = nullptr;
};
extern MemoryManagerLines g_MemoryManagerLines;

// Called with the failure text and 1 when a request cannot be served; start-up installs one
// that reports a fatal error.
using MemoryFailureCallback = void (*)(const char* text, int fatal);
void MemoryManager_SetFailureCallback(MemoryFailureCallback callback);

// Shows the "Out of Memory!" box before the process ends on heap exhaustion; the shell installs
// one that shows nothing when the runner is headless.
using MemoryDialogCallback = void (*)(const char* text, const char* caption);
void MemoryManager_SetOutOfMemoryDialog(MemoryDialogCallback dialog);

// The process's answer to heap exhaustion: the dialog, "Out of Memory allocating %zu bytes",
// exit code -1.
[[noreturn]] void MemoryManager_OutOfMemoryHandler(size_t size);

// Thin forms used throughout the runner.
#define Mem_Alloc(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define Mem_ReAlloc(block, size) MemoryManager::ReAlloc((block), (size), __FILE__, __LINE__)
#define Mem_Free(block) MemoryManager::Free(block)
#define Mem_FreeBlock(block) MemoryManager::Free(block)

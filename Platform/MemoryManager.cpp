#include "Platform/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "Platform/Bucket.h"
#include "Platform/Mutex.h"

namespace {

constexpr uint32_t kGuardWordA = 0xDEADC0DE;
constexpr uint32_t kGuardWordB = 0xBAADB00B;
constexpr uint32_t kAlignedMarker = 0x1234ABCD;
constexpr uint32_t kAlignedDistanceFlag = 0x80000000u;
constexpr size_t kGuardBytes = 32;
constexpr size_t kLargestPooled = 512;
constexpr size_t kPooledPage = 16384;

// The allocator's lock: made on first use in static storage, never destroyed, its own storage
// from the C heap (Mutex), so making it never calls back into the allocator.
Mutex& AllocatorMutex() {
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* mutex = [] {
        auto* made = new (storage) Mutex();
        made->Init("MemoryManagerMutex");
        return made;
    }();
    return *mutex;
}

constinit CBucket<8, 131072, 1> g_pool8;
constinit CBucket<16, 262144, 1> g_pool16;
constinit CBucket<32, 262144, 1> g_pool32;
constinit CBucket<64, 524288, 1> g_pool64;
constinit CBucket<128, 524288, 1> g_pool128;
constinit CBucket<256, 1048576, 1> g_pool256;
constinit CBucket<512, 2097152, 1> g_pool512;
constinit CBucket<16384, 262144, 1> g_pool16384;

// Sorted {first byte, last byte} pairs of every registered pool block, flattened.
struct PoolPageTable {
    uintptr_t* words = nullptr;
    int count = 0;     // pairs
    int capacity = 0;  // pairs
};

bool g_poolsEnabled = false;
bool g_poolsInitialised = false;
PoolPageTable g_pages;
uint32_t g_guardedBytes = 0;
uint32_t g_frameCount = 0;
std::atomic<MemoryFailureCallback> g_failureCallback{nullptr};
std::atomic<MemoryDialogCallback> g_outOfMemoryDialog{nullptr};
thread_local size_t t_pendingRequest = 0;  // the size being asked of the heap, for the new handler

// Every guarded block handed out, by the address its caller holds, and every aligned block whose
// address differs from that of the guarded block under it, with that block. Whether a block is
// the manager's own is decided here, never by reading the words before an address: for a block of
// the C library those words are memory the manager does not own. Made on first use and never
// destroyed, so blocks may still be freed while the program exits.
struct BlockRegistry {
    std::unordered_set<const void*> guarded;
    std::unordered_map<const void*, uint8_t*> aligned;
};

BlockRegistry& Registry() {
    alignas(BlockRegistry) static unsigned char storage[sizeof(BlockRegistry)];
    static BlockRegistry* registry = new (storage) BlockRegistry();
    return *registry;
}

uint32_t ReadWord(const void* at) {
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void WriteWord(void* at, uint32_t word) { std::memcpy(at, &word, sizeof word); }

bool HasGuardHeader(const void* block) { return Registry().guarded.count(block) != 0; }

uint32_t GuardedSize(const void* block) { return ReadWord(static_cast<const uint8_t*>(block) - 28); }

// The guarded block under an aligned block, or null when the block is no aligned block of ours.
uint8_t* AlignedBase(const void* block) {
    const auto& aligned = Registry().aligned;
    auto found = aligned.find(block);
    return found == aligned.end() ? nullptr : found->second;
}

// The pool block the last search found (first and last byte, its pool): most frees and growths
// in a row fall in one block. Read and written under the allocator's lock, as the table is.
struct FoundPoolBlock {
    uintptr_t first = 1, last = 0;
    CBucketBase* pool = nullptr;
};
FoundPoolBlock g_lastFound;

CBucketBase* FindPool(const void* block) {
    if (g_pages.count == 0) return nullptr;
    auto address = reinterpret_cast<uintptr_t>(block);
    if (address >= g_lastFound.first && address <= g_lastFound.last) return g_lastFound.pool;
    uintptr_t* end = g_pages.words + 2 * g_pages.count;
    uintptr_t* at = std::lower_bound(g_pages.words, end, address);
    if (at == end) return nullptr;
    ptrdiff_t index = at - g_pages.words;
    if ((index & 1) == 0 && *at != address) return nullptr;  // falls between two blocks
    auto* first = reinterpret_cast<CBucketBase**>(g_pages.words[index & ~ptrdiff_t{1}]);
    g_lastFound = {g_pages.words[index & ~ptrdiff_t{1}], g_pages.words[(index & ~ptrdiff_t{1}) + 1], first[1]};
    return first[1];
}

void InitialisePools() {
    g_pages.capacity = 16;
    g_pages.words = static_cast<uintptr_t*>(std::malloc(sizeof(uintptr_t) * 2 * g_pages.capacity));
    if (!g_pages.words) MemoryManager_OutOfMemoryHandler(sizeof(uintptr_t) * 2 * 16);
    g_pool8.Init();
    g_pool16.Init();
    g_pool32.Init();
    g_pool64.Init();
    g_pool128.Init();
    g_pool256.Init();
    g_pool512.Init();
    g_pool16384.Init();
    g_poolsInitialised = true;
}

void* AllocFromPool(size_t size, bool clear) {
    if (!g_poolsEnabled) return nullptr;
    if (!g_poolsInitialised) InitialisePools();
    if (size <= 8) return g_pool8.Allocate(clear);
    if (size <= 16) return g_pool16.Allocate(clear);
    if (size <= 32) return g_pool32.Allocate(clear);
    if (size <= 64) return g_pool64.Allocate(clear);
    if (size <= 128) return g_pool128.Allocate(clear);
    if (size <= 256) return g_pool256.Allocate(clear);
    if (size <= kLargestPooled) return g_pool512.Allocate(clear);
    if (size == kPooledPage) return g_pool16384.Allocate(clear);
    return nullptr;
}

// A pool item, or a guarded block from the heap. Null only for sizes whose guarded form does
// not fit the header's 32-bit size; heap exhaustion ends the process.
void* AllocBlock(size_t size, bool clear) {
    if (void* item = AllocFromPool(size, clear)) return item;
    if (size > 0xFFFFFFFFu - kGuardBytes - 1) return nullptr;
    t_pendingRequest = size;
    auto* base = static_cast<uint8_t*>(std::malloc(size + kGuardBytes));
    if (!base) MemoryManager_OutOfMemoryHandler(size);
    WriteWord(base + 0, 0);
    WriteWord(base + 4, static_cast<uint32_t>(size));
    WriteWord(base + 8, kGuardWordA);
    WriteWord(base + 12, kGuardWordB);
    g_guardedBytes += static_cast<uint32_t>(size);
    Registry().guarded.insert(base + kGuardBytes);
    return base + kGuardBytes;
}

void ReportFailure(size_t size) {
    MemoryFailureCallback callback = g_failureCallback.load();
    if (!callback) return;
    char text[1024];
    std::snprintf(text, sizeof text, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  static_cast<unsigned long long>(size));
    callback(text, 1);
}

void FreeGuarded(uint8_t* block) {
    g_guardedBytes -= GuardedSize(block);
    Registry().guarded.erase(block);
    std::free(block - kGuardBytes);
}

void NewHandler() { MemoryManager_OutOfMemoryHandler(t_pendingRequest); }

void WriteLine(void (*sink)(const char*), const char* text) {
    if (sink) {
        sink(text);
    } else {
        std::fputs(text, stdout);
    }
}

// At program load: the heap-exhaustion handler for operator new, and the pools.
struct AllocatorSetUp {
    AllocatorSetUp() {
        std::set_new_handler(NewHandler);
        MemoryManager::EnablePools();
    }
} g_allocatorSetUp;

}  // namespace

MemoryManagerLines g_MemoryManagerLines;

void MemoryManager_AddPoolPage(void* first, void* last) {
    if (g_pages.count + 1 >= g_pages.capacity) {
        int capacity = g_pages.capacity * 3 / 2;
        size_t bytes = sizeof(uintptr_t) * 2 * capacity;
        auto* words = static_cast<uintptr_t*>(std::realloc(g_pages.words, bytes));
        if (!words) MemoryManager_OutOfMemoryHandler(bytes);
        g_pages.words = words;
        g_pages.capacity = capacity;
    }
    auto start = reinterpret_cast<uintptr_t>(first);
    uintptr_t* end = g_pages.words + 2 * g_pages.count;
    uintptr_t* at = std::lower_bound(g_pages.words, end, start);
    std::memmove(at + 2, at, (end - at) * sizeof(uintptr_t));
    at[0] = start;
    at[1] = reinterpret_cast<uintptr_t>(last);
    ++g_pages.count;
}

void MemoryManager_PoolCorrupt(int itemSize, const void* item) {
    char line[160];
    std::snprintf(line, sizeof line, "Memory pool of %d-byte items is corrupt: free item %p lies outside its blocks\n",
                  itemSize, item);
    WriteLine(g_MemoryManagerLines.warning, line);
    std::fflush(stdout);
    std::_Exit(1);
}

void MemoryManager_OutOfMemoryHandler(size_t size) {
    if (MemoryDialogCallback dialog = g_outOfMemoryDialog.load()) dialog("Out of Memory!", "Fatal Memory Error");
    std::printf("Out of Memory allocating %zu bytes\n", size);
    std::fflush(stdout);
    std::_Exit(-1);
}

void* MemoryManager::Alloc(size_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    void* block;
    bool cleared = false;
    {
        MutexLock lock(AllocatorMutex());
        // A pool item asked cleared comes cleared whole.
        block = AllocFromPool(size, clear);
        cleared = block != nullptr;
        if (!block) block = AllocBlock(size, clear);
    }
    if (!block) {
        ReportFailure(size);  // outside the lock: the callback may wait on other threads
        return nullptr;
    }
    if (clear && !cleared) std::memset(block, 0, size);
    return block;
}

void* MemoryManager::AllocAligned(size_t size, size_t alignment, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    if (alignment == 0) alignment = 1;
    MutexLock lock(AllocatorMutex());
    void* block = AllocBlock(size + alignment - 1, false);
    if (!block) return nullptr;
    auto address = reinterpret_cast<uintptr_t>(block);
    uintptr_t aligned = (address + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    auto* result = reinterpret_cast<uint8_t*>(aligned);
    if (aligned != address) {
        WriteWord(result - 8, kAlignedMarker);
        WriteWord(result - 4, static_cast<uint32_t>(aligned - address) | kAlignedDistanceFlag);
        Registry().aligned.emplace(result, static_cast<uint8_t*>(block));
    }
    if (clear) std::memset(result, 0, size);
    return result;
}

void* MemoryManager::ReAlloc(void* block, size_t size, const char* file, int line) {
    if (!block) return Alloc(size, file, line, true);
    MutexLock lock(AllocatorMutex());
    size_t capacity;
    if (CBucketBase* pool = FindPool(block)) {
        capacity = static_cast<size_t>(pool->GetItemSize());
    } else if (HasGuardHeader(block)) {
        capacity = GuardedSize(block);
    } else if (uint8_t* base = AlignedBase(block)) {
        // What lies past the aligned address inside the underlying guarded block.
        capacity = GuardedSize(base) - static_cast<size_t>(static_cast<uint8_t*>(block) - base);
    } else {
        WriteLine(g_MemoryManagerLines.warning, "Why are we reallocing a block that we didn't alloc?!\n");
        std::fflush(stdout);
        std::_Exit(1);
    }
    if (size <= capacity) return block;
    const bool pooled = g_poolsEnabled && (size <= kLargestPooled || size == kPooledPage);
    if (!pooled && HasGuardHeader(block) && size <= 0xFFFFFFFFu - kGuardBytes - 1) {
        // A heap block that stays one grows where the C library can grow it: a large block's
        // pages are moved rather than copied and touched anew, so a block doubled again and again
        // costs what it gains. What it gains is zeroed, as for every grown heap block.
        auto* base = static_cast<uint8_t*>(block) - kGuardBytes;
        t_pendingRequest = size;
        Registry().guarded.erase(block);
        auto* moved = static_cast<uint8_t*>(std::realloc(base, size + kGuardBytes));
        if (!moved) MemoryManager_OutOfMemoryHandler(size);  // ends the process
        WriteWord(moved + 4, static_cast<uint32_t>(size));
        g_guardedBytes += static_cast<uint32_t>(size - capacity);
        Registry().guarded.insert(moved + kGuardBytes);
        std::memset(moved + kGuardBytes + capacity, 0, size - capacity);
        return moved + kGuardBytes;
    }
    // A pool item is zero-filled whole (a later growth inside it takes its bytes as they are); a
    // heap block holds just the size asked, so only what it gains over the old block is zeroed.
    auto* grown = static_cast<uint8_t*>(Alloc(size, file, line, pooled));
    if (!grown) return nullptr;
    std::memcpy(grown, block, capacity);
    if (!pooled) std::memset(grown + capacity, 0, size - capacity);
    Free(block);
    return grown;
}

void MemoryManager::Free(void* block) {
    if (!block) return;
    MutexLock lock(AllocatorMutex());
    if (CBucketBase* pool = FindPool(block); pool && pool->Free(block)) return;
    auto* at = static_cast<uint8_t*>(block);
    if (HasGuardHeader(at)) {
        FreeGuarded(at);
    } else if (uint8_t* base = AlignedBase(at)) {
        Registry().aligned.erase(at);
        FreeGuarded(base);
    } else {
        std::free(block);
    }
}

bool MemoryManager::IsOwnBlock(void* block) {
    if (!block) return false;
    MutexLock lock(AllocatorMutex());
    return FindPool(block) || HasGuardHeader(block) || AlignedBase(block);
}

void MemoryManager::EnablePools() {
    MutexLock lock(AllocatorMutex());
    g_poolsEnabled = true;
}

void MemoryManager::OnFrame() {
    MutexLock lock(AllocatorMutex());
    ++g_frameCount;
}

void* MemoryManager_ReAllocInPlace(void** block, size_t size, const char* file, int line) {
    *block = MemoryManager::ReAlloc(*block, size, file, line);
    return *block;
}

void MemoryManager_PrintUsage() {
    uint32_t total;
    {
        MutexLock lock(AllocatorMutex());
        total = g_guardedBytes;
    }
    char line[80];
    std::snprintf(line, sizeof line, "Total memory used = %ld(0x%08lx) bytes\n", static_cast<long>(total),
                  static_cast<unsigned long>(total));
    WriteLine(g_MemoryManagerLines.usage, line);
}

void MemoryManager_SetFailureCallback(MemoryFailureCallback callback) { g_failureCallback.store(callback); }

void MemoryManager_SetOutOfMemoryDialog(MemoryDialogCallback dialog) { g_outOfMemoryDialog.store(dialog); }

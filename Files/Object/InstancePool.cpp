#include "Files/Object/InstancePool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "Files/Object/Instance.h"
#include "host/os/LargeMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#define INSTANCE_POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INSTANCE_POOL_SANITIZED 1
#endif
#endif

namespace {

constexpr size_t kSlabBytes = kHostLargePageBytes;
// Records start on cache lines: a record's fields then span the fewest lines.
constexpr size_t kRecordBytes = (sizeof(CInstance) + 63) & ~size_t(63);
constexpr size_t kHeaderBytes = 64;
constexpr uint32_t kRecordsPerSlab = uint32_t((kSlabBytes - kHeaderBytes) / kRecordBytes);

// At the start of its slab, so that a record finds its slab by rounding its address down.
struct Slab {
    Slab* previous;  // in the list of slabs with room
    Slab* next;
    void* freeList;  // freed records, each linking to the next through its first word
    uint32_t fresh;  // records never handed out start past this many
    uint32_t live;
    bool withRoom;
    bool fromHeap;  // the system refused a huge-page block
};
static_assert(sizeof(Slab) <= kHeaderBytes);

struct Pool {
    Slab* withRoom = nullptr;  // most recently given room first
    size_t slabs = 0;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

char* RecordAt(Slab* slab, uint32_t i) { return reinterpret_cast<char*>(slab) + kHeaderBytes + i * kRecordBytes; }

Slab* SlabOf(void* record) {
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(record) & ~uintptr_t(kSlabBytes - 1));
}

void LinkWithRoom(Slab* slab) {
    Pool& pool = ThePool();
    slab->previous = nullptr;
    slab->next = pool.withRoom;
    if (pool.withRoom) pool.withRoom->previous = slab;
    pool.withRoom = slab;
    slab->withRoom = true;
}

void UnlinkWithRoom(Slab* slab) {
    Pool& pool = ThePool();
    if (slab->previous)
        slab->previous->next = slab->next;
    else
        pool.withRoom = slab->next;
    if (slab->next) slab->next->previous = slab->previous;
    slab->previous = slab->next = nullptr;
    slab->withRoom = false;
}

Slab* NewSlab() {
    bool fromHeap = false;
    void* block = HostLargeMemory_Reserve(kSlabBytes);
    if (!block) {
        block = std::aligned_alloc(kSlabBytes, kSlabBytes);
        if (!block) throw std::bad_alloc();
        fromHeap = true;
    }
    auto* slab = static_cast<Slab*>(block);
    *slab = Slab{nullptr, nullptr, nullptr, 0, 0, false, fromHeap};
    ++ThePool().slabs;
    LinkWithRoom(slab);
    return slab;
}

void ReleaseSlab(Slab* slab) {
    UnlinkWithRoom(slab);
    --ThePool().slabs;
    if (slab->fromHeap)
        std::free(slab);
    else
        HostLargeMemory_Release(slab, kSlabBytes);
}

}  // namespace

#ifdef INSTANCE_POOL_SANITIZED

void* InstancePool_Allocate(size_t bytes) { return ::operator new(bytes); }
void InstancePool_Free(void* record, size_t) { ::operator delete(record); }

#else

void* InstancePool_Allocate(size_t bytes) {
    if (bytes > kRecordBytes) return ::operator new(bytes);
    Pool& pool = ThePool();
    Slab* slab = pool.withRoom ? pool.withRoom : NewSlab();
    void* record;
    if (slab->freeList) {
        record = slab->freeList;
        slab->freeList = *static_cast<void**>(record);
    } else {
        record = RecordAt(slab, slab->fresh++);
    }
    if (++slab->live == kRecordsPerSlab) UnlinkWithRoom(slab);
    return record;
}

void InstancePool_Free(void* record, size_t bytes) {
    if (!record) return;
    if (bytes > kRecordBytes) {
        ::operator delete(record);
        return;
    }
    Slab* slab = SlabOf(record);
    *static_cast<void**>(record) = slab->freeList;
    slab->freeList = record;
    --slab->live;
    if (!slab->withRoom) LinkWithRoom(slab);
    // An empty slab goes back unless it is the only one with room: an instance made and destroyed
    // every frame should not map and unmap a slab every frame.
    if (slab->live == 0 && (slab->previous || slab->next)) ReleaseSlab(slab);
}

#endif

size_t InstancePool_Slabs() { return ThePool().slabs; }

void* CInstance::operator new(size_t bytes) { return InstancePool_Allocate(bytes); }

void CInstance::operator delete(void* record, size_t bytes) { InstancePool_Free(record, bytes); }

#pragma once
// A pool of records of one type, made in slabs. Take hands out the free record that comes first
// in the pool's order (its slabs in the order they were made, each in address order), so records
// taken one after another lie one after another in memory whatever order earlier ones came back
// in, and a walk in the order they were taken reads memory in order. An empty pool grows by a slab
// of its growth count, which doubles after each growth.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

class RecordPool {
public:
    using Construct = void (*)(void* at);
    using Destruct = void (*)(void* at);

    RecordPool(int32_t initial, size_t recordSize, Construct construct, Destruct destruct)
        : m_initial(initial), m_recordSize(recordSize), m_construct(construct), m_destruct(destruct) {}
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    ~RecordPool();

    // Makes the first slab when there is none.
    void Create();
    // Frees every slab whose records are all free. A slab with records still out is set aside:
    // nothing is taken from it again, and it is freed when its last record comes back.
    void Destroy();
    void* Take();
    void GiveBack(void* record);
    int32_t FreeCount() const { return m_freeCount; }

private:
    struct Slab {
        unsigned char* records = nullptr;
        int32_t count = 0;
        int32_t free = 0;
        int32_t firstFreeWord = 0;       // no free record lies in an earlier word of `freeBits`
        std::vector<uint64_t> freeBits;  // bit set: record free
    };

    void Grow(int32_t count);
    // The index in `slabs` of the slab holding the record; -1 when none does.
    int32_t SlabOf(const void* record, const std::vector<Slab>& slabs) const;
    void FreeRecords(Slab& slab);

    int32_t m_initial;
    int32_t m_growth = 0;
    bool m_created = false;
    size_t m_recordSize;
    Construct m_construct;
    Destruct m_destruct;
    std::vector<Slab> m_slabs;    // in the order they were made, which is the order of taking
    std::vector<Slab> m_retired;  // set aside by Destroy with records still out
    int32_t m_firstFreeSlab = 0;  // no free record lies in an earlier slab
    int32_t m_freeCount = 0;
};

// The construction and destruction of a record type, for a pool of them.
template <typename T>
RecordPool MakeRecordPool(int32_t initial) {
    return RecordPool(
        initial, sizeof(T), [](void* at) { new (at) T(); }, [](void* at) { static_cast<T*>(at)->~T(); });
}

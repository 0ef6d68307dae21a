#pragma once
// Fixed-size item pools. Each pool block is one allocation through the global operator new:
//   [0] link to the next block of the pool, [1] owner pool (registered pools), then the items,
// each aligned to its own size. Blocks are never given back; freed items go on a free list
// and are handed out again, most recently freed first.
//
// Registered pools belong to the memory manager: their blocks are entered in its page table
// and it serialises them. Pools that are not registered are run, and locked, by their owners.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

class CBucketBase {
public:
    virtual void Init() = 0;
    virtual void Validate() = 0;
    virtual int GetItemSize() = 0;
    virtual bool Free(void* item) = 0;

protected:
    constexpr CBucketBase() = default;
    ~CBucketBase() = default;
};

// Enters a registered pool's block {first byte, last byte} in the memory manager's page table.
void MemoryManager_AddPoolPage(void* first, void* last);
// Prints the report of a pool whose free list is corrupt and ends the process.
[[noreturn]] void MemoryManager_PoolCorrupt(int itemSize, const void* item);

template <int ItemSize, int PageSize, int Registered>
class CBucket final : public CBucketBase {
    static_assert(ItemSize >= static_cast<int>(sizeof(void*)) && (ItemSize & (ItemSize - 1)) == 0,
                  "items hold the free-list link and are a power of two");

public:
    static constexpr size_t kHeaderBytes = 2 * sizeof(void*);
    static constexpr size_t kBlockBytes = static_cast<size_t>(PageSize) + ItemSize + kHeaderBytes;
    // One item's worth of each block goes to alignment.
    static constexpr int kItemsPerBlock = PageSize / ItemSize - 1;
    static constexpr uint8_t kFreshFill = 0x78;

    constexpr CBucket() = default;

    void Init() override {
        blocks = nullptr;
        freeList = nullptr;
        usedCount = 0;
        freeCount = 0;
    }

    int GetItemSize() override { return ItemSize; }

    void* Allocate(bool clear) {
        if (!freeList) Grow();
        void* item = freeList;
        freeList = *static_cast<void**>(item);
        ++usedCount;
        --freeCount;
        if (clear) std::memset(item, 0, ItemSize);
        return item;
    }

    bool Free(void* item) override {
        if (!Registered && !Contains(item)) return false;
        *static_cast<void**>(item) = freeList;
        freeList = item;
        --usedCount;
        ++freeCount;
        return true;
    }

    void Grow() {
        auto* block = static_cast<uint8_t*>(::operator new(kBlockBytes));
        std::memset(block + kHeaderBytes, kFreshFill, kBlockBytes - kHeaderBytes);
        reinterpret_cast<void**>(block)[0] = blocks;
        blocks = block;
        if (Registered) {
            reinterpret_cast<CBucketBase**>(block)[1] = this;
            MemoryManager_AddPoolPage(block, block + kBlockBytes - 1);
        }
        uint8_t* item = FirstItem(block);
        for (int i = 0; i < kItemsPerBlock; ++i, item += ItemSize) {
            *reinterpret_cast<void**>(item) = freeList;
            freeList = item;
            ++freeCount;
        }
    }

    void Validate() override {
        for (void* item = freeList; item; item = *static_cast<void**>(item)) {
            if (!Contains(item)) MemoryManager_PoolCorrupt(ItemSize, item);
        }
    }

    void* blocks = nullptr;    // newest block first
    void* freeList = nullptr;  // each free item's first word links to the next
    int32_t usedCount = 0;
    int32_t freeCount = 0;

private:
    static uint8_t* FirstItem(uint8_t* block) {
        auto address = reinterpret_cast<uintptr_t>(block) + kHeaderBytes + ItemSize;
        return reinterpret_cast<uint8_t*>(address & ~static_cast<uintptr_t>(ItemSize - 1));
    }

    bool Contains(const void* item) const {
        auto* at = static_cast<const uint8_t*>(item);
        for (void* block = blocks; block; block = *static_cast<void**>(block)) {
            const uint8_t* first = static_cast<uint8_t*>(block) + kHeaderBytes;
            if (at >= first && at < first + PageSize) return true;
        }
        return false;
    }
};

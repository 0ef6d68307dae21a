// The scratch area is a chain of blocks: growing adds a block instead of moving the texts already
// handed out; emptying folds the chain back into one block as large as the whole chain was.
#include "Files/Code/ScratchText.h"

#include <algorithm>
#include <vector>

#include "Platform/MemoryManager.h"

namespace {
struct Block {
    char* base;
    size_t capacity;
};

std::vector<Block> s_blocks;  // the last block is the one being filled
size_t s_fill = 0;            // bytes used in the last block
size_t s_usedBefore = 0;      // bytes used in the earlier blocks

size_t TotalCapacity() {
    size_t total = 0;
    for (const Block& b : s_blocks) total += b.capacity;
    return total;
}

void AddBlock(size_t capacity) {
    if (!s_blocks.empty()) s_usedBefore += s_fill;
    s_blocks.push_back({static_cast<char*>(Mem_Alloc(capacity)), capacity});
    s_fill = 0;
}
}  // namespace

char* ScratchText_Alloc(size_t n) {
    if (n == 0) n = 1;
    if (s_blocks.empty() || s_fill + n > s_blocks.back().capacity) {
        // Grow to one and a half times the capacity, or the bytes in use plus n when larger.
        size_t inUse = s_usedBefore + s_fill;
        size_t wanted = std::max(TotalCapacity() * 3 / 2, (inUse + n) * 3 / 2);
        wanted = std::max<size_t>(wanted, 1024);
        AddBlock(std::max(wanted - TotalCapacity(), n));
    }
    char* bytes = s_blocks.back().base + s_fill;
    s_fill += n;
    return bytes;
}

void ScratchText_Reset() {
    if (s_blocks.size() > 1) {
        size_t total = TotalCapacity();
        for (Block& b : s_blocks) Mem_Free(b.base);
        s_blocks.clear();
        s_usedBefore = 0;
        AddBlock(total);
    }
    s_fill = 0;
    s_usedBefore = 0;
}

size_t ScratchText_Capacity() { return TotalCapacity(); }

/*
 * Hands out fixed-size records from slabs and tracks the free ones in bit words, one bit per
 * record. Take searches upward from two hints, the first slab and first word that may have a free
 * record, and GiveBack lowers those hints again. Records are constructed when their slab is made
 * and destructed when it is freed, so a reused record keeps what its last holder left in it.
 */
#include "Files/Room/RecordPool.h"

#include <algorithm>

namespace {

constexpr int32_t kWordBits = 64;

}  // namespace

// Records still out at exit stay where they are: whoever holds one may give it back later.
RecordPool::~RecordPool() { Destroy(); }

void RecordPool::Create() {
    if (m_created) return;
    m_created = true;
    // The first growth repeats the initial count and doubling starts after it: 16, 16, 32, 64. The
    // initial count must be at least 1, or Take would find no record after growing.
    m_growth = m_initial;
    Grow(m_initial);
}

void RecordPool::Destroy() {
    for (Slab& slab : m_slabs) {
        if (slab.free == slab.count) {
            FreeRecords(slab);
        } else {
            // Slab has no destructor, so its records outlive the clearing below.
            m_retired.push_back(std::move(slab));
        }
    }
    m_slabs.clear();
    m_firstFreeSlab = 0;
    m_freeCount = 0;
    m_created = false;
}

void* RecordPool::Take() {
    if (!m_created) Create();
    if (m_freeCount == 0) {
        Grow(m_growth);
        m_growth *= 2;
    }
    int32_t s = m_firstFreeSlab;
    while (m_slabs[s].free == 0) ++s;
    m_firstFreeSlab = s;
    Slab& slab = m_slabs[s];
    int32_t word = slab.firstFreeWord;
    while (slab.freeBits[word] == 0) ++word;
    slab.firstFreeWord = word;
    const int32_t bit = __builtin_ctzll(slab.freeBits[word]);
    // Clears the lowest set bit, the one just found: binary 1100 gives bit 2 and leaves 1000.
    slab.freeBits[word] &= slab.freeBits[word] - 1;
    --slab.free;
    --m_freeCount;
    return slab.records + (static_cast<size_t>(word) * kWordBits + bit) * m_recordSize;
}

void RecordPool::GiveBack(void* record) {
    int32_t s = SlabOf(record, m_slabs);
    const bool retired = s < 0;
    if (retired) s = SlabOf(record, m_retired);
    if (s < 0) return;  // not one of ours
    std::vector<Slab>& slabs = retired ? m_retired : m_slabs;
    Slab& slab = slabs[s];
    // Record 70 lies in word 1 at bit 6.
    const size_t index = static_cast<size_t>(static_cast<unsigned char*>(record) - slab.records) / m_recordSize;
    const int32_t word = static_cast<int32_t>(index / kWordBits);
    const uint64_t bit = uint64_t{1} << (index % kWordBits);
    if (slab.freeBits[word] & bit) return;  // given back twice: handing it out twice would be worse
    slab.freeBits[word] |= bit;
    ++slab.free;
    if (retired) {
        // Retired records are never added to m_freeCount, because Take cannot reach them.
        if (slab.free == slab.count) {
            FreeRecords(slab);
            m_retired.erase(m_retired.begin() + s);
        }
        return;
    }
    slab.firstFreeWord = std::min(slab.firstFreeWord, word);
    m_firstFreeSlab = std::min(m_firstFreeSlab, s);
    ++m_freeCount;
}

void RecordPool::Grow(int32_t count) {
    Slab slab;
    slab.records = new unsigned char[static_cast<size_t>(count) * m_recordSize];
    for (int32_t i = 0; i < count; ++i) m_construct(slab.records + static_cast<size_t>(i) * m_recordSize);
    slab.count = count;
    slab.free = count;
    slab.freeBits.assign(static_cast<size_t>((count + kWordBits - 1) / kWordBits), ~uint64_t{0});
    // For 100 records the second word keeps only its low 36 bits; otherwise Take would hand out
    // memory past the slab's end.
    if (count % kWordBits) slab.freeBits.back() = (uint64_t{1} << (count % kWordBits)) - 1;
    m_slabs.push_back(std::move(slab));
    m_freeCount += count;
}

int32_t RecordPool::SlabOf(const void* record, const std::vector<Slab>& slabs) const {
    const auto at = reinterpret_cast<uintptr_t>(record);
    // The newest slab is the largest: look there first.
    for (int32_t s = static_cast<int32_t>(slabs.size()) - 1; s >= 0; --s) {
        const auto begin = reinterpret_cast<uintptr_t>(slabs[s].records);
        if (at >= begin && at - begin < static_cast<size_t>(slabs[s].count) * m_recordSize) return s;
    }
    return -1;
}

void RecordPool::FreeRecords(Slab& slab) {
    for (int32_t i = 0; i < slab.count; ++i) m_destruct(slab.records + static_cast<size_t>(i) * m_recordSize);
    delete[] slab.records;
    slab.records = nullptr;
    slab.count = 0;
}

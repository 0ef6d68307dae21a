/*
 * Keeps all records in one flat array and reaches them by linear probing from the slot given by
 * the low bits of the hash. Insert creates or enlarges the table first, then Place puts the record
 * on its probe path, and FindSlot walks the same path relying on the distance order Place keeps. A
 * later Insert may move records or replace the array, so slot numbers and record pointers hold
 * only until then.
 */
#include "Files/Code/StringHashMap.h"

#include <cstring>

#include "Files/Support/Support_Checksum.h"
#include "Platform/MemoryManager.h"

uint32_t StringHashMap_Hash(const char* text) { return String_Hash(text); }

namespace {

// Bit 31 is cleared; a hash of 0 would read as an empty slot, so it is stored as 1.
uint32_t StoredHash(const char* key) {
    uint32_t hash = StringHashMap_Hash(key) & 0x7FFFFFFFu;
    return hash ? hash : 1;
}

}  // namespace

StringHashMap::~StringHashMap() { Mem_Free(m_records); }

void StringHashMap::Init(int32_t capacity) {
    Mem_Free(m_records);
    m_capacity = capacity;
    m_mask = capacity - 1;
    m_count = 0;
    // Truncated: 128 slots give 76, so the first Insert that finds 77 records doubles the table.
    m_threshold = static_cast<int32_t>(capacity * 0.6);
    m_records = static_cast<Record*>(Mem_Alloc(sizeof(Record) * static_cast<size_t>(capacity)));
}

bool StringHashMap::Place(Record carried) {
    int32_t slot = static_cast<int32_t>(carried.hash & m_mask);
    int32_t distance = 0;
    for (;;) {
        Record& resident = m_records[slot];
        if (resident.hash == 0) {
            resident = carried;
            return false;
        }
        int32_t residentDistance = Distance(resident.hash, slot);
        // The resident is nearer its home slot than the carried record, so they swap and the
        // search goes on for the displaced one. With 128 slots, a record at slot 1 whose home is
        // 126 has distance 3.
        if (residentDistance < distance) {
            Record displaced = resident;
            resident = carried;
            carried = displaced;
            distance = residentDistance;
        } else if (residentDistance == distance && resident.hash == carried.hash &&
                   (resident.key == carried.key || std::strcmp(resident.key, carried.key) == 0)) {
            resident.value = carried.value;
            return true;
        }
        slot = (slot + 1) & m_mask;
        ++distance;
    }
}

void StringHashMap::Insert(const char* key, int32_t value) {
    if (!m_records) Init(128);
    if (m_count > m_threshold) Grow();
    // Counted up front and taken back when Place only replaced a value.
    ++m_count;
    if (Place(Record{value, key, StoredHash(key)})) --m_count;
}

void StringHashMap::Grow() {
    Record* old = m_records;
    int32_t oldCapacity = m_capacity;
    // Detached first because Init frees m_records, and the loop below still reads the old array.
    m_records = nullptr;
    Init(oldCapacity * 2);
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].hash != 0) {
            ++m_count;
            Place(old[i]);
        }
    }
    Mem_Free(old);
}

int32_t StringHashMap::FindSlot(const char* key) const {
    if (!m_records || !key) return -1;
    const uint32_t hash = StoredHash(key);
    int32_t slot = static_cast<int32_t>(hash & m_mask);
    for (int32_t distance = 0; distance < m_capacity; ++distance) {
        const Record& resident = m_records[slot];
        if (resident.hash == 0) return -1;
        if (resident.hash == hash && std::strcmp(resident.key, key) == 0) return slot;
        // Place would have swapped the key in here, so it cannot lie further on.
        if (Distance(resident.hash, slot) < distance) return -1;
        slot = (slot + 1) & m_mask;
    }
    return -1;
}

int32_t StringHashMap::Find(const char* key) const {
    int32_t slot = FindSlot(key);
    return slot < 0 ? -1 : m_records[slot].value;
}

const StringHashMap::Record* StringHashMap::NthRecord(int32_t n) const {
    if (n < 0 || n > m_count) return nullptr;
    for (int32_t i = 0; i < m_capacity; ++i) {
        if (m_records[i].hash != 0 && n-- == 0) return &m_records[i];
    }
    return nullptr;
}

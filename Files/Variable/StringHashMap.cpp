/*
 * Maps C strings to int32 values in one array of records with linear probing, where a record far
 * from its home slot takes the place of one nearer to its own (Robin Hood hashing). Insert makes
 * or grows the array and hands the record to Place; FindSlot walks the same path and can stop
 * early because of that order. A stored hash of 0 marks an empty slot. The map keeps the key
 * pointers and copies no text, so each key must outlive its record.
 */
#include "Files/Variable/StringHashMap.h"

#include <cstring>

#include "Platform/MemoryManager.h"

// The 32-bit MurmurHash3 with seed 0; blocks are read in the machine's byte order, so the value
// depends on it.
uint32_t StringHashMap_Hash(const char* text) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(text);
    const size_t length = std::strlen(text);
    const uint32_t c1 = 0xcc9e2d51u, c2 = 0x1b873593u;
    uint32_t h = 0;
    const size_t blocks = length / 4;
    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k;
        std::memcpy(&k, data + i * 4, 4);
        k *= c1;
        k = (k << 15) | (k >> 17);
        k *= c2;
        h ^= k;
        h = (h << 13) | (h >> 19);
        h = h * 5 + 0xe6546b64u;
    }
    const uint8_t* tail = data + blocks * 4;
    uint32_t k = 0;
    // A text of 7 bytes has one block and a tail of 3, joined as bytes 6, 5, 4 from high to low; a
    // length that is a multiple of 4 skips this.
    switch (length & 3) {
        case 3: k ^= static_cast<uint32_t>(tail[2]) << 16; [[fallthrough]];
        case 2: k ^= static_cast<uint32_t>(tail[1]) << 8; [[fallthrough]];
        case 1:
            k ^= tail[0];
            k *= c1;
            k = (k << 15) | (k >> 17);
            k *= c2;
            h ^= k;
    }
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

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
    // The mask works as a modulo only for a power of two, so capacity must be one: 128 gives 127.
    m_mask = capacity - 1;
    m_count = 0;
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
        // A carried record 3 steps from home displaces a resident 1 step from its own, which then
        // travels on from distance 1.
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
    // With 128 slots the threshold is 76, so an insert grows the array once 77 records are held;
    // the free slots left are what ends the loop in Place.
    if (m_count > m_threshold) Grow();
    ++m_count;
    if (Place(Record{value, key, StoredHash(key)})) --m_count;
}

void StringHashMap::Grow() {
    Record* old = m_records;
    int32_t oldCapacity = m_capacity;
    // Init frees m_records, so the old array is detached first and stays readable for the move.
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
        // A resident nearer to its home than the key would be here proves the key absent, since
        // Place would have displaced it.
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
        // Records are counted in slot order, not insertion order, so growth can change which
        // record n names.
        if (m_records[i].hash != 0 && n-- == 0) return &m_records[i];
    }
    return nullptr;
}

#pragma once
// A string-keyed map of int32 values: open addressing with Robin Hood displacement, doubled once it
// holds more than 60% of its capacity. Keys are borrowed: the map stores the pointer it is given,
// so callers keep the text alive for as long as the entry exists.

#include <cstdint>

// The string hash of the runtime (MurmurHash3, seed 0).
uint32_t StringHashMap_Hash(const char* text);

class StringHashMap {
public:
    struct Record {
        int32_t value;
        const char* key;  // borrowed
        uint32_t hash;    // 0: empty slot
    };

    StringHashMap() = default;
    explicit StringHashMap(int32_t capacity) { Init(capacity); }
    ~StringHashMap();
    StringHashMap(const StringHashMap&) = delete;
    StringHashMap& operator=(const StringHashMap&) = delete;

    // capacity: a power of two.
    void Init(int32_t capacity);
    // A key already present (the same text) gets the new value.
    void Insert(const char* key, int32_t value);
    void Grow();
    // The slot holding the key, or -1. Both forms compare the texts once the hashes agree, so two
    // names that share a hash never stand in for each other.
    int32_t FindSlot(const char* key) const;
    int32_t FindSlotByText(const char* key) const { return FindSlot(key); }
    // The value stored for key, or -1.
    int32_t Find(const char* key) const;
    // The n-th occupied record in slot order, or null.
    const Record* NthRecord(int32_t n) const;
    const Record& At(int32_t slot) const { return m_records[slot]; }

    int32_t Capacity() const { return m_capacity; }
    int32_t Count() const { return m_count; }

private:
    int32_t Distance(uint32_t hash, int32_t slot) const {
        return (m_capacity + slot - static_cast<int32_t>(hash & m_mask)) & m_mask;
    }
    bool Place(Record carried);

    int32_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_mask = 0;
    int32_t m_threshold = 0;
    Record* m_records = nullptr;
};

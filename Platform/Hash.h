#pragma once
// Hash maps of the runtime.
//
// IntHashMap and PtrHashMap: open addressing with Robin Hood displacement. Each entry stores its
// key's hash with bit 31 cleared; a stored hash of 0 marks an empty entry. The map doubles
// when an insert finds more entries than 60% of its capacity, so probes stay short, and a
// lookup stops early at a resident that lies closer to its home than the probe has travelled.
//
// IdHashMap: chained buckets of doubly linked nodes, for maps that are walked and edited while
// they are iterated (the instance id map, the object table).
//
// The maps have no locks of their own; each owner guards its maps.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Platform/MemoryManager.h"

inline uint32_t Hash_Int(int32_t key) { return static_cast<uint32_t>(key) * 0x9E3779B1u + 1; }

// A stored hash never is 0 (that marks an empty entry): a key whose hash comes out 0 is stored
// under 1 and told apart by its key.
inline uint32_t HashMap_StoredHash(uint32_t hash) {
    hash &= 0x7FFFFFFFu;
    return hash ? hash : 1;
}

struct IntHashKey {
    using Key = int32_t;
    static uint32_t Hash(int32_t key) { return HashMap_StoredHash(Hash_Int(key)); }
};

struct PtrHashKey {
    using Key = const void*;
    static uint32_t Hash(const void* key) {
        return HashMap_StoredHash(static_cast<uint32_t>((reinterpret_cast<uintptr_t>(key) >> 8) + 1));
    }
};

// Cursor of HashMap::NextCounted.
struct HashMapCursor {
    int index = 0;
    int visited = 0;
};

template <typename KeyTraits, typename V>
class HashMap {
    static_assert(std::is_trivially_copyable_v<V>, "map values are plain data (usually pointers)");

public:
    using Key = typename KeyTraits::Key;

    struct Entry {
        V value;
        Key key;
        uint32_t hash;  // 0: empty
    };

    HashMap() = default;
    explicit HashMap(int capacity) { Init(capacity); }
    ~HashMap() { Mem_Free(entries); }
    HashMap(const HashMap&) = delete;
    HashMap& operator=(const HashMap&) = delete;

    // capacity: a power of two.
    void Init(int capacity) {
        Mem_Free(entries);
        this->capacity = capacity;
        mask = capacity - 1;
        count = 0;
        threshold = GrowThreshold(capacity);
        entries = static_cast<Entry*>(Mem_Alloc(sizeof(Entry) * capacity));
    }

    // Inserting a key that is present replaces its value.
    void Insert(Key key, V value) {
        if (threshold < count) Grow();
        ++count;
        if (Place(key, value, KeyTraits::Hash(key))) --count;
    }

    void Grow() {
        Entry* old = entries;
        int oldCapacity = capacity;
        capacity *= 2;
        mask = capacity - 1;
        threshold = GrowThreshold(capacity);
        entries = static_cast<Entry*>(Mem_Alloc(sizeof(Entry) * capacity));
        for (int i = 0; i < oldCapacity; ++i) {
            if (old[i].hash != 0) Place(old[i].key, old[i].value, old[i].hash);
        }
        Mem_Free(old);
    }

    // The entry index of the key, or -1.
    int FindIndex(Key key) const {
        if (!entries) return -1;
        uint32_t hash = KeyTraits::Hash(key);
        int i = static_cast<int>(hash) & mask;
        for (int travelled = 0; travelled < capacity; ++travelled) {
            const Entry& resident = entries[i];
            if (resident.hash == 0 || Distance(resident.hash, i) < travelled) return -1;
            if (resident.hash == hash && resident.key == key) return i;
            i = (i + 1) & mask;
        }
        return -1;
    }

    Entry* FindEntry(Key key) {
        int index = FindIndex(key);
        return index < 0 ? nullptr : &entries[index];
    }

    // The next used entry at or after the cursor (an entry index, starting at 0), with its key.
    Entry* Next(int& cursor, Key* outKey) {
        for (; cursor < capacity; ++cursor) {
            if (entries[cursor].hash != 0) {
                Entry* entry = &entries[cursor++];
                if (outKey) *outKey = entry->key;
                return entry;
            }
        }
        return nullptr;
    }

    // As Next, also stopping once as many entries as the map holds have been visited.
    Entry* NextCounted(HashMapCursor& cursor, V* outValue) {
        if (cursor.visited >= count) return nullptr;
        Entry* entry = Next(cursor.index, nullptr);
        if (!entry) return nullptr;
        ++cursor.visited;
        if (outValue) *outValue = entry->value;
        return entry;
    }

    // As Next, removing the entry it returns without moving the others: drains a map that is
    // then cleared or reused. The returned entry keeps its key and value until overwritten.
    Entry* TakeNext(int& cursor, V* outValue) {
        Entry* entry = Next(cursor, nullptr);
        if (!entry) return nullptr;
        if (outValue) *outValue = entry->value;
        entry->hash = 0;
        --count;
        return entry;
    }

    // Backward-shift deletion: following entries that are away from their home move back.
    void RemoveAt(int index) {
        int i = index;
        for (;;) {
            int next = (i + 1) & mask;
            const Entry& follower = entries[next];
            if (follower.hash == 0 || Distance(follower.hash, next) == 0) break;
            entries[i] = follower;
            i = next;
        }
        std::memset(&entries[i], 0, sizeof(Entry));
        --count;
    }

    // The n-th used entry in index order (n from 0).
    Entry* GetNth(int n, V* outValue) {
        if (n < 0) return nullptr;
        for (int i = 0; i < capacity; ++i) {
            if (entries[i].hash == 0) continue;
            if (n-- == 0) {
                if (outValue) *outValue = entries[i].value;
                return &entries[i];
            }
        }
        return nullptr;
    }

    int capacity = 0;
    int count = 0;
    int mask = -1;
    int threshold = 0;
    Entry* entries = nullptr;

private:
    static int GrowThreshold(int capacity) { return static_cast<int>(static_cast<float>(capacity) * 0.6f); }

    int Distance(uint32_t hash, int index) const { return (capacity + index - (static_cast<int>(hash) & mask)) & mask; }

    // Robin Hood placement; true when the key was present and only its value replaced.
    bool Place(Key key, V value, uint32_t hash) {
        Entry carried{value, key, hash};
        int i = static_cast<int>(hash) & mask;
        int travelled = 0;
        for (;;) {
            Entry& resident = entries[i];
            if (resident.hash == 0) {
                resident = carried;
                return false;
            }
            int distance = Distance(resident.hash, i);
            if (distance < travelled) {
                Entry displaced = resident;
                resident = carried;
                carried = displaced;
                travelled = distance;
            } else if (distance == travelled && resident.hash == carried.hash && resident.key == carried.key) {
                resident.value = carried.value;
                return true;
            }
            ++travelled;
            i = (i + 1) & mask;
        }
    }
};

template <typename V = void*>
using IntHashMap = HashMap<IntHashKey, V>;
template <typename V = void*>
using PtrHashMap = HashMap<PtrHashKey, V>;

// What Clear and Remove do with the values they drop.
enum HashDeleteMode : int {
    HASH_KEEP = 0,
    HASH_DELETE = 1,             // delete (virtual deleting destructor)
    HASH_FREE = 2,               // Mem_Free
    HASH_DESTRUCT_AND_FREE = 3,  // destructor, then Mem_Free
};

template <typename V>
class IdHashMap {
public:
    struct Node {
        Node* previous;
        Node* next;
        int32_t key;
        V* value;
    };
    struct Bucket {
        Node* first;
        Node* last;
    };

    // bucketCount: a power of two.
    explicit IdHashMap(int bucketCount) : mask(bucketCount - 1) {
        buckets = static_cast<Bucket*>(Mem_Alloc(sizeof(Bucket) * bucketCount));
    }
    ~IdHashMap() {
        Clear(HASH_KEEP);
        Mem_Free(buckets);
    }
    IdHashMap(const IdHashMap&) = delete;
    IdHashMap& operator=(const IdHashMap&) = delete;

    // Appends a node at the tail of the key's bucket (a key may be inserted twice; Find then
    // returns the first).
    void Insert(int32_t key, V* value) {
        auto* node = static_cast<Node*>(Mem_Alloc(sizeof(Node)));
        node->key = key;
        node->value = value;
        Bucket& bucket = buckets[key & mask];
        node->previous = bucket.last;
        if (bucket.last)
            bucket.last->next = node;
        else
            bucket.first = node;
        bucket.last = node;
        ++count;
    }

    V* Find(int32_t key) const {
        for (Node* node = buckets[key & mask].first; node; node = node->next) {
            if (node->key == key) return node->value;
        }
        return nullptr;
    }

    // Unlinks and frees the key's node; the value is dropped by the mode. False when absent.
    bool Remove(int32_t key, int deleteMode = HASH_KEEP) {
        Bucket& bucket = buckets[key & mask];
        for (Node* node = bucket.first; node; node = node->next) {
            if (node->key != key) continue;
            if (node->previous)
                node->previous->next = node->next;
            else
                bucket.first = node->next;
            if (node->next)
                node->next->previous = node->previous;
            else
                bucket.last = node->previous;
            DropValue(node->value, deleteMode);
            Mem_Free(node);
            --count;
            return true;
        }
        return false;
    }

    void Clear(int deleteMode) {
        for (int b = 0; b <= mask; ++b) {
            Node* node = buckets[b].first;
            while (node) {
                Node* next = node->next;
                DropValue(node->value, deleteMode);
                Mem_Free(node);
                node = next;
            }
            buckets[b].first = buckets[b].last = nullptr;
        }
        count = 0;
    }

    // Visits every value in bucket order; the visitor may not edit the map.
    template <typename Visitor>
    void ForEach(Visitor&& visit) const {
        for (int b = 0; b <= mask; ++b) {
            for (Node* node = buckets[b].first; node; node = node->next) visit(node->key, node->value);
        }
    }

    Bucket* buckets = nullptr;
    int32_t mask;
    int32_t count = 0;

private:
    static void DropValue(V* value, int deleteMode) {
        if (!value) return;
        if constexpr (std::is_void_v<V>) {
            if (deleteMode == HASH_FREE || deleteMode == HASH_DESTRUCT_AND_FREE) Mem_Free(value);
            return;
        } else {
            DropObject(value, deleteMode);
        }
    }

    static void DropObject(V* value, int deleteMode) {
        switch (deleteMode) {
            case HASH_DELETE: delete value; break;
            case HASH_FREE: Mem_Free(value); break;
            case HASH_DESTRUCT_AND_FREE:
                value->~V();
                Mem_Free(value);
                break;
            default: break;
        }
    }
};

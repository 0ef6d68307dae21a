#pragma once
// CDS_Map: the key-value map of script values behind the ds_map_ built-ins and the carrier of
// every asynchronous result. A chained hash table of fixed size (no rehashing): a key goes to
// bucket (hash AND mask), where the hash is CRC-32 of the key without the final inversion. The
// order scripts see (find first/next, the text form, JSON) is bucket 0 to the last bucket, and
// within a bucket the order of insertion.
//
// The fixed buckets decide that order, but with 256 of them a large map's chains grow long. Beside
// them every map keeps an index from the full hash to its nodes that doubles as the map grows, so
// lookup and insert cost the same at any size: an open-addressed table of (hash, node) pairs with
// linear probing, so that a probe reads the node only when the hash matches. Nodes of one hash
// keep their insertion order along a probe sequence (insertion takes the first free slot, removal
// shifts the following slots back, growth re-inserts in probe order), so index and buckets find
// the same first match. Every change of the nodes goes through the few private functions below,
// which keep the two in step.

#include <cstdint>
#include <vector>

#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsValues.h"

struct DsMapEntry {
    ScriptValue key;
    ScriptValue value;  // nesting marks count on values only
};

struct DsMapNode {
    DsMapNode* prev;  // in the bucket's chain
    DsMapNode* next;
    uint32_t hash;     // the key's hash when the entry was inserted
    DsMapEntry entry;  // the entry lives in its node
};

struct DsMapSlot {
    uint32_t hash;
    DsMapNode* node;  // null: a free slot
};

struct DsMapBucket {
    DsMapNode* first;
    DsMapNode* last;
};

struct DsHash {
    DsMapBucket* buckets;
    int32_t mask;  // bucket count − 1
    int32_t count;
    // The index: slotCount slots (a power of two, at least twice count; none while the map is empty).
    DsMapSlot* slots;
    uint32_t slotCount;
    uint32_t slotShift;  // 32 − log2(slotCount): the slot is taken from the top bits of a mixed hash
    // Keys that may compare equal to a key of another hash (numbers, texts holding a NUL byte).
    // While there are none, a text key's hash decides where it is, without walking the order.
    int32_t looseKeys;
    // Keys that are texts holding no NUL byte: while every key is one, no two keys have one text.
    int32_t textKeys;
    uint32_t removals;  // counts every removal of entries, so that a visit can tell it happened
};

// The key hash: reals by the 8 bytes of the double, strings by their text, arrays, pointers and
// objects by their 8 payload bytes, undefined 0, the other numeric kinds as the equal real.
uint32_t DsMap_HashKey(const ScriptValue& key);
// The hash of a string key of this text (length bytes), without making the key.
uint32_t DsMap_HashText(const char* text, int32_t length);

class CDS_Map : public DsAllocated {
public:
    static constexpr int32_t kDefaultBuckets = 256;

    explicit CDS_Map(int32_t bucketCount = kDefaultBuckets);  // fewer than 1 means 1
    virtual ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    // False, changing nothing, when an equal key exists.
    bool Add(const ScriptValue& key, const ScriptValue& value);
    // The same, taking both values over when it adds them (they are left undefined): no reference
    // is taken and given back for a value made only to be stored.
    bool AddTaking(ScriptValue& key, ScriptValue& value);
    // The same for a key whose DsMap_HashKey is already known.
    bool AddTaking(ScriptValue& key, ScriptValue& value, uint32_t hash);
    // Asks for the memory that adding a key of this hash will touch (its place in the index, the
    // end of its bucket), so that a caller adding many keys can have it come in while it works on
    // the keys before. Changes nothing.
    void PrefetchAdd(uint32_t hash) const;
    DsMapEntry* FindEntry(const ScriptValue& key) const;
    bool Exists(const ScriptValue& key) const { return FindEntry(key) != nullptr; }
    // True when the key existed (its value replaced); otherwise adds and returns false.
    bool Replace(const ScriptValue& key, const ScriptValue& value);
    // Writes the key; out (when given) receives the old value, or the new one for a new key.
    ScriptValue* Set(const ScriptValue& key, const ScriptValue& value, ScriptValue* out);
    void Delete(const ScriptValue& key);
    // Destroys the structures that values own through nesting marks, then empties the map.
    void Clear();
    // Becomes a copy of the source in the source's order, hashed into this map's own buckets.
    // Nested structures are copied, not shared.
    void Assign(const CDS_Map* source);
    // Sizes the index for this many entries at once, so that filling the map from a source of known
    // size (a decoded object, a read text) does not grow it step by step. Changes nothing visible.
    void Reserve(int32_t entries);
    int32_t Size() const { return m_hash->count; }
    bool Empty() const { return m_hash->count == 0; }
    int32_t BucketCount() const { return m_hash->mask + 1; }
    // True when every key is a text holding no NUL byte, so that no two keys have the same text.
    bool KeysAreDistinctTexts() const { return m_hash->textKeys == m_hash->count; }

    DsMapEntry* FindFirst() const;
    DsMapEntry* FindLast() const;
    // The entry after / before the first entry whose key equals the key; null at either end or
    // when no key equals it.
    DsMapEntry* FindNextAfter(const ScriptValue& key) const;
    DsMapEntry* FindPrevious(const ScriptValue& key) const;

    // Builds from C data: a string key and a string value (text given) or a real.
    bool AddKeyValue(const char* key, double real, const char* text);
    // Appends an entry under a precomputed hash without looking for an equal key (old text form).
    void InsertHashed(uint32_t hash, const ScriptValue& key, const ScriptValue& value);

    // Every entry in iteration order. The next node is asked for before the entry's work, so that
    // in a large map it comes from memory meanwhile instead of after.
    template <typename F>
    void ForEach(F&& f) const {
        for (int32_t b = 0; b <= m_hash->mask; ++b) {
            for (DsMapNode* n = m_hash->buckets[b].first; n;) {
                DsMapNode* next = n->next;
                __builtin_prefetch(next);
                f(n->entry);
                n = next;
            }
        }
    }

    // Every entry in iteration order, for a visit that reads the map. A large map's nodes are
    // gathered first, walking every bucket's chain side by side so that their nodes come from
    // memory together rather than one after another; then each entry's key and value texts are
    // asked for a few entries before their turn. Should the visit take entries out of the map
    // (script code reached through a value), it ends there.
    template <typename F>
    void ForEachReading(F&& f) const {
        if (m_hash->count < kGatherFrom) {
            ForEach(f);
            return;
        }
        std::vector<DsMapNode*> nodes;
        GatherInOrder(&nodes);
        const DsHash* hash = m_hash;
        const uint32_t removals = m_hash->removals;
        const size_t count = nodes.size();
        for (size_t i = 0; i < count; ++i) {
            if (i + kNodesAhead < count) __builtin_prefetch(nodes[i + kNodesAhead]);
            // Written out here: in a function of their own the compiler finds no effect and drops them.
            if (i + kRecordsAhead < count) {
                const DsMapEntry& ahead = nodes[i + kRecordsAhead]->entry;
                if (ahead.key.Kind() == VALUE_STRING) __builtin_prefetch(ahead.key.str);
                if (ahead.value.Kind() == VALUE_STRING) __builtin_prefetch(ahead.value.str);
            }
            if (i + kTextsAhead < count) {
                const DsMapEntry& ahead = nodes[i + kTextsAhead]->entry;
                if (ahead.key.Kind() == VALUE_STRING && ahead.key.str) __builtin_prefetch(ahead.key.str->text);
                if (ahead.value.Kind() == VALUE_STRING && ahead.value.str) __builtin_prefetch(ahead.value.str->text);
            }
            f(nodes[i]->entry);
            // A visit that reached script code which took entries out of this map ends here: the
            // gathered entries may be gone.
            if (m_hash != hash || m_hash->removals != removals) return;
        }
    }

    bool ReadFromString(const char* text);
    void WriteToString(char** outText) const;
    void VisitObjects(DsObjectVisit visit, void* context) const;

    // Set while Clear or Assign walks this map (see CDS_List::busy).
    bool busy = false;
    // Different for every map the process makes, so that a holder of an index can tell its own map
    // from a later one that took the same (lowest free) slot.
    const uint64_t serial;

private:
    static constexpr int32_t kGatherFrom = 4096;
    static constexpr size_t kNodesAhead = 16;
    static constexpr size_t kRecordsAhead = 8;
    static constexpr size_t kTextsAhead = 4;
    // Every node in iteration order (see ForEachReading).
    void GatherInOrder(std::vector<DsMapNode*>* nodes) const;

    DsMapNode* FindNode(const ScriptValue& key, uint32_t hash) const;
    // Puts a node whose entry is set at the end of its bucket and into the index.
    void Link(uint32_t hash, DsMapNode* node);
    void Unlink(DsMapNode* node);
    // Frees every node, releasing keys and values without nested destruction. gathered: the
    // nodes in iteration order when the caller has them (see GatherInOrder); they are reordered.
    void FreeNodes(std::vector<DsMapNode*>* gathered = nullptr);
    uint32_t HomeSlot(uint32_t hash) const;
    void IndexInsert(uint32_t hash, DsMapNode* node);
    void IndexRemove(const DsMapNode* node);
    void GrowIndex(uint32_t slotCount);
    // The neighbours of a node in iteration order, across buckets.
    DsMapNode* NextInOrder(const DsMapNode* node) const;
    DsMapNode* PreviousInOrder(const DsMapNode* node) const;
    // The node FindNextAfter / FindPrevious start from: the first in iteration order whose key
    // compares equal to the key, looked up by hash when that gives the same answer.
    DsMapNode* FirstEqualInOrder(const ScriptValue& key) const;

    DsHash* m_hash;
};

// Map-building helpers for platform and worker-thread code.
// False for a null key, an index outside the table or an empty slot; else Add (string key, real).
bool DsMap_TryAddReal(int32_t mapIndex, const char* key, double value);
struct DsMapPair {
    const char* key;
    double real;
    const char* text;  // null: the value is the real
};
// A new 256-bucket map holding the pairs (a repeated key is skipped), stored under a new index.
int32_t DsMap_CreateWithPairs(int32_t count, const DsMapPair* pairs);

// Map filling for other subsystems (network event maps, platform results). Each takes "DsMutex";
// false when the index names no live map or the key already exists.
bool DsMap_AddString(int32_t mapIndex, const char* key, const char* value);
bool DsMap_AddReal(int32_t mapIndex, const char* key, double value);

#include "Files/DataStructures/DsMap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include "Files/DataStructures/DsValues.h"
#include "Files/Support/Support_Checksum.h"
#include "Platform/MemoryManager.h"

namespace {
uint32_t HashReal(double real) { return CRC32_Calc(&real, sizeof real); }

bool IsObjectValue(const ScriptValue& v) { return (v.Kind() == VALUE_OBJECT || v.Kind() == VALUE_ACCESSOR) && v.obj; }

ScriptValue StringValue(const char* text) {
    ScriptValue v;
    ScriptValue_InitString(&v, text);
    return v;
}
}  // namespace

uint32_t DsMap_HashKey(const ScriptValue& key) {
    switch (key.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return HashReal(key.real);
        case VALUE_STRING:
            if (!key.str || !key.str->text) return CRC32_Calc(nullptr, 0);
            return DsMap_HashText(key.str->text, key.str->length);
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_VEC3:
        case VALUE_OBJECT:
        case VALUE_VEC4:
        case VALUE_VEC44:
        case VALUE_ACCESSOR: return CRC32_Calc(&key.v64, sizeof key.v64);
        case VALUE_INT32:
        case VALUE_ITERATOR: return HashReal(static_cast<double>(key.v32));
        case VALUE_INT64: return HashReal(static_cast<double>(key.v64));
        case VALUE_NULL: return HashReal(0.0);
        default:  // undefined, unset
            return 0;
    }
}

uint32_t DsMap_HashText(const char* text, int32_t length) { return CRC32_Calc(text, length); }

namespace {
std::atomic<uint64_t> g_nextMapSerial{1};
}  // namespace

CDS_Map::CDS_Map(int32_t bucketCount) : serial(g_nextMapSerial.fetch_add(1, std::memory_order_relaxed)) {
    if (bucketCount < 1) bucketCount = 1;
    m_hash = static_cast<DsHash*>(Mem_Alloc(sizeof(DsHash)));
    m_hash->buckets = static_cast<DsMapBucket*>(Mem_Alloc(static_cast<size_t>(bucketCount) * sizeof(DsMapBucket)));
    m_hash->mask = bucketCount - 1;
    m_hash->count = 0;
    m_hash->slots = nullptr;
    m_hash->slotCount = 0;
    m_hash->slotShift = 32;
    m_hash->looseKeys = 0;
    m_hash->textKeys = 0;
    m_hash->removals = 0;
}

CDS_Map::~CDS_Map() {
    Clear();
    Mem_Free(m_hash->buckets);
    Mem_Free(m_hash);
}

// ---- the index --------------------------------------------------------------------------------

namespace {
constexpr uint32_t kFirstSlotCount = 16;

// CRC-32 of neighbouring reals differs mostly in its high bits; a multiply spreads every bit of
// the hash into the top bits that pick the slot.
uint32_t SlotNumber(uint32_t hash, uint32_t shift) { return shift >= 32 ? 0 : (hash * 0x9E3779B1u) >> shift; }

// Keys that Ds_Compare may find equal to a key with another hash: numbers (the ds precision, and
// texts read as numbers) and texts cut short by a NUL byte.
bool IsLooseKey(const ScriptValue& key) {
    switch (key.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL: return true;
        case VALUE_STRING:
            return key.str && key.str->text && key.str->length > 0 &&
                   std::memchr(key.str->text, 0, static_cast<size_t>(key.str->length)) != nullptr;
        default: return false;
    }
}

// A text key equal only to texts of the same hash: while the map holds no loose key, the first
// node the index finds for it is the first one in iteration order.
bool IsExactTextKey(const ScriptValue& key) { return key.Kind() == VALUE_STRING && !IsLooseKey(key); }

// A key whose text is its whole contents (it has a text and no NUL byte in it).
bool IsWholeTextKey(const ScriptValue& key) { return IsExactTextKey(key) && key.str && key.str->text; }
}  // namespace

namespace {
// Keys of one kind with the same contents are equal whatever the precision, without the general
// comparison: the same real (NaN excepted, which equals nothing), the same text.
bool SameKey(const ScriptValue& stored, const ScriptValue& key) {
    if (stored.Kind() != key.Kind()) return false;
    if (stored.Kind() == VALUE_REAL) return stored.real == key.real;
    if (stored.Kind() != VALUE_STRING) return false;
    if (stored.str == key.str) return true;
    if (!stored.str || !key.str || !stored.str->text || !key.str->text) return false;
    return stored.str->length == key.str->length &&
           std::memcmp(stored.str->text, key.str->text, static_cast<size_t>(key.str->length)) == 0;
}
}  // namespace

uint32_t CDS_Map::HomeSlot(uint32_t hash) const { return SlotNumber(hash, m_hash->slotShift); }

// Takes the first free slot from the home slot on: after every node of the same hash.
void CDS_Map::IndexInsert(uint32_t hash, DsMapNode* node) {
    const uint32_t last = m_hash->slotCount - 1;
    uint32_t i = HomeSlot(hash);
    while (m_hash->slots[i].node) i = (i + 1) & last;
    m_hash->slots[i] = {hash, node};
}

// Empties the node's slot, then moves back every following slot of the probe run that may move
// (whose home does not lie between the hole and it), so no lookup meets a hole before its node
// and nodes of one hash keep their order.
void CDS_Map::IndexRemove(const DsMapNode* node) {
    const uint32_t last = m_hash->slotCount - 1;
    uint32_t hole = HomeSlot(node->hash);
    while (m_hash->slots[hole].node != node) hole = (hole + 1) & last;
    for (uint32_t j = (hole + 1) & last; m_hash->slots[j].node; j = (j + 1) & last) {
        const uint32_t home = HomeSlot(m_hash->slots[j].hash);
        const bool homeAfterHole = ((j - home) & last) < ((j - hole) & last);  // home in (hole, j]
        if (homeAfterHole) continue;
        m_hash->slots[hole] = m_hash->slots[j];
        hole = j;
    }
    m_hash->slots[hole] = {0, nullptr};
}

void CDS_Map::GrowIndex(uint32_t slotCount) {
    DsMapSlot* old = m_hash->slots;
    const uint32_t oldCount = m_hash->slotCount;
    m_hash->slots = static_cast<DsMapSlot*>(Mem_Alloc(slotCount * sizeof(DsMapSlot)));  // zero-filled
    m_hash->slotCount = slotCount;
    m_hash->slotShift = 32 - static_cast<uint32_t>(__builtin_ctz(slotCount));
    if (!old) return;
    // Re-inserting from just after a free slot meets the nodes of every probe run in probe order,
    // so nodes of one hash keep their order. Only the index is read, never the nodes.
    uint32_t start = 0;
    while (old[start].node) ++start;  // the table is never more than half full
    for (uint32_t k = 1; k <= oldCount; ++k) {
        const DsMapSlot& slot = old[(start + k) & (oldCount - 1)];
        if (slot.node) IndexInsert(slot.hash, slot.node);
    }
    Mem_Free(old);
}

void CDS_Map::Reserve(int32_t entries) {
    constexpr int32_t kLargestReserve = 1 << 29;  // a larger count names no real source
    if (entries <= 0 || entries > kLargestReserve) return;
    uint32_t slotCount = m_hash->slotCount ? m_hash->slotCount : kFirstSlotCount;
    while (slotCount < 2 * static_cast<uint32_t>(entries)) slotCount *= 2;
    if (slotCount > m_hash->slotCount) GrowIndex(slotCount);
}

DsMapNode* CDS_Map::FindNode(const ScriptValue& key, uint32_t hash) const {
    if (!m_hash->slots) return nullptr;
    const uint32_t last = m_hash->slotCount - 1;
    for (uint32_t i = HomeSlot(hash); m_hash->slots[i].node; i = (i + 1) & last) {
        const DsMapSlot& slot = m_hash->slots[i];
        if (slot.hash != hash) continue;
        const ScriptValue& stored = slot.node->entry.key;
        if (SameKey(stored, key) || Ds_Compare(stored, key) == 0) return slot.node;
    }
    return nullptr;
}

void CDS_Map::InsertHashed(uint32_t hash, const ScriptValue& key, const ScriptValue& value) {
    auto* node = static_cast<DsMapNode*>(Mem_Alloc(sizeof(DsMapNode)));
    new (&node->entry.key) ScriptValue(key);
    new (&node->entry.value) ScriptValue(value);
    Link(hash, node);
}

void CDS_Map::Link(uint32_t hash, DsMapNode* node) {
    node->hash = hash;
    DsMapBucket& bucket = m_hash->buckets[hash & static_cast<uint32_t>(m_hash->mask)];
    node->prev = bucket.last;
    node->next = nullptr;
    if (bucket.last) {
        bucket.last->next = node;
    } else {
        bucket.first = node;
    }
    bucket.last = node;
    ++m_hash->count;
    if (IsLooseKey(node->entry.key)) ++m_hash->looseKeys;
    if (IsWholeTextKey(node->entry.key)) ++m_hash->textKeys;
    if (static_cast<uint32_t>(m_hash->count) * 2 > m_hash->slotCount) {
        GrowIndex(m_hash->slotCount ? m_hash->slotCount * 2 : kFirstSlotCount);
    }
    IndexInsert(hash, node);
}

void CDS_Map::Unlink(DsMapNode* node) {
    DsMapBucket& bucket = m_hash->buckets[node->hash & static_cast<uint32_t>(m_hash->mask)];
    if (node->prev)
        node->prev->next = node->next;
    else
        bucket.first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        bucket.last = node->prev;
    IndexRemove(node);
    if (IsLooseKey(node->entry.key)) --m_hash->looseKeys;
    if (IsWholeTextKey(node->entry.key)) --m_hash->textKeys;
    ScriptValue_Free(&node->entry.key);
    ScriptValue_Free(&node->entry.value);
    Mem_Free(node);
    --m_hash->count;
    ++m_hash->removals;
}

// ---- operations -------------------------------------------------------------------------------

bool CDS_Map::Add(const ScriptValue& key, const ScriptValue& value) {
    const uint32_t hash = DsMap_HashKey(key);
    if (FindNode(key, hash)) return false;
    InsertHashed(hash, key, value);
    return true;
}

bool CDS_Map::AddTaking(ScriptValue& key, ScriptValue& value) { return AddTaking(key, value, DsMap_HashKey(key)); }

bool CDS_Map::AddTaking(ScriptValue& key, ScriptValue& value, uint32_t hash) {
    if (FindNode(key, hash)) return false;
    auto* node = static_cast<DsMapNode*>(Mem_Alloc(sizeof(DsMapNode)));
    new (&node->entry.key) ScriptValue(std::move(key));
    new (&node->entry.value) ScriptValue(std::move(value));
    Link(hash, node);
    return true;
}

void CDS_Map::PrefetchAdd(uint32_t hash) const {
    if (m_hash->slots) __builtin_prefetch(&m_hash->slots[HomeSlot(hash)], 1);
    __builtin_prefetch(m_hash->buckets[hash & static_cast<uint32_t>(m_hash->mask)].last, 1);
}

DsMapEntry* CDS_Map::FindEntry(const ScriptValue& key) const {
    DsMapNode* node = FindNode(key, DsMap_HashKey(key));
    return node ? &node->entry : nullptr;
}

bool CDS_Map::Replace(const ScriptValue& key, const ScriptValue& value) {
    const uint32_t hash = DsMap_HashKey(key);
    if (DsMapNode* node = FindNode(key, hash)) {
        node->entry.value = value;
        return true;
    }
    InsertHashed(hash, key, value);
    return false;
}

ScriptValue* CDS_Map::Set(const ScriptValue& key, const ScriptValue& value, ScriptValue* out) {
    const uint32_t hash = DsMap_HashKey(key);
    if (DsMapNode* node = FindNode(key, hash)) {
        if (out) *out = node->entry.value;
        m_hash->looseKeys += static_cast<int32_t>(IsLooseKey(key)) - static_cast<int32_t>(IsLooseKey(node->entry.key));
        m_hash->textKeys +=
            static_cast<int32_t>(IsWholeTextKey(key)) - static_cast<int32_t>(IsWholeTextKey(node->entry.key));
        node->entry.key = key;  // same hash: the node stays where it is in both bucket and index
        node->entry.value = value;
        return out;
    }
    if (out) *out = value;
    InsertHashed(hash, key, value);
    return out;
}

void CDS_Map::Delete(const ScriptValue& key) {
    if (DsMapNode* node = FindNode(key, DsMap_HashKey(key))) Unlink(node);
}

void CDS_Map::FreeNodes(std::vector<DsMapNode*>* gathered) {
    if (m_hash->count >= kGatherFrom) {
        // A large map gives its memory back in address order: the allocator hands freed items out
        // again last freed first, so whatever is made next (often the next large map) then walks
        // memory in step instead of at random. A node's key and value texts were made with it.
        std::vector<DsMapNode*> own;
        std::vector<DsMapNode*>& nodes = gathered ? *gathered : own;
        if (!gathered) GatherInOrder(&nodes);
        std::sort(nodes.begin(), nodes.end());
        for (DsMapNode* node : nodes) {
            ScriptValue_Free(&node->entry.key);
            ScriptValue_Free(&node->entry.value);
            Mem_Free(node);
        }
        for (int32_t b = 0; b <= m_hash->mask; ++b) m_hash->buckets[b] = {nullptr, nullptr};
    }
    for (int32_t b = 0; b <= m_hash->mask; ++b) {
        DsMapNode* node = m_hash->buckets[b].first;
        while (node) {
            DsMapNode* next = node->next;
            ScriptValue_Free(&node->entry.key);
            ScriptValue_Free(&node->entry.value);
            Mem_Free(node);
            node = next;
        }
        m_hash->buckets[b] = {nullptr, nullptr};
    }
    if (m_hash->count > 0) ++m_hash->removals;
    m_hash->count = 0;
    m_hash->looseKeys = 0;
    m_hash->textKeys = 0;
    Mem_Free(m_hash->slots);
    m_hash->slots = nullptr;
    m_hash->slotCount = 0;
    m_hash->slotShift = 32;
}

void CDS_Map::Clear() {
    DsMutexHold hold;
    const bool wasBusy = busy;
    busy = true;
    if (m_hash->count >= kGatherFrom) {
        // Nested destruction only ends other structures (this one is busy) and takes no entry
        // out of this map, so the nodes gathered once serve both passes.
        std::vector<DsMapNode*> nodes;
        GatherInOrder(&nodes);
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (i + kNodesAhead < nodes.size()) __builtin_prefetch(nodes[i + kNodesAhead]);
            if (DsValue_IsMarked(nodes[i]->entry.value)) Ds_DestroyNested(nodes[i]->entry.value);
        }
        FreeNodes(&nodes);
    } else {
        ForEach([](DsMapEntry& entry) {
            if (DsValue_IsMarked(entry.value)) Ds_DestroyNested(entry.value);
        });
        FreeNodes();
    }
    busy = wasBusy;
}

void CDS_Map::Assign(const CDS_Map* source) {
    if (!source || source == this) return;
    // Build the copy apart first: copying nested structures may read this map (when the source
    // owns it), which must still hold its old contents then.
    CDS_Map copy(BucketCount());
    const bool sourceWasBusy = source->busy;
    const_cast<CDS_Map*>(source)->busy = true;
    source->ForEach([&copy](const DsMapEntry& entry) {
        ScriptValue value;
        Ds_CopyOwned(&value, entry.value);
        copy.InsertHashed(DsMap_HashKey(entry.key), entry.key, value);
        ScriptValue_Free(&value);
    });
    const_cast<CDS_Map*>(source)->busy = sourceWasBusy;
    // The old contents go with the temporary, released without destroying what they marked.
    std::swap(m_hash, copy.m_hash);
    copy.FreeNodes();
}

void CDS_Map::GatherInOrder(std::vector<DsMapNode*>* nodes) const {
    struct Chain {
        DsMapNode* node;
        int32_t bucket;
    };
    std::vector<Chain> chains;
    for (int32_t b = 0; b <= m_hash->mask; ++b) {
        if (m_hash->buckets[b].first) chains.push_back({m_hash->buckets[b].first, b});
    }
    // One node of every unfinished chain a round: the loads of a round wait on none of each other.
    std::vector<Chain> met;
    met.reserve(static_cast<size_t>(m_hash->count));
    while (!chains.empty()) {
        size_t live = 0;
        for (size_t c = 0; c < chains.size(); ++c) {
            const Chain chain = chains[c];
            met.push_back(chain);
            if (chain.node->next) chains[live++] = {chain.node->next, chain.bucket};
        }
        chains.resize(live);
    }
    // Then into bucket order; a bucket's nodes were met in their chain's order.
    std::vector<int32_t> start(static_cast<size_t>(m_hash->mask) + 2, 0);
    for (const Chain& chain : met) ++start[static_cast<size_t>(chain.bucket) + 1];
    for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    nodes->resize(met.size());
    for (const Chain& chain : met)
        (*nodes)[static_cast<size_t>(start[static_cast<size_t>(chain.bucket)]++)] = chain.node;
}

// ---- iteration order --------------------------------------------------------------------------

DsMapNode* CDS_Map::NextInOrder(const DsMapNode* node) const {
    if (node->next) return node->next;
    for (int32_t b = static_cast<int32_t>(node->hash & static_cast<uint32_t>(m_hash->mask)) + 1; b <= m_hash->mask;
         ++b) {
        if (m_hash->buckets[b].first) return m_hash->buckets[b].first;
    }
    return nullptr;
}

DsMapNode* CDS_Map::PreviousInOrder(const DsMapNode* node) const {
    if (node->prev) return node->prev;
    for (int32_t b = static_cast<int32_t>(node->hash & static_cast<uint32_t>(m_hash->mask)) - 1; b >= 0; --b) {
        if (m_hash->buckets[b].last) return m_hash->buckets[b].last;
    }
    return nullptr;
}

DsMapNode* CDS_Map::FirstEqualInOrder(const ScriptValue& key) const {
    if (m_hash->looseKeys == 0 && IsExactTextKey(key)) return FindNode(key, DsMap_HashKey(key));
    // Numbers may equal keys of other hashes (0 and -0, reals within the precision, texts read as
    // numbers): only the walk in order finds the first of them.
    for (int32_t b = 0; b <= m_hash->mask; ++b) {
        for (DsMapNode* n = m_hash->buckets[b].first; n; n = n->next) {
            if (Ds_Compare(n->entry.key, key) == 0) return n;  // the comparison ignores marks
        }
    }
    return nullptr;
}

DsMapEntry* CDS_Map::FindFirst() const {
    for (int32_t b = 0; b <= m_hash->mask; ++b) {
        if (m_hash->buckets[b].first) return &m_hash->buckets[b].first->entry;
    }
    return nullptr;
}

DsMapEntry* CDS_Map::FindLast() const {
    for (int32_t b = m_hash->mask; b >= 0; --b) {
        if (m_hash->buckets[b].last) return &m_hash->buckets[b].last->entry;
    }
    return nullptr;
}

DsMapEntry* CDS_Map::FindNextAfter(const ScriptValue& key) const {
    const DsMapNode* found = FirstEqualInOrder(key);
    DsMapNode* next = found ? NextInOrder(found) : nullptr;
    return next ? &next->entry : nullptr;
}

DsMapEntry* CDS_Map::FindPrevious(const ScriptValue& key) const {
    const DsMapNode* found = FirstEqualInOrder(key);
    DsMapNode* previous = found ? PreviousInOrder(found) : nullptr;
    return previous ? &previous->entry : nullptr;
}

bool CDS_Map::AddKeyValue(const char* key, double real, const char* text) {
    ScriptValue k = StringValue(key);
    ScriptValue v = text ? StringValue(text) : ScriptValue::Real(real);
    const bool added = Add(k, v);
    ScriptValue_Free(&k);
    ScriptValue_Free(&v);
    return added;
}

void CDS_Map::VisitObjects(DsObjectVisit visit, void* context) const {
    ForEach([&](const DsMapEntry& entry) {
        if (IsObjectValue(entry.key)) visit(entry.key.obj, context);
        if (IsObjectValue(entry.value)) visit(entry.value.obj, context);
    });
}

// ---- building maps from C data ----------------------------------------------------------------

bool DsMap_TryAddReal(int32_t mapIndex, const char* key, double value) {
    if (!key) return false;
    // The lock stays held over the add, so a script destroying the map meanwhile cannot free it
    // under a worker thread.
    DsMutexHold hold;
    if (mapIndex < 0 || mapIndex >= g_DsMaps.capacity) return false;
    CDS_Map* map = g_DsMaps.slots[mapIndex];
    if (!map) return false;
    return map->AddKeyValue(key, value, nullptr);
}

bool DsMap_AddString(int32_t mapIndex, const char* key, const char* value) {
    if (!key) return false;
    DsMutexHold hold;
    CDS_Map* map = g_DsMaps.Find(mapIndex);
    return map && map->AddKeyValue(key, 0.0, value ? value : "");
}

bool DsMap_AddReal(int32_t mapIndex, const char* key, double value) { return DsMap_TryAddReal(mapIndex, key, value); }

int32_t DsMap_CreateWithPairs(int32_t count, const DsMapPair* pairs) {
    auto* map = new CDS_Map();
    map->Reserve(count);
    for (int32_t i = 0; i < count; ++i) map->AddKeyValue(pairs[i].key, pairs[i].real, pairs[i].text);
    return DsMap_Store(map);
}

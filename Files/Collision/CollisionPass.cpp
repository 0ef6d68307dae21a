#include "Files/Collision/CollisionPass.h"

#include <algorithm>
#include <vector>

#include "Files/Collision/CollisionTree.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Object/Object.h"
#include "Files/Sprite/Sprite_Class.h"

int64_t g_CollisionPassStamp = 0;
CollisionPassStats g_CollisionPassStats;

namespace {

struct CollidingPair {
    CInstance* first;
    CInstance* second;
};

std::vector<CollidingPair>& Pairs() {
    static std::vector<CollidingPair> pairs;
    return pairs;
}

bool Solid(const CInstance* instance) { return (instance->instanceFlags & INSTANCE_SOLID) != 0; }
bool Deactivated(const CInstance* instance) { return (instance->instanceFlags & INSTANCE_DEACTIVATED) != 0; }

void PutBack(CInstance* instance) {
    instance->SetPosition(instance->xprevious, instance->yprevious);
    if (instance->path) instance->path->position = instance->path->positionPrevious;
}

void MoveOn(CInstance* instance) {
    Instance_FollowPath(instance);
    instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
}

// A colliding pair: solid instances go back first, both events run, and solid ones move on again
// (and back once more when they still collide).
void HandlePair(CInstance* p, CInstance* q) {
    if (!Instance_CollisionInstance(p, q, true) || Deactivated(p) || Deactivated(q)) return;
    ++g_CollisionPassStats.collidingPairs;
    CollisionTree_QueueUpdate(q);
    if (Solid(p) || Solid(q)) {
        PutBack(p);
        PutBack(q);
    }
    Instance_PerformEvent(p, q, EVENT_COLLISION, q->objectIndex);
    Instance_PerformEvent(q, p, EVENT_COLLISION, p->objectIndex);
    if (Solid(p) || Solid(q)) {
        MoveOn(p);
        MoveOn(q);
        if (Instance_CollisionInstance(p, q, true)) {
            PutBack(p);
            PutBack(q);
        }
    }
}

// What a query needs of its querier, read from the record once: for a moved instance right after its
// box was brought up to date (the record is still in the caches), for any other while the update list
// is taken apart. The searches and the weighing of candidates read it from here; only the events,
// which may change records, go back to them.
struct Querier {
    CInstance* instance;
    CObject* object;
    int32_t objectIndex;
    bool keep;  // queries again in the next pass
    TreeBox box;
    uintptr_t leaf;  // groups queries by their place in the index
};

bool AnimatedPreciseMask(CInstance* instance) {
    if (!(instance->instanceFlags & INSTANCE_PRECISE)) return false;
    const CSprite* mask = Instance_MaskSprite(instance);
    return mask && mask->frameCount > 1;
}

// For a live instance.
Querier ReadQuerier(CInstance* instance) {
    return {instance,
            instance->object,
            instance->objectIndex,
            AnimatedPreciseMask(instance),
            CollisionTree_BoxOf(instance),
            reinterpret_cast<uintptr_t>(instance->treeLinks.entry.leaf)};
}

void ReadMoved(CInstance* instance, void* context) {
    static_cast<std::vector<Querier>*>(context)->push_back(ReadQuerier(instance));
}

constexpr size_t kNotMoved = ~size_t(0);

// Finds the update list's instance among the first count read by the moved walk, which mostly stand
// in the same order with instances only queued between them: at the cursor or a few places on (then
// the cursor passes it).
size_t MatchMoved(const std::vector<Querier>& moved, size_t count, size_t& cursor, const CInstance* instance) {
    constexpr size_t kLookAhead = 4;
    const size_t end = std::min(count, cursor + kLookAhead);
    for (size_t at = cursor; at < end; ++at) {
        if (moved[at].instance == instance) {
            cursor = at + 1;
            return at;
        }
    }
    return kNotMoved;
}

// The queriers of a pass: what was read of each (the moved walk's first, in its order, then the
// others'), and where each querier's stands, by its place among the queriers.
struct Queriers {
    std::vector<Querier> read;
    std::vector<uint32_t> slot;

    const Querier& operator[](size_t rank) const { return read[slot[rank]]; }
    size_t size() const { return slot.size(); }
};

// Takes the update list apart into the instances that query, stamped in the list's order, and the
// ones that query again in the next pass. Each querier's key holds, above its place in the list, its
// leaf in the index: only the neighbourhood counts, any value groups the entries of a leaf and of
// nearby leaves.
void TakeQueriers(Queriers& queriers, std::vector<uint64_t>& keys, std::vector<CInstance*>& keep) {
    // The instances of the list lie far apart: each record is asked for a few instances before
    // its turn, all of what is read of it when the moved walk has not read it. The list is matched
    // against the moved walk as it is asked for, and the match kept for its turn; the moved walk's
    // order also names the instances that most likely come after, whose links and stamps are asked
    // for further ahead than the list's links can reach.
    constexpr size_t kRecordsAhead = 6, kRing = 8, kMovedAhead = 10;
    const size_t movedCount = queriers.read.size();
    size_t movedCursor = 0, place = 0;
    size_t matched[kRing];
    CInstance* ahead = CollisionTree_UpdateListHead();
    auto askAhead = [&](size_t aheadPlace) {
        matched[aheadPlace % kRing] = MatchMoved(queriers.read, movedCount, movedCursor, ahead);
        if (movedCursor + kMovedAhead < movedCount) {
            const CInstance* soon = queriers.read[movedCursor + kMovedAhead].instance;
            __builtin_prefetch(&soon->treeLinks);
            __builtin_prefetch(&soon->collisionPassStamp, 1);
        }
        __builtin_prefetch(&ahead->treeLinks);
        __builtin_prefetch(&ahead->collisionPassStamp, 1);
        if (matched[aheadPlace % kRing] == kNotMoved) CollisionTree_PrefetchRecord(ahead);
        ahead = CollisionTree_UpdateListNext(ahead);
    };
    for (size_t i = 0; i < kRecordsAhead && ahead; ++i) askAhead(i);
    for (CInstance* at = CollisionTree_UpdateListHead(); at; ++place) {
        CInstance* next = CollisionTree_UpdateListNext(at);
        if (ahead) askAhead(place + kRecordsAhead);
        size_t slot = matched[place % kRing];
        if (slot == kNotMoved && at->IsLive()) {
            slot = queriers.read.size();
            queriers.read.push_back(ReadQuerier(at));
        }
        if (slot != kNotMoved) {
            const Querier& querier = queriers.read[slot];
            if (querier.keep) keep.push_back(at);
            const uint32_t rank = uint32_t(queriers.slot.size());
            at->collisionPassStamp = g_CollisionPassStamp + rank;
            queriers.slot.push_back(uint32_t(slot));
            keys.push_back((uint64_t(uint32_t(querier.leaf >> 4)) << 32) | rank);
        }
        CollisionTree_UnlinkUpdate(at);
        at = next;
    }
}

struct QueryContext {
    const Querier* self;
    int64_t passStamp, selfStamp;
    std::vector<CollidingPair>* pairs;
};

// The instances that query in a pass carry the pass's first stamp plus their place in the update
// list: a candidate whose stamp lies between that first one and the querier's own queried earlier
// in the pass and has found the pair already.
void Consider(CInstance* candidate, const QueryContext& query) {
    const Querier& self = *query.self;
    if (candidate == self.instance) return;
    const int64_t stamp = candidate->collisionPassStamp;
    if (stamp >= query.passStamp && stamp < query.selfStamp) return;
    const bool event = (self.object && self.object->HasEvent(EVENT_COLLISION, candidate->objectIndex)) ||
                       (candidate->object && candidate->object->HasEvent(EVENT_COLLISION, self.objectIndex));
    if (event) query.pairs->push_back({self.instance, candidate});
}

// A candidate's record is asked for as the search meets it and read after the next query's search.
bool Gather(CInstance* candidate, void* context) {
    __builtin_prefetch(&candidate->objectIndex);
    __builtin_prefetch(&candidate->collisionPassStamp);
    static_cast<std::vector<CInstance*>*>(context)->push_back(candidate);
    return true;
}

// Sorts on the high halves only, keeping the order of equal ones (three passes of 11 bits).
void SortByHighHalf(std::vector<uint64_t>& keys, std::vector<uint64_t>& spare) {
    spare.resize(keys.size());
    for (int shift = 32; shift < 64; shift += 11) {
        uint32_t start[2049] = {};
        for (uint64_t key : keys) ++start[((key >> shift) & 2047) + 1];
        for (int digit = 0; digit < 2048; ++digit) start[digit + 1] += start[digit];
        for (uint64_t key : keys) spare[start[(key >> shift) & 2047]++] = key;
        keys.swap(spare);
    }
}

// Each querier's search meets its candidates in the index's order. The queries run in the order of
// their keys, so that neighbours' searches share nodes and candidates' records while those are
// still in the caches; the pairs are then put back in the update list's order.
void FindPairs(CollisionIndex& index, const Queriers& queriers, std::vector<uint64_t>& keys, int64_t passStamp) {
    static std::vector<uint64_t> spare;
    static std::vector<uint32_t> firstPair;
    static std::vector<CollidingPair> found;
    SortByHighHalf(keys, spare);
    found.clear();
    firstPair.assign(queriers.size() + 1, 0);
    static std::vector<CInstance*> met[2];
    auto settle = [&](size_t i) {
        const uint32_t rank = uint32_t(keys[i]);
        const QueryContext context{&queriers[rank], passStamp, passStamp + rank, &found};
        const size_t before = found.size();
        for (CInstance* candidate : met[i & 1]) Consider(candidate, context);
        firstPair[rank + 1] = uint32_t(found.size() - before);
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        met[i & 1].clear();
        index.Search(queriers[uint32_t(keys[i])].box, Gather, &met[i & 1], &g_CollisionPassStats.candidateTests);
        if (i > 0) settle(i - 1);
    }
    if (!keys.empty()) settle(keys.size() - 1);
    for (size_t rank = 0; rank < queriers.size(); ++rank) firstPair[rank + 1] += firstPair[rank];
    std::vector<CollidingPair>& pairs = Pairs();
    pairs.resize(found.size());
    size_t at = 0;
    for (uint64_t key : keys) {
        const uint32_t rank = uint32_t(key);
        const uint32_t count = firstPair[rank + 1] - firstPair[rank];
        std::copy(found.begin() + at, found.begin() + at + count, pairs.begin() + firstPair[rank]);
        at += count;
    }
}

void TreePass() {
    std::vector<CollidingPair>& pairs = Pairs();
    pairs.clear();
    CollisionIndex* index = CollisionTree_Index();
    static Queriers queriers;
    queriers.read.clear();
    queriers.slot.clear();
    if (index) {
        // A skeleton posed for its box runs its animation events, which may change any record or
        // list: what was read of the moved ones is then read again.
        const uint64_t poses = Instance_SkeletonPoses();
        CollisionTree_ProcessMoved(ReadMoved, &queriers.read);
        if (Instance_SkeletonPoses() != poses) queriers.read.clear();
    }

    static std::vector<uint64_t> keys;
    static std::vector<CInstance*> keep;
    keys.clear();
    keep.clear();
    const int64_t passStamp = g_CollisionPassStamp;
    TakeQueriers(queriers, keys, keep);
    g_CollisionPassStamp += int64_t(queriers.size()) + 1;
    if (index) FindPairs(*index, queriers, keys, passStamp);
    CollisionTree_ReplaceUpdateList(keep.data(), static_cast<int32_t>(keep.size()));

    if (!index) return;
    // Events may add pairs' partners to the update list, never to this pass's pairs.
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i + 4 < pairs.size()) {
            CollisionTree_PrefetchRecord(pairs[i + 4].first);
            CollisionTree_PrefetchRecord(pairs[i + 4].second);
        }
        HandlePair(pairs[i].first, pairs[i].second);
    }
}

bool TakesPart(const CInstance* instance, int64_t stamp) {
    return instance->IsLive() && instance->creationStamp <= stamp;
}

void PairListPass() {
    // Instances created by the events of this pass wait for the next one: the stamp taken for the
    // first pair bounds every later pair too (the runner-wide stamp is still raised per pair).
    bool stamped = false;
    int64_t passStamp = 0;
    for (const CollisionPair& pair : Object_CollisionPairs()) {
        if (!pair.enabled) continue;
        CObject* first = pair.firstObject;
        CObject* second = pair.secondObject;
        if (!first || !first->instances) continue;
        const int64_t stamp = g_EventStamp++;
        if (!stamped) {
            passStamp = stamp;
            stamped = true;
        }
        for (InstanceNode* c = first->instances; c; c = c->next) {
            if (!TakesPart(c->instance, passStamp)) continue;
            for (InstanceNode* r = second ? second->instances : nullptr; r; r = r->next) {
                if (!TakesPart(c->instance, passStamp)) break;
                if (!TakesPart(r->instance, passStamp)) continue;
                ++g_CollisionPassStats.candidateTests;
                HandlePair(c->instance, r->instance);
            }
        }
    }
}

}  // namespace

void HandleCollision() {
    g_CollisionPassStats = {};
    if (CollisionTree_InUse())
        TreePass();
    else
        PairListPass();
}

#include "Files/Collision/CollisionPass.h"

#include <algorithm>
#include <vector>

#include "Files/Collision/CollisionTree.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Object/Object.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Path/Path_Follow.h"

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

// What a query needs of the querier, read once while the update list is taken apart, so that the
// queries, run in another order, do not go back to the querier's record.
struct Querier {
    CInstance* instance;
    CObject* object;
    int32_t objectIndex;
    TreeBox box;
};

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

// What the searches of a batch of queries met: each candidate with the query's place in the batch.
struct Met {
    uint32_t query;
    CInstance* candidate;
};

// A candidate's record is asked for as the search meets it and read after the next batch's search.
void Gather(uint32_t query, CInstance* candidate, void* context) {
    __builtin_prefetch(&candidate->objectIndex);
    __builtin_prefetch(&candidate->collisionPassStamp);
    static_cast<std::vector<Met>*>(context)->push_back({query, candidate});
}

bool AnimatedPreciseMask(CInstance* instance) {
    if (!(instance->instanceFlags & INSTANCE_PRECISE)) return false;
    const CSprite* mask = Instance_MaskSprite(instance);
    return mask && mask->frameCount > 1;
}

// Takes the update list apart into the instances that query, stamped in the list's order, and the
// ones that query again in the next pass. Each querier's key holds, above its place in the list,
// where its entry sits in the index: only the neighbourhood counts, any value groups the entries of
// a leaf and of nearby leaves.
void TakeQueriers(std::vector<Querier>& queriers, std::vector<uint64_t>& keys, std::vector<CInstance*>& keep) {
    // The instances of the list lie far apart: each record is asked for a few instances before
    // its turn.
    constexpr int kRecordsAhead = 6;
    CInstance* ahead = CollisionTree_UpdateListHead();
    for (int i = 0; i < kRecordsAhead && ahead; ++i) ahead = CollisionTree_UpdateListNext(ahead);
    for (CInstance* at = CollisionTree_UpdateListHead(); at;) {
        CInstance* next = CollisionTree_UpdateListNext(at);
        if (ahead) {
            __builtin_prefetch(&ahead->instanceFlags);
            __builtin_prefetch(&ahead->treeLinks);
            __builtin_prefetch(&ahead->treeLinks.entry);
            __builtin_prefetch(&ahead->object);
            ahead = CollisionTree_UpdateListNext(ahead);
        }
        if (at->IsLive()) {
            if (AnimatedPreciseMask(at)) keep.push_back(at);
            const uint32_t rank = uint32_t(queriers.size());
            at->collisionPassStamp = g_CollisionPassStamp + rank;
            queriers.push_back({at, at->object, at->objectIndex, CollisionTree_BoxOf(at)});
            const auto leaf = reinterpret_cast<uintptr_t>(at->treeLinks.entry.leaf);
            keys.push_back((uint64_t(uint32_t(leaf >> 4)) << 32) | rank);
        }
        CollisionTree_UnlinkUpdate(at);
        at = next;
    }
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
// still in the caches, and a batch at a time; the pairs are then put back in the update list's order.
void FindPairs(CollisionIndex& index, const std::vector<Querier>& queriers, std::vector<uint64_t>& keys,
               int64_t passStamp) {
    // Enough queries that the nodes one level asks for arrive while the rest of the level is walked.
    constexpr uint32_t kBatch = 32;
    static std::vector<uint64_t> spare;
    static std::vector<uint32_t> firstPair;
    static std::vector<CollidingPair> found;
    static std::vector<TreeBox> boxes;
    static std::vector<Met> met[2];
    SortByHighHalf(keys, spare);
    found.clear();
    firstPair.assign(queriers.size() + 1, 0);
    const size_t count = keys.size();
    // The batch starting at the key given: each query's candidates, in the order its search met them.
    auto settle = [&](size_t start, const std::vector<Met>& candidates) {
        size_t at = 0;
        const size_t end = std::min(count, start + kBatch);
        for (size_t i = start; i < end; ++i) {
            const uint32_t rank = uint32_t(keys[i]);
            const QueryContext context{&queriers[rank], passStamp, passStamp + rank, &found};
            const size_t before = found.size();
            for (; at < candidates.size() && candidates[at].query == i - start; ++at)
                Consider(candidates[at].candidate, context);
            firstPair[rank + 1] = uint32_t(found.size() - before);
        }
    };
    size_t batch = 0;
    for (size_t start = 0; start < count; start += kBatch, ++batch) {
        const size_t end = std::min(count, start + kBatch);
        boxes.clear();
        for (size_t i = start; i < end; ++i) boxes.push_back(queriers[uint32_t(keys[i])].box);
        met[batch & 1].clear();
        index.SearchEach(boxes.data(), uint32_t(boxes.size()), Gather, &met[batch & 1],
                         &g_CollisionPassStats.candidateTests);
        if (start > 0) settle(start - kBatch, met[(batch - 1) & 1]);
    }
    if (batch > 0) settle((batch - 1) * kBatch, met[(batch - 1) & 1]);
    for (size_t rank = 0; rank < queriers.size(); ++rank) firstPair[rank + 1] += firstPair[rank];
    std::vector<CollidingPair>& pairs = Pairs();
    pairs.resize(found.size());
    size_t at = 0;
    for (uint64_t key : keys) {
        const uint32_t rank = uint32_t(key);
        const uint32_t pairCount = firstPair[rank + 1] - firstPair[rank];
        std::copy(found.begin() + at, found.begin() + at + pairCount, pairs.begin() + firstPair[rank]);
        at += pairCount;
    }
}

void TreePass() {
    std::vector<CollidingPair>& pairs = Pairs();
    pairs.clear();
    CollisionIndex* index = CollisionTree_Index();
    if (index) CollisionTree_ProcessMoved();

    static std::vector<Querier> queriers;
    static std::vector<uint64_t> keys;
    static std::vector<CInstance*> keep;
    queriers.clear();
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

#include "Files/Object/CollisionPass.h"

#include <vector>

#include "Files/Object/CollisionTree.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Instance_BBox.h"
#include "Files/Object/Object.h"
#include "Files/Sprite/Sprite_Class.h"

int32_t g_CollisionPassStamp = 0;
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

bool HasEventEitherWay(const CInstance* a, const CInstance* b) {
    return (a->object && a->object->HasEvent(EVENT_COLLISION, b->objectIndex)) ||
           (b->object && b->object->HasEvent(EVENT_COLLISION, a->objectIndex));
}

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

struct QueryContext {
    CInstance* self;
};

bool RecordCandidate(CInstance* candidate, void* context) {
    CInstance* self = static_cast<QueryContext*>(context)->self;
    if (candidate == self) return true;
    // A candidate that queried in this pass has found this pair already.
    if (candidate->collisionPassStamp == g_CollisionPassStamp) return true;
    if (HasEventEitherWay(self, candidate)) Pairs().push_back({self, candidate});
    return true;
}

bool AnimatedPreciseMask(CInstance* instance) {
    if (!(instance->instanceFlags & INSTANCE_PRECISE)) return false;
    const CSprite* mask = Instance_MaskSprite(instance);
    return mask && mask->frameCount > 1;
}

void TreePass() {
    std::vector<CollidingPair>& pairs = Pairs();
    pairs.clear();
    CollisionIndex* index = CollisionTree_Index();
    if (index) CollisionTree_ProcessMoved();

    static std::vector<CInstance*> keep;
    keep.clear();
    for (CInstance* at = CollisionTree_UpdateListHead(); at;) {
        CInstance* next = CollisionTree_UpdateListNext(at);
        if (next) {
            // The instances of the list lie far apart: the next one is asked for early.
            __builtin_prefetch(&next->instanceFlags);
            __builtin_prefetch(&next->bboxLeft);
            __builtin_prefetch(&next->treeLinks);
        }
        if (at->IsLive()) {
            if (index) {
                QueryContext context{at};
                index->Search(CollisionTree_BoxOf(at), RecordCandidate, &context, &g_CollisionPassStats.candidateTests);
            }
            if (AnimatedPreciseMask(at)) keep.push_back(at);
            at->collisionPassStamp = g_CollisionPassStamp;
        }
        CollisionTree_UnlinkUpdate(at);
        at = next;
    }
    ++g_CollisionPassStamp;
    CollisionTree_ReplaceUpdateList(keep.data(), static_cast<int32_t>(keep.size()));

    if (!index) return;
    // Events may add pairs' partners to the update list, never to this pass's pairs.
    for (size_t i = 0; i < pairs.size(); ++i) HandlePair(pairs[i].first, pairs[i].second);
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

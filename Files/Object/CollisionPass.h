#pragma once
// The per-frame collision pass: finds the pairs of colliding instances whose objects have a
// collision event between them, puts solid ones back where they stood before the collision events
// run, runs both events, and moves solid ones again afterwards (back once more when they still
// collide). With the collision tree in use only instances that moved, were created, or have an
// animated precise mask query the tree; otherwise every pair of objects with a collision event
// between them is tested instance against instance.

#include <cstdint>
#include <vector>

#include "Files/Object/Instance.h"

// A pair of objects with a collision event between them (the legacy pass's list).
struct CollisionObjectPair {
    int32_t first;
    int32_t second;
};

// What the pass needs of event dispatch and path following.
struct CollisionPassServices {
    // Whether the object (with its inherited and expanded events) has a collision event with the
    // object of the given index.
    bool (*hasCollisionEvent)(const CObject* object, int32_t otherObject);
    // Runs the collision event of self's object with other's object, other as the other instance.
    void (*performCollisionEvent)(CInstance* self, CInstance* other);
    // One step along the instance's path, when it follows one.
    void (*followPath)(CInstance* instance);
    // The legacy pass's pairs of objects, in list order.
    const std::vector<CollisionObjectPair>& (*objectPairs)();
};
extern CollisionPassServices g_CollisionPassServices;
// Back to the built-in services: no events, no paths, no pairs.
void CollisionPass_ResetServices();

// Counted per pass, for diagnostics.
struct CollisionPassStats {
    int32_t candidateTests = 0;
    int32_t collidingPairs = 0;
};
extern CollisionPassStats g_CollisionPassStats;

// Raised after every pass in tree mode; an instance that queried in this pass carries it.
extern int32_t g_CollisionPassStamp;

// The collision pass; the frame calls it after the motion phase.
void HandleCollision();

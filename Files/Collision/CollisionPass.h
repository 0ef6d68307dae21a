#pragma once
// The per-frame collision pass: finds the pairs of colliding instances whose objects have a
// collision event between them, puts solid ones back where they stood before the collision events
// run, runs both events, and moves solid ones again afterwards (back once more when they still
// collide). With the collision tree in use only instances that moved, were created, or have an
// animated precise mask query the tree; otherwise every pair of objects with a collision event
// between them is tested instance against instance.

#include <cstdint>

// Counted per pass, for diagnostics.
struct CollisionPassStats {
    int32_t candidateTests = 0;
    int32_t collidingPairs = 0;
};
extern CollisionPassStats g_CollisionPassStats;

// Raised past every pass's stamps in tree mode; the instances that query in a pass carry the
// stamps from its value on, in the order they query.
extern int64_t g_CollisionPassStamp;

// The collision pass; the frame calls it after the motion phase.
void HandleCollision();

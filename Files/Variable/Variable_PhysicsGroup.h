#pragma once
// The phy_ variables of the per-instance group: views of the rigid body that the physics subsystem
// keeps for an instance of an object that uses physics. The physics subsystem answers them through
// g_PhysicsVariableHost; without a body (or, where a world is needed, without a physics world in the
// room) the getters give undefined and the setters end in a fatal script error.

#include <cstdint>

class CInstance;

enum class PhysicsVariable : int32_t {
    Rotation,
    PositionX,
    PositionY,
    AngularVelocity,
    LinearVelocityX,
    LinearVelocityY,
    SpeedX,
    SpeedY,
    AngularDamping,
    LinearDamping,
    Bullet,
    FixedRotation,
    Active,
    Mass,
    Inertia,
    ComX,
    ComY,
    Speed,
    Dynamic,
    Kinematic,
    Sleeping,
    PositionXPrevious,
    PositionYPrevious,
    CollisionPoints,
    CollisionX,
    CollisionY,
    ColNormalX,
    ColNormalY,
};

struct PhysicsVariableHost {
    // Reads a variable of the instance's body in room units; false leaves it undefined (or unset
    // for a contact point the instance has no part in).
    bool (*get)(CInstance* instance, PhysicsVariable variable, int32_t element, double* out);
    // Writes it (body and world are present when this is called).
    void (*set)(CInstance* instance, PhysicsVariable variable, double value);
};
extern PhysicsVariableHost g_PhysicsVariableHost;

// Whether the variable needs the room's physics world besides the body.
bool PhysicsVariable_NeedsWorld(PhysicsVariable variable, bool forWrite);

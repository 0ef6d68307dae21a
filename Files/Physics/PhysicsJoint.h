#pragma once
// Joints between the bodies of two instances, one record per joint in a global table keyed by an id
// that counts from 1 and is never reused. A record keeps the world that made it and its kind
// number; the library has no rope joint (a distance joint with a maximum length stands in) and
// takes springs as stiffness and damping, so the record also keeps the frequency and damping ratio
// that scripts set and read.

#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;

enum PhysicsJointKind : int32_t {
    kJointRevolute = 1,
    kJointPrismatic = 2,
    kJointDistance = 3,
    kJointPulley = 4,
    kJointGear = 6,
    kJointWheel = 7,
    kJointWeld = 8,
    kJointFriction = 9,
    kJointRope = 10,
};

struct CPhysicsJoint {
    CPhysicsWorld* world;
    b2Joint* joint;
    int32_t id;
    int32_t kind;
    float frequency = 0;
    float dampingRatio = 0;

    void EnableMotor(bool enable);
    float GetValue(int32_t valueKind) const;
    void SetValue(int32_t valueKind, float value);
};

CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint);
// Destroys the library joint (gear joints that use it first) in the record's own world and frees
// the record; false for an unknown id.
bool PhysicsJoint_Delete(int32_t id);
// Frees the record of a joint the library destroyed by itself (nothing else is touched).
void PhysicsJoint_Forget(const b2Joint* joint);
// Frees the records of every joint of the world (the world is being deleted).
void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world);
void PhysicsJoint_DeleteAll(bool restartIds);

// Constructors: world anchors and lengths in pixels; each wakes both bodies and returns the id, or
// -1 when the library cannot join the two bodies.
struct PhysicsRevoluteSettings {
    float lower, upper;  // radians
    bool enableLimit;
    float maxMotorTorque, motorSpeed;
    bool enableMotor, collide;
};
struct PhysicsPrismaticSettings {
    float axisX, axisY, lower, upper;  // translations in pixels
    bool enableLimit;
    float maxMotorForce, motorSpeed;
    bool enableMotor, collide;
};
struct PhysicsWheelSettings {
    float axisX, axisY;
    bool enableMotor;
    float maxMotorTorque, motorSpeed, frequency, dampingRatio;
    bool collide;
};
int32_t PhysicsJoint_CreateDistance(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchorA, b2Vec2 anchorB,
                                    bool collide);
int32_t PhysicsJoint_CreateRope(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchorA, b2Vec2 anchorB,
                                float maxLength, bool collide);
int32_t PhysicsJoint_CreateRevolute(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                    const PhysicsRevoluteSettings& settings);
int32_t PhysicsJoint_CreatePrismatic(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                     const PhysicsPrismaticSettings& settings);
int32_t PhysicsJoint_CreatePulley(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 groundA, b2Vec2 groundB,
                                  b2Vec2 localA, b2Vec2 localB, float ratio, bool collide);
int32_t PhysicsJoint_CreateWheel(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                 const PhysicsWheelSettings& settings);
int32_t PhysicsJoint_CreateWeld(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor, float referenceDegrees,
                                float frequency, float dampingRatio, bool collide);
int32_t PhysicsJoint_CreateFriction(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor, float maxForce,
                                    float maxTorque, bool collide);
int32_t PhysicsJoint_CreateGear(CPhysicsWorld* world, b2Body* a, b2Body* b, CPhysicsJoint* first, CPhysicsJoint* second,
                                float ratio);

#pragma once
// An instance's part in the simulation: one library body in the world that made it, the offset
// between the instance position and the body origin, the body's position before the latest step,
// the instance's collision category and the fixtures bound to it. The instance holds the pointer in
// its physics-object field; the record keeps its own world, so a persistent instance carried into
// another room still acts on the world its body lives in.

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <vector>

class CInstance;
class CPhysicsWorld;

class CPhysicsObject {
public:
    CPhysicsObject(CPhysicsWorld* world, b2Body* body) : world(world), body(body) {}

    // Maps the next body fixture id to the library fixtures (one per edge of a chain).
    int32_t AddFixture(std::vector<b2Fixture*> fixtures);
    bool RemoveFixture(int32_t id);
    // Deletes the records of the body's joints and destroys the body in its own world.
    void Destroy();

    // By body fixture id; 0 when the id is unknown.
    float GetDensity(int32_t id) const;
    float GetFriction(int32_t id) const;
    float GetRestitution(int32_t id) const;
    // By body fixture id; nothing when the id is unknown.
    void SetDensity(int32_t id, float value);
    void SetFriction(int32_t id, float value);
    void SetRestitution(int32_t id, float value);

    // Body setters (metres, degrees in the body's sense); each wakes the body.
    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degreesPerSecond);
    void SetMassData(float mass, float centreX, float centreY, float inertia);

    // Forces and impulses act on dynamic bodies only.
    void ApplyForce(float px, float py, float fx, float fy);
    void ApplyImpulse(float px, float py, float ix, float iy);
    void ApplyLocalForce(float px, float py, float fx, float fy);
    void ApplyLocalImpulse(float px, float py, float ix, float iy);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);

    CPhysicsWorld* world;
    b2Body* body;
    float offsetX = 0, offsetY = 0;      // pixels
    float previousX = 0, previousY = 0;  // metres
    int32_t category = -1;
    int32_t nextFixtureId = 0;
    std::map<int32_t, std::vector<b2Fixture*>> fixtures;

private:
    const b2Fixture* First(int32_t id) const;
    template <typename Apply>
    void ForEach(int32_t id, Apply apply);
};

CPhysicsObject* PhysicsObject_Of(const CInstance* instance);
CInstance* PhysicsBody_Instance(const b2Body* body);

// Makes the instance's body from its object's physics properties in the given world.
void Instance_CreatePhysicsBody(CInstance* instance, void* world);
// The instance's physics object is destroyed and its pointer cleared.
void Instance_DestroyPhysics(CInstance* instance);

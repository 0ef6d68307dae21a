#pragma once
// Fixture definitions: a reusable shape with its material and body settings, bound to instances to
// make or extend their bodies. Binding copies the definition, so one fixture serves many instances
// and may be deleted afterwards. All fixtures live in one table keyed by an id that counts from 1
// and is never reused, whatever the rooms do. Lengths given here are already in metres.

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;

enum class PhysicsShape : int32_t { None, Circle, Box, Edge, Polygon, Chain };

constexpr int32_t kPhysicsPolygonMaxPoints = 8;
constexpr float kPhysicsSkinRadius = 0.01f;

class CPhysicsFixture {
public:
    explicit CPhysicsFixture(int32_t id) : id(id) {}

    void SetBoxShape(float halfWidth, float halfHeight);
    void SetCircleShape(float radius);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool loop);
    // Appends a point to a polygon (up to 8, checked convex and clockwise on screen) or a chain.
    bool AddPoint(float x, float y);
    bool CheckConvex();
    // Builds the library shapes that a binding copies into a body; false when a polygon has too few
    // points (reported) or the shape cannot be made.
    bool PrepareShape(CInstance* instance);
    // The library shapes the binding makes fixtures of (an open or closed chain gives one
    // two-sided edge per segment).
    const std::vector<std::unique_ptr<b2Shape>>& Shapes() const { return m_shapes; }

    float linearDamping = 0;
    float angularDamping = 0;
    bool awake = true;
    std::vector<b2Vec2> points;
    bool kinematic = false;
    bool chainLoop = false;
    int32_t id;
    PhysicsShape shape = PhysicsShape::None;
    float friction = 0.2f;
    float restitution = 0;
    float density = 0;
    bool sensor = false;
    int16_t group = 0;

private:
    void ClearShape(PhysicsShape kind);
    std::vector<std::unique_ptr<b2Shape>> m_shapes;
};

CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
// Deletes every fixture; the id counter goes on (program end keeps it, a reset restarts it).
void PhysicsFixture_DeleteAll(bool restartIds);

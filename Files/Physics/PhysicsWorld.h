#pragma once
// A room's rigid-body world: the library world with the room's unit conversion (metres per pixel),
// its simulation rate and iteration count, the pause switch, the contacts recorded during the
// current frame's steps and the 32 collision categories. Once per frame the motion phase calls
// Update, which steps the library, copies the bodies back into their instances and raises the
// collision events of the recorded contacts.
//
// Units: metres = pixels × scale; a body's angle is the negated image angle in radians. Forces,
// masses, densities and gravity pass to the library unconverted.

#include <box2d/box2d.h>

#include "Files/Physics/ParticleWorld.h"

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;
class CPhysicsObject;
class CPhysicsFixture;
class CPhysicsWorld;
class CPhysicsDebugRender;

constexpr float kPhysicsPi = 3.1415927f;
constexpr int32_t kPhysicsCategoryCount = 32;
constexpr int32_t kPhysicsMaxManifolds = 8;
constexpr int32_t kPhysicsDefaultIterations = 10;

// The collision filter each library fixture carries in its user data. The library's own filter is
// only 16 bits wide, so it stays at "collide with all" and the world's contact filter applies the
// usual rule to these 32-bit values.
struct PhysicsFixtureFilter {
    uint32_t category = 1;
    uint32_t mask = 0xFFFF;
    int16_t group = 0;
};
PhysicsFixtureFilter* PhysicsFixture_FilterOf(const b2Fixture* fixture);
// The library rule: the same non-zero group always collides when positive and never when negative;
// otherwise each mask must hold the other's category.
bool PhysicsFilter_ShouldCollide(const PhysicsFixtureFilter& a, const PhysicsFixtureFilter& b);

struct PhysicsCategory {
    int32_t objectIndex = -1;  // -1: free
    uint32_t categoryBits = 0;
    uint32_t maskBits = 0;
};

struct PhysicsWorldManifold {
    float normalX, normalY;
    float point0X, point0Y, point1X, point1Y;
};

// The touching contacts of one fixture pair during one frame's steps. Only the first
// manifoldCount entries of the arrays are ever read; the rest is left unwritten.
struct PhysicsContactRecord {
    PhysicsContactRecord() {}  // no zero fill of the unused manifolds
    // Copies the header and the manifolds in use.
    void CopyUsedFrom(const PhysicsContactRecord& other);

    int32_t manifoldCount = 0;
    b2Fixture* fixtureA = nullptr;  // null once the fixture was removed
    b2Fixture* fixtureB = nullptr;
    b2Manifold manifolds[kPhysicsMaxManifolds];
    PhysicsWorldManifold worldManifolds[kPhysicsMaxManifolds];
};

class CRunnerContactListener : public b2ContactListener {
public:
    explicit CRunnerContactListener(CPhysicsWorld* world) : m_world(world) {}
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    CPhysicsWorld* m_world;
};

class CRunnerContactFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};

// Joints the library destroys with their bodies lose their records here, so that no record keeps a
// freed joint; fixtures destroyed with their bodies free their filters.
class CRunnerDestructionListener : public b2DestructionListener {
public:
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;
};

class CPhysicsWorld {
public:
    CPhysicsWorld(float scale, int32_t updateSpeed);
    // A new empty world with the other's gravity, update speed, iterations and scale.
    explicit CPhysicsWorld(const CPhysicsWorld& other);
    ~CPhysicsWorld();
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    // One frame: path stepping, pre-step, the steps, clearing forces, copy-back, collision events.
    void Update(int32_t frameRate, bool paths);
    void SetGravity(float gx, float gy);

    // Bodies (defined with the physics objects).
    int32_t CreateBody(CPhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY);
    // Destroys the library body, its joints' records first (gear joints before the joints they use).
    void DestroyBody(b2Body* body);
    // Destroys a library joint of this world, the gear joints that couple it first.
    void DestroyJoint(b2Joint* joint);
    bool TestOverlap(CInstance* a, CInstance* b, float x, float y, float angle);

    // Contacts and categories.
    void RecordContact(b2Contact* contact);
    void ForgetFixture(const b2Fixture* fixture);
    void RaiseCollisionEvents();
    int32_t AssignCategory(int32_t objectIndex);
    int32_t FindCategoryOwner(int32_t objectIndex, int32_t partnerCount) const;
    // Gives every fixture its category's current bits, when a category changed since the last time.
    void RefreshFilters();
    const PhysicsContactRecord* CurrentContact() const { return m_currentContact; }

    // The particles beside the bodies, stepped right after each library step, and their numbered groups.
    ParticleWorld& Particles() { return *m_particles; }
    ParticleGroupTable& ParticleGroups() { return m_particleGroups; }
    // The world's debug renderer, registered with the library; its flags are 0 between draws.
    b2Draw* DebugRenderer();

    b2World* World() { return m_world; }
    float Scale() const { return m_scale; }
    void SetScale(float scale) { m_scale = scale; }
    int32_t UpdateSpeed() const { return m_updateSpeed; }
    void SetUpdateSpeed(int32_t speed) { m_updateSpeed = speed; }
    int32_t Iterations() const { return m_iterations; }
    void SetIterations(int32_t iterations) { m_iterations = iterations; }
    bool Paused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    const PhysicsCategory& Category(int32_t entry) const { return m_categories[entry]; }
    int32_t ContactCount() const { return static_cast<int32_t>(m_contacts.size()); }

private:
    void Create(b2Vec2 gravity);
    void StepPaths();
    void PreStep();
    void CopyBack();

    // Where each fixture pair's record is (the lower address first), for merging during the steps:
    // an open-addressed table whose slots count only when stamped with the current frame's stamp,
    // so that starting a new frame clears it without touching it.
    struct RecordSlot {
        const b2Fixture* low;
        const b2Fixture* high;
        uint32_t stamp;
        uint32_t record;
    };
    RecordSlot* FindRecordSlot(const b2Fixture* low, const b2Fixture* high);
    void GrowRecordSlots();
    void ForgetRecordSlots();

    std::vector<PhysicsContactRecord> m_contacts;
    std::vector<RecordSlot> m_recordSlots;  // a power of two in size, at most half used
    uint32_t m_recordStamp = 1;
    const PhysicsContactRecord* m_currentContact = nullptr;
    b2World* m_world = nullptr;
    CRunnerContactListener m_contactListener{this};
    CRunnerContactFilter m_contactFilter;
    CRunnerDestructionListener m_destructionListener;
    int32_t m_updateSpeed = 0;
    int32_t m_iterations = kPhysicsDefaultIterations;
    float m_scale = 0;
    bool m_paused = false;
    PhysicsCategory m_categories[kPhysicsCategoryCount];
    bool m_filtersStale = false;  // a category's bits changed after fixtures took them
    std::unique_ptr<ParticleWorld> m_particles;
    ParticleGroupTable m_particleGroups;
    std::unique_ptr<CPhysicsDebugRender> m_debugRender;
};

// Worlds alive now: handles that rooms hold are checked against this before use.
bool PhysicsWorld_IsLive(const void* world);
CPhysicsWorld* PhysicsWorld_FromHandle(void* world);  // null unless live
// Deletes every world still alive (program end and test resets).
void PhysicsWorld_DeleteAll();

// The library step, a seam that tests replace to record the time steps taken.
using PhysicsStepFunction = void (*)(b2World* world, float timeStep, int32_t iterations);
extern PhysicsStepFunction g_PhysicsStep;
void PhysicsWorld_LibraryStep(b2World* world, float timeStep, int32_t iterations);

// The queries behind the phy_collision_ variables, on the world's current contact.
int32_t PhysicsContact_GetPointCount(const CPhysicsWorld* world, const CInstance* instance);
bool PhysicsContact_GetPoint(const CPhysicsWorld* world, const CInstance* instance, int32_t index, float* x, float* y);
bool PhysicsContact_GetNormal(const CPhysicsWorld* world, const CInstance* instance, int32_t index, float* x, float* y);

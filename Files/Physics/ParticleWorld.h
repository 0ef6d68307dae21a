#pragma once
// The particle system that lives beside a room's rigid-body world: single particles and groups of
// particles that fall, press on and flow past each other and collide with the world's fixtures.
// Particles are kept in parallel arrays in index order; a group is a contiguous range [first, last).
// All lengths are in metres, as in the rigid-body world.

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

// Particle behaviour flags, passed through from scripts as raw numbers.
constexpr uint32_t kParticleWater = 0;
constexpr uint32_t kParticleZombie = 2;
constexpr uint32_t kParticleWall = 4;
constexpr uint32_t kParticleSpring = 8;
constexpr uint32_t kParticleElastic = 16;
constexpr uint32_t kParticleViscous = 32;
constexpr uint32_t kParticlePowder = 64;
constexpr uint32_t kParticleTensile = 128;
constexpr uint32_t kParticleColourMixing = 256;
constexpr uint32_t kParticleDestructionListener = 512;
// Group flags.
constexpr uint32_t kParticleGroupSolid = 1;
constexpr uint32_t kParticleGroupRigid = 2;

struct ParticleColour {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct ParticleDef {
    uint32_t flags = 0;
    b2Vec2 position{0, 0};
    b2Vec2 velocity{0, 0};
    ParticleColour colour;
    int32_t category = 0;
};

// The definition under construction: kept after a group is made so the next one reuses it.
struct ParticleGroupDef {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0, 0};
    float angle = 0;
    b2Vec2 linearVelocity{0, 0};
    float angularVelocity = 0;
    ParticleColour colour;
    float strength = 1;
    std::unique_ptr<b2Shape> shape;
    bool destroyAutomatically = true;
    int32_t category = 0;
};

struct ParticleGroup {
    int32_t first = 0, last = 0;
    uint32_t groupFlags = 0;
    float strength = 1;
    b2Vec2 position{0, 0};  // the group's transform, moved along with a rigid group
    float angle = 0;
    // Derived from the particles after every change.
    float mass = 0, inertia = 0;
    b2Vec2 centre{0, 0};
    b2Vec2 linearVelocity{0, 0};
    float angularVelocity = 0;
    int32_t Count() const { return last - first; }
};

class ParticleWorld {
public:
    explicit ParticleWorld(b2World* world) : m_world(world) {}

    // -1 when the particle limit is reached.
    int32_t CreateParticle(const ParticleDef& def);
    void DestroyParticle(int32_t index);
    // Removes every particle inside the shape placed at the transform; the count removed.
    int32_t DestroyParticlesInShape(const b2Shape& shape, const b2Transform& xf);
    // Fills the definition's shape with a lattice of particles; null without a shape.
    ParticleGroup* CreateGroup(const ParticleGroupDef& def);
    void DestroyParticlesInGroup(ParticleGroup* group);
    // Moves b's particles next to a's and merges them into a; b becomes empty.
    void JoinGroups(ParticleGroup* a, ParticleGroup* b);
    void SetGroupFlags(ParticleGroup* group, uint32_t flags);

    void Step(float dt);

    int32_t Count() const { return static_cast<int32_t>(flags.size()); }
    float Radius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius > 0 ? radius : m_radius; }
    float Density() const { return m_density; }
    void SetDensity(float density) { m_density = density; }
    float Damping() const { return m_damping; }
    void SetDamping(float damping) { m_damping = damping; }
    float GravityScale() const { return m_gravityScale; }
    void SetGravityScale(float scale) { m_gravityScale = scale; }
    int32_t MaxCount() const { return m_maxCount; }
    void SetMaxCount(int32_t count) { m_maxCount = count < 0 ? 0 : count; }
    float ParticleMass() const;
    bool Stepping() const { return m_stepping; }

    // Per-particle arrays, index order.
    std::vector<uint32_t> flags;
    std::vector<b2Vec2> positions;
    std::vector<b2Vec2> velocities;
    std::vector<ParticleColour> colours;
    std::vector<int32_t> categories;
    std::vector<ParticleGroup*> groupOf;  // null for single particles

private:
    void Append(const ParticleDef& def, ParticleGroup* group);
    void RemoveZombies();
    void Refresh(ParticleGroup* group);
    void ApplyPressure(float dt);
    void MoveRigidGroups(float dt);
    void CollideAndMove(float dt);

    b2World* m_world;
    std::vector<std::unique_ptr<ParticleGroup>> m_groups;  // kept until the world goes, so table entries never dangle
    float m_radius = 1.0f;
    float m_density = 1.0f;
    float m_damping = 0.0f;
    float m_gravityScale = 1.0f;
    int32_t m_maxCount = 0;  // 0: no limit
    bool m_stepping = false;
};

// The world's numbered table of groups and the definition under construction.
struct ParticleGroupTable {
    std::vector<ParticleGroup*> slots;
    ParticleGroupDef def;
    // The first empty slot, growing the table to (size × 3 + 3) ÷ 2 when none is free.
    int32_t Store(ParticleGroup* group);
    ParticleGroup* At(int32_t number) const;  // null for a bad number or an empty slot
};

// A convex polygon over at most the first 8 points (their hull); fewer than 3 usable points give
// the fallback box of half size 1 metre.
b2PolygonShape Particle_Polygon(const std::vector<b2Vec2>& points);

// The particle engine: creation and removal keeping group ranges contiguous, and a step of gravity,
// damping, neighbour pressure and viscosity over a spatial hash, rigid group motion and collision
// with the rigid-body world's fixtures.

#include "Files/Physics/ParticleWorld.h"

#include <algorithm>
#include <cmath>

namespace {

// Strengths of the neighbour behaviours, as fractions of what one step can correct.
constexpr float kPressureStrength = 0.05f;
// Bounds on a particle's summed neighbour weight when it becomes pressure in ApplyPressure. A sum
// of 0.8 gives no pressure, 3 gives a factor of 2, and anything from 5 up gives 4, so a dense
// clump cannot push without limit.
constexpr float kMinWeight = 1.0f;
constexpr float kMaxWeight = 5.0f;
constexpr float kViscousStrength = 0.25f;
constexpr float kPowderStrength = 0.5f;
constexpr float kTensileStrength = 0.2f;
constexpr float kSpringStrength = 0.25f;
constexpr float kElasticStrength = 0.25f;
constexpr float kColourMixing = 0.5f;
constexpr float kSurfaceGap = 0.005f;  // how far a stopped particle stays off a surface

// Velocity that a spin w gives to a point at offset r from the centre; positive w turns
// counterclockwise, so w = 2 at r = (1, 0) gives (0, 2).
b2Vec2 Cross(float w, b2Vec2 r) { return b2Vec2(-w * r.y, w * r.x); }

// Lattice points one group may try; a larger shape is refused rather than exhausting memory.
constexpr double kMaxLatticePoints = 4.0e6;

// The hash cell of a coordinate; coordinates that are not finite share cell 0.
int32_t CellOf(float value, float inverseCell) {
    const float cell = std::floor(value * inverseCell);
    // The clamp keeps the cast inside the range of int32_t and leaves room for the neighbour
    // search to add or subtract 1 without overflow.
    return std::isfinite(cell) ? static_cast<int32_t>(std::clamp(cell, -1.0e9f, 1.0e9f)) : 0;
}

// Packs y into the high half and x into the low half. The unsigned cast matters for negative x:
// sign extension would otherwise set all the high bits and wipe out y.
int64_t CellKey(int32_t x, int32_t y) { return (static_cast<int64_t>(y) << 32) | static_cast<uint32_t>(x); }

// Moves the elements in [middle, last) in front of those in [first, middle), keeping the order
// inside both parts.
template <typename T>
void RotateRange(std::vector<T>& v, int32_t first, int32_t middle, int32_t last) {
    std::rotate(v.begin() + first, v.begin() + middle, v.begin() + last);
}

}  // namespace

// Mass of one square of the lattice that CreateGroup fills, whose spacing is three quarters of a
// diameter. With radius 0.1 and density 1 the stride is 0.15 and the mass 0.0225, so a filled
// shape weighs about its area times the density.
float ParticleWorld::ParticleMass() const {
    const float stride = 0.75f * 2 * m_radius;
    return m_density * stride * stride;
}

// One particle is the same index in all six arrays, so they must grow together. An array added
// here also has to be compacted in RemoveZombies and rotated in JoinGroups. The group's range is
// not touched; the caller sets it.
void ParticleWorld::Append(const ParticleDef& def, ParticleGroup* group) {
    flags.push_back(def.flags);
    positions.push_back(def.position);
    velocities.push_back(def.velocity);
    colours.push_back(def.colour);
    categories.push_back(def.category);
    groupOf.push_back(group);
}

// Returns the new index, or -1 when the limit is reached; a limit of 0 or less means no limit. The
// index holds only until a removal or a join shifts the arrays. Appending at the end without a
// group leaves the existing ranges intact.
int32_t ParticleWorld::CreateParticle(const ParticleDef& def) {
    if (m_maxCount > 0 && Count() >= m_maxCount) return -1;
    Append(def, nullptr);
    return Count() - 1;
}

// Outside a step the particle goes at once and later indices move down. During a step it is only
// marked, because the step's working arrays are indexed by particle; Step removes it at the end.
// An index out of range is ignored.
void ParticleWorld::DestroyParticle(int32_t index) {
    if (index < 0 || index >= Count()) return;
    flags[index] |= kParticleZombie;
    if (!m_stepping) RemoveZombies();
}

// Tests particle centres only, so one that merely overlaps the shape's edge stays. Particles
// already marked are not counted again, and the arrays are compacted once after the scan rather
// than per particle, which would shift indices under the loop.
int32_t ParticleWorld::DestroyParticlesInShape(const b2Shape& shape, const b2Transform& xf) {
    int32_t removed = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        if (!(flags[i] & kParticleZombie) && shape.TestPoint(xf, positions[i])) {
            flags[i] |= kParticleZombie;
            ++removed;
        }
    }
    if (removed && !m_stepping) RemoveZombies();
    return removed;
}

// Fills the shape with particles on a square lattice. Returns null without a shape, during a step,
// or when the bounds are unusable or too large. If the particle limit is reached midway, the group
// is kept with what fitted. The world owns the group; the returned pointer stays valid when
// m_groups grows, since the vector holds unique_ptrs.
ParticleGroup* ParticleWorld::CreateGroup(const ParticleGroupDef& def) {
    if (!def.shape || m_stepping) return nullptr;
    const float stride = 0.75f * 2 * m_radius;
    const b2Transform xf(def.position, b2Rot(def.angle));
    // Estimates the lattice points before anything is appended, so a refusal leaves no trace. A
    // box of 3 by 1.5 with stride 0.15 counts as (20 + 2) * (10 + 2) = 264; the 2 allows for
    // partial cells at both ends. Doubles keep huge boxes from overflowing the count.
    double points = 0;
    for (int32_t child = 0; child < def.shape->GetChildCount(); ++child) {
        b2AABB box;
        def.shape->ComputeAABB(&box, xf, child);
        if (!box.IsValid() || !std::isfinite(box.upperBound.x) || !std::isfinite(box.upperBound.y)) return nullptr;
        points += (double(box.upperBound.x - box.lowerBound.x) / stride + 2) *
                  (double(box.upperBound.y - box.lowerBound.y) / stride + 2);
    }
    if (points > kMaxLatticePoints) return nullptr;
    auto owned = std::make_unique<ParticleGroup>();
    ParticleGroup* group = owned.get();
    group->groupFlags = def.groupFlags;
    group->strength = def.strength;
    group->position = def.position;
    group->angle = def.angle;
    // The range starts empty at the end of the arrays, so each particle appended below falls
    // inside it and the group is contiguous.
    group->first = group->last = Count();
    for (int32_t child = 0; child < def.shape->GetChildCount(); ++child) {
        b2AABB box;
        def.shape->ComputeAABB(&box, xf, child);
        // Rows and columns start at multiples of the stride in world space, not at the shape's
        // corner, so groups made side by side share one lattice. A lower bound of 0.4 with stride
        // 0.15 starts at 0.3, and TestPoint drops points outside the shape.
        for (float y = std::floor(box.lowerBound.y / stride) * stride; y < box.upperBound.y; y += stride) {
            for (float x = std::floor(box.lowerBound.x / stride) * stride; x < box.upperBound.x; x += stride) {
                const b2Vec2 p(x, y);
                if (!def.shape->TestPoint(xf, p)) continue;
                if (m_maxCount > 0 && Count() >= m_maxCount) break;
                ParticleDef particle;
                particle.flags = def.flags;
                particle.position = p;
                particle.velocity = def.linearVelocity + Cross(def.angularVelocity, p - def.position);
                particle.colour = def.colour;
                particle.category = def.category;
                Append(particle, group);
            }
        }
    }
    group->last = Count();
    m_groups.push_back(std::move(owned));
    Refresh(group);
    return group;
}

// Empties the group but keeps the ParticleGroup object in m_groups, so pointers to it remain
// valid.
void ParticleWorld::DestroyParticlesInGroup(ParticleGroup* group) {
    if (!group) return;
    for (int32_t i = group->first; i < group->last; ++i) flags[i] |= kParticleZombie;
    if (!m_stepping) RemoveZombies();
}

// Moves b's particles next to a's and gives them to a; b stays in m_groups as an empty group.
// Nothing is done for null, for a group joined to itself, or during a step. Particle indices held
// elsewhere may change.
void ParticleWorld::JoinGroups(ParticleGroup* a, ParticleGroup* b) {
    if (!a || !b || a == b || m_stepping) return;
    const int32_t count = b->Count();
    if (count > 0) {
        auto rotate = [&](int32_t first, int32_t middle, int32_t last) {
            RotateRange(flags, first, middle, last);
            RotateRange(positions, first, middle, last);
            RotateRange(velocities, first, middle, last);
            RotateRange(colours, first, middle, last);
            RotateRange(categories, first, middle, last);
            RotateRange(groupOf, first, middle, last);
        };
        // Only the block between the two groups changes places with b. With a at [0, 3) and b at
        // [5, 7), b's particles move to 3 and 4 and the two between them to 5 and 6. When b comes
        // first, it is moved up to end where a begins.
        if (b->first >= a->last)
            rotate(a->last, b->first, b->last);
        else
            rotate(b->first, b->last, a->first);
        for (int32_t i = 0; i < Count(); ++i) {
            if (groupOf[i] == b) groupOf[i] = a;
        }
    }
    // Every range between the two moved: recompute them all from the owners.
    for (auto& group : m_groups) group->first = group->last = 0;
    // Walking backwards, the first particle met of a group fixes its end and each further one
    // lowers its start. A last of 0 can mean "not seen yet" because i + 1 is at least 1. Groups
    // without particles keep the range 0 to 0.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (ParticleGroup* g = groupOf[i]) {
            if (g->last == 0) g->last = i + 1;
            g->first = i;
        }
    }
    // a keeps its own strength, position and angle; only the flags are merged.
    a->groupFlags |= b->groupFlags;
    Refresh(a);
    Refresh(b);
}

// Replaces the whole set of flags, unlike JoinGroups, which adds to it.
void ParticleWorld::SetGroupFlags(ParticleGroup* group, uint32_t groupFlags) {
    if (group) group->groupFlags = groupFlags;
}

// Closes the gaps left by marked particles in one pass. Survivors keep their order, which is what
// keeps each group contiguous, but their indices may drop.
void ParticleWorld::RemoveZombies() {
    int32_t out = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        if (flags[i] & kParticleZombie) continue;
        if (out != i) {
            flags[out] = flags[i];
            positions[out] = positions[i];
            velocities[out] = velocities[i];
            colours[out] = colours[i];
            categories[out] = categories[i];
            groupOf[out] = groupOf[i];
        }
        ++out;
    }
    // With nothing removed, the ranges still hold and the refresh is skipped too, so callers that
    // changed velocities must refresh the groups themselves.
    if (out == Count()) return;
    flags.resize(out);
    positions.resize(out);
    velocities.resize(out);
    colours.resize(out);
    categories.resize(out);
    groupOf.resize(out);
    for (auto& group : m_groups) group->first = group->last = 0;
    for (int32_t i = out - 1; i >= 0; --i) {
        if (ParticleGroup* g = groupOf[i]) {
            if (g->last == 0) g->last = i + 1;
            g->first = i;
        }
    }
    for (auto& group : m_groups) Refresh(group.get());
}

// Recomputes mass, centre, inertia and motion from the particles. It needs two passes, since
// inertia and spin are measured about the averages found in the first. An empty group gets zeros.
// Two particles at x = -1 and 1 with vertical velocities -2 and 2 give angular 4m and inertia 2m,
// hence a spin of 2.
void ParticleWorld::Refresh(ParticleGroup* group) {
    const int32_t n = group->Count();
    const float m = ParticleMass();
    group->mass = m * static_cast<float>(n);
    group->centre.SetZero();
    group->linearVelocity.SetZero();
    group->inertia = 0;
    group->angularVelocity = 0;
    if (n == 0) return;
    for (int32_t i = group->first; i < group->last; ++i) {
        group->centre += positions[i];
        group->linearVelocity += velocities[i];
    }
    group->centre *= 1.0f / static_cast<float>(n);
    group->linearVelocity *= 1.0f / static_cast<float>(n);
    float angular = 0;
    for (int32_t i = group->first; i < group->last; ++i) {
        const b2Vec2 r = positions[i] - group->centre;
        group->inertia += m * b2Dot(r, r);
        angular += m * b2Cross(r, velocities[i] - group->linearVelocity);
    }
    // A single particle has no inertia about its own centre; the test avoids dividing by zero and
    // leaves the spin at 0.
    if (group->inertia > 0) group->angularVelocity = angular / group->inertia;
}

// Velocities are settled first and positions move last: forces, then neighbours, then the rigid
// fit over the result, then collision. A step of zero or less is ignored, as ApplyPressure divides
// by dt.
void ParticleWorld::Step(float dt) {
    if (dt <= 0 || Count() == 0) return;
    m_stepping = true;
    const b2Vec2 gravity = m_gravityScale * dt * m_world->GetGravity();
    // The cap keeps strong damping from reversing velocities: 2 at dt 0.01 keeps 0.98 of the
    // speed, and a product above 1 simply stops the particle.
    const float keep = 1.0f - std::min(1.0f, m_damping * dt);
    for (int32_t i = 0; i < Count(); ++i) {
        // Walls restart from rest each step, so viscosity in ApplyPressure drags neighbours
        // towards zero velocity.
        if (flags[i] & kParticleWall) {
            velocities[i].SetZero();
            continue;
        }
        velocities[i] += gravity;
        velocities[i] *= keep;
    }
    ApplyPressure(dt);
    MoveRigidGroups(dt);
    CollideAndMove(dt);
    m_stepping = false;
    // Removes what was marked during the step, now that no loop depends on the indices.
    RemoveZombies();
    for (auto& group : m_groups) Refresh(group.get());
}

// Changes velocities only. Cells are one diameter wide, so every partner within reach lies in a
// particle's own cell or the eight around it. Pairs are gathered first because pressure needs each
// particle's complete weight sum before any pair is resolved.
void ParticleWorld::ApplyPressure(float dt) {
    const int32_t n = Count();
    const float diameter = 2 * m_radius;
    const float inverseCell = 1.0f / diameter;
    std::vector<std::pair<int64_t, int32_t>> cells(n);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t cx = CellOf(positions[i].x, inverseCell);
        const int32_t cy = CellOf(positions[i].y, inverseCell);
        cells[i] = {CellKey(cx, cy), i};
    }
    // Sorting puts the particles of one cell side by side, ordered by index. A search for the key
    // with INT32_MIN therefore lands on the cell's first entry.
    std::sort(cells.begin(), cells.end());

    struct Pair {
        int32_t a, b;
        float weight;
        b2Vec2 normal;
    };
    std::vector<Pair> pairs;
    pairs.reserve(static_cast<size_t>(n) * 4);
    std::vector<float> weights(n, 0.0f);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t cx = CellOf(positions[i].x, inverseCell);
        const int32_t cy = CellOf(positions[i].y, inverseCell);
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int64_t key = CellKey(cx + dx, cy + dy);
                auto it = std::lower_bound(cells.begin(), cells.end(), std::make_pair(key, INT32_MIN));
                for (; it != cells.end() && it->first == key; ++it) {
                    const int32_t j = it->second;
                    // Each pair is met from both sides; keeping only j > i counts it once and
                    // skips the particle itself.
                    if (j <= i) continue;
                    const b2Vec2 d = positions[j] - positions[i];
                    const float distanceSquared = b2Dot(d, d);
                    if (distanceSquared >= diameter * diameter) continue;
                    const float distance = std::sqrt(distanceSquared);
                    // The weight falls from 1 for coinciding particles to 0 at one diameter.
                    // Coinciding particles have no direction between them, so the normal falls
                    // back to straight up instead of dividing by zero.
                    const float w = 1.0f - distance * inverseCell;
                    const b2Vec2 normal = distance > 0 ? (1.0f / distance) * d : b2Vec2(0, 1);
                    pairs.push_back({i, j, w, normal});
                    weights[i] += w;
                    weights[j] += w;
                }
            }
        }
    }

    // The speed that crosses one diameter in a step, used to scale the pushes. With diameter 0.1
    // and dt 0.02 it is 5, so pressure per weight is 0.25 and a weight sum of 3 gives a pressure
    // of 0.5.
    const float criticalVelocity = diameter / dt;
    const float pressurePerWeight = kPressureStrength * criticalVelocity;
    auto pressureOf = [&](int32_t i) {
        return pressurePerWeight * std::max(0.0f, std::min(weights[i], kMaxWeight) - kMinWeight);
    };
    // Velocities are updated in place, so later pairs see the effect of earlier ones, while the
    // weights stay as gathered. The normal points from a to b: a positive push drives them apart.
    for (const Pair& p : pairs) {
        const uint32_t fa = flags[p.a], fb = flags[p.b];
        ParticleGroup* ga = groupOf[p.a];
        ParticleGroup* gb = groupOf[p.b];
        // Solid and rigid groups hold their shape: nothing presses inside them.
        const bool sameShapedGroup = ga && ga == gb && (ga->groupFlags & (kParticleGroupSolid | kParticleGroupRigid));
        const bool wallA = fa & kParticleWall, wallB = fb & kParticleWall;
        if (wallA && wallB) continue;
        b2Vec2 push(0, 0);
        if (!sameShapedGroup) push += (p.weight * (pressureOf(p.a) + pressureOf(p.b)) * 0.5f) * p.normal;
        // One powder particle in the pair is enough. The push starts at weight 0.25, a distance of
        // three quarters of a diameter, which is the lattice spacing, so directly neighbouring
        // particles of a fresh group are not driven apart by it.
        if ((fa | fb) & kParticlePowder && p.weight > 0.25f) {
            push += (kPowderStrength * criticalVelocity * 0.1f * (p.weight - 0.25f)) * p.normal;
        }
        // Tension pulls together, and only when both particles have the flag.
        if (fa & fb & kParticleTensile) push -= (kTensileStrength * criticalVelocity * 0.05f * p.weight) * p.normal;
        b2Vec2 relative(0, 0);
        if ((fa | fb) & kParticleViscous)
            relative += (kViscousStrength * p.weight) * (velocities[p.b] - velocities[p.a]);
        if (ga && ga == gb && ((fa & fb) & kParticleSpring)) {
            relative += (kSpringStrength * ga->strength * p.weight) * (velocities[p.b] - velocities[p.a]);
        }
        if (fa & fb & kParticleColourMixing) {
            ParticleColour& ca = colours[p.a];
            ParticleColour& cb = colours[p.b];
            auto mix = [&](uint8_t& x, uint8_t& y) {
                // Each side moves by at most a quarter of the difference, so neither channel can
                // leave 0 to 255 and their sum is kept. At weight 0.5, values 0 and 200 become 25
                // and 175.
                const int delta = static_cast<int>(kColourMixing * p.weight * 0.5f * (y - x));
                x = static_cast<uint8_t>(x + delta);
                y = static_cast<uint8_t>(y - delta);
            };
            mix(ca.r, cb.r);
            mix(ca.g, cb.g);
            mix(ca.b, cb.b);
            mix(ca.a, cb.a);
        }
        // Both sides get equal and opposite changes, which preserves momentum. A wall takes none,
        // so its partner receives double.
        const b2Vec2 changeA = relative - push;
        if (wallA)
            velocities[p.b] -= 2.0f * changeA;
        else if (wallB)
            velocities[p.a] += 2.0f * changeA;
        else {
            velocities[p.a] += changeA;
            velocities[p.b] -= changeA;
        }
    }
}

// Fits one rigid motion to each group and imposes it fully on rigid groups, or partly on elastic
// particles. The refresh is needed first because ApplyPressure has just changed the velocities the
// fit is made from.
void ParticleWorld::MoveRigidGroups(float dt) {
    for (auto& owned : m_groups) {
        ParticleGroup* group = owned.get();
        if (group->Count() == 0) continue;
        const bool rigid = group->groupFlags & kParticleGroupRigid;
        Refresh(group);
        for (int32_t i = group->first; i < group->last; ++i) {
            const b2Vec2 rigidVelocity =
                group->linearVelocity + Cross(group->angularVelocity, positions[i] - group->centre);
            if (rigid)
                velocities[i] = rigidVelocity;
            else if (flags[i] & kParticleElastic) {
                // Moves the velocity a fraction of the way to the rigid motion; with strength 1
                // that is a quarter of the difference per step.
                velocities[i] += (kElasticStrength * group->strength) * (rigidVelocity - velocities[i]);
            }
        }
        if (rigid) {
            group->position += dt * group->linearVelocity;
            group->angle += dt * group->angularVelocity;
        }
    }
}

// Sweeps each particle's path against the fixtures, shortens it at the nearest hit and commits the
// positions. Hits are collected for all particles before any moves, because a rigid group needs
// its earliest one.
void ParticleWorld::CollideAndMove(float dt) {
    const int32_t n = Count();
    std::vector<b2Vec2> targets(n);
    b2AABB all;
    // Starts inside out, so the first particle sets both corners.
    all.lowerBound.Set(b2_maxFloat, b2_maxFloat);
    all.upperBound.Set(-b2_maxFloat, -b2_maxFloat);
    for (int32_t i = 0; i < n; ++i) {
        targets[i] = (flags[i] & kParticleWall) ? positions[i] : positions[i] + dt * velocities[i];
        all.lowerBound = b2Min(all.lowerBound, b2Min(positions[i], targets[i]));
        all.upperBound = b2Max(all.upperBound, b2Max(positions[i], targets[i]));
    }
    // Sensors are left out because they detect contact without blocking. Returning true makes the
    // query go on to the next fixture.
    struct Collector : b2QueryCallback {
        std::vector<b2Fixture*> fixtures;
        bool ReportFixture(b2Fixture* fixture) override {
            if (!fixture->IsSensor()) fixtures.push_back(fixture);
            return true;
        }
    } collector;
    m_world->QueryAABB(&collector, all);

    std::vector<float> fractions(n, 1.0f);
    std::vector<b2Vec2> normals(n, b2Vec2(0, 0));
    std::vector<b2Fixture*> hits(n, nullptr);
    for (b2Fixture* fixture : collector.fixtures) {
        for (int32_t child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
            const b2AABB box = fixture->GetAABB(child);
            for (int32_t i = 0; i < n; ++i) {
                if (flags[i] & kParticleWall) continue;
                const b2Vec2 lo = b2Min(positions[i], targets[i]), hi = b2Max(positions[i], targets[i]);
                if (lo.x > box.upperBound.x || hi.x < box.lowerBound.x || lo.y > box.upperBound.y ||
                    hi.y < box.lowerBound.y)
                    continue;
                // The nearest fraction so far limits the ray, so a later fixture replaces the hit
                // only when it is closer.
                b2RayCastInput input{positions[i], targets[i], fractions[i]};
                b2RayCastOutput output;
                if (fixture->RayCast(&output, input, child) && output.fraction < fractions[i]) {
                    fractions[i] = output.fraction;
                    normals[i] = output.normal;
                    hits[i] = fixture;
                } else if (!hits[i] && fixture->TestPoint(targets[i]) && !fixture->TestPoint(positions[i])) {
                    // Grazing a corner: stay put rather than end up inside.
                    fractions[i] = 0;
                    // No surface normal is known here, so the direction opposite to the motion
                    // serves. A particle that did not move cannot get here: its two point tests
                    // would agree.
                    normals[i] = -velocities[i];
                    normals[i].Normalize();
                    hits[i] = fixture;
                }
            }
        }
    }

    // A rigid group stops as one piece at its earliest hit.
    for (auto& owned : m_groups) {
        ParticleGroup* group = owned.get();
        if (!(group->groupFlags & kParticleGroupRigid) || group->Count() == 0) continue;
        int32_t earliest = -1;
        for (int32_t i = group->first; i < group->last; ++i) {
            if (hits[i] && (earliest < 0 || fractions[i] < fractions[earliest])) earliest = i;
        }
        if (earliest < 0) continue;
        // The whole group covers the same fraction of its path, which keeps its shape: with f =
        // 0.4 each particle goes 40 percent of the way. Only the part of the velocity going into
        // the surface is removed, so the group can slide on.
        const float f = fractions[earliest];
        const b2Vec2 normal = normals[earliest];
        const float into = b2Dot(group->linearVelocity, normal);
        const b2Vec2 v = into < 0 ? group->linearVelocity - into * normal : group->linearVelocity;
        for (int32_t i = group->first; i < group->last; ++i) {
            targets[i] = positions[i] + f * (targets[i] - positions[i]);
            velocities[i] = v;
            hits[i] = nullptr;  // handled
        }
        group->angularVelocity = 0;
    }

    const float mass = ParticleMass();
    for (int32_t i = 0; i < n; ++i) {
        if (hits[i]) {
            const b2Vec2 normal = normals[i];
            // Stops just off the surface so that the next ray starts outside the fixture. In a
            // narrow corner the gap itself may lead inside, and then the particle stays where it
            // was.
            b2Vec2 at = positions[i] + fractions[i] * (targets[i] - positions[i]) + kSurfaceGap * normal;
            if (hits[i]->TestPoint(at)) at = positions[i];
            targets[i] = at;
            const float into = b2Dot(velocities[i], normal);
            // A negative value means moving into the surface. That part is removed without a
            // bounce, and a dynamic body receives it as momentum: mass 0.02 at -3 gives an impulse
            // of 0.06 against the normal.
            if (into < 0) {
                velocities[i] -= into * normal;
                b2Body* body = hits[i]->GetBody();
                if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse(mass * into * normal, at, true);
            }
        }
        positions[i] = targets[i];
    }
}

// Reuses the first empty slot, otherwise grows the table, and returns the number that At accepts.
// Sizes run 0, 1, 3, 6, 10, so growth adds at least one slot, and the spare ones are null and
// count as free.
int32_t ParticleGroupTable::Store(ParticleGroup* group) {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) {
            slots[i] = group;
            return static_cast<int32_t>(i);
        }
    }
    const size_t at = slots.size();
    slots.resize((slots.size() * 3 + 3) / 2, nullptr);
    slots[at] = group;
    return static_cast<int32_t>(at);
}

// Null for a negative number, one past the end, or an empty slot, so callers have a single case to
// check.
ParticleGroup* ParticleGroupTable::At(int32_t number) const {
    if (number < 0 || static_cast<size_t>(number) >= slots.size()) return nullptr;
    return slots[number];
}

// Points beyond the library's vertex limit are ignored. When the rest span no usable area, the
// result is a box 2 units wide and high instead of a call to Set that cannot build a hull.
b2PolygonShape Particle_Polygon(const std::vector<b2Vec2>& points) {
    b2PolygonShape polygon;
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(points.size()), b2_maxPolygonVertices);
    // The library's hull needs three points that are apart and not on one line.
    bool area = false;
    for (int32_t j = 1; j < count && !area; ++j) {
        for (int32_t k = j + 1; k < count && !area; ++k) {
            // The cross product is twice the area of a triangle from the first point. Points (0,
            // 0), (1, 0), (2, 0) give 0 and lead to the box; one triangle above the threshold is
            // enough to accept the set.
            area = std::fabs(b2Cross(points[j] - points[0], points[k] - points[0])) > 4 * b2_linearSlop * b2_linearSlop;
        }
    }
    if (!area)
        polygon.SetAsBox(1.0f, 1.0f);
    else
        polygon.Set(points.data(), count);
    return polygon;
}

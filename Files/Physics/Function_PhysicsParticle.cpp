// The particle built-ins: single particles, the system's parameters, groups built through a
// begin/shape/end sequence and addressed by number, and copies of particle data into buffers.
// Every one needs the current room's world; without it each reports its own text and does nothing.
// Positions, lengths and velocities are in pixels here and in metres in the world (× scale).

#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ValueConvert.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsList.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/PhysicsInputs.h"
#include "Files/Physics/PhysicsParticleDraw.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Physics/Function_PhysicsInputs.h"

namespace {

constexpr const char* kNoWorld = "The current room does not have a physics world representation";
// Equal to Box2D's default b2_maxPolygonVertices, the size of a polygon's m_vertices array.
// F_GroupAddPoint writes into that array directly, so raising this alone would let it write past
// the end.
constexpr int32_t kMaxPolygonPoints = 8;

// The world, or the built-in's own report: its prefix (may be empty) then the common text.
CPhysicsWorld* WorldOr(const char* prefix) {
    // Null means the error has already been reported, so callers only return. With
    // "physics_particle_delete" the line starts "physics_particle_delete() The current room"; with
    // an empty prefix it is the common text alone.
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) {
        std::string text = prefix;
        if (!text.empty()) text += "() ";
        text += kNoWorld;
        Error_Report(text.c_str(), false);
    }
    return world;
}

// Script colours keep red in the lowest byte: 0xFF8040 gives r 64, g 128 and b 255. WriteData
// packs the bytes in a different order, so the two layouts must not be mixed.
ParticleColour ColourOf(uint32_t colour, double alpha) {
    ParticleColour c;
    c.r = static_cast<uint8_t>(colour & 0xFF);
    c.g = static_cast<uint8_t>((colour >> 8) & 0xFF);
    c.b = static_cast<uint8_t>((colour >> 16) & 0xFF);
    // Alpha runs from 0 to 1 and the fraction is cut off, so 0.5 gives 127.5 and then 127. Nothing
    // is clamped: the step through int32 makes a larger value wrap, so 1.5 gives 382 and then 126.
    c.a = static_cast<uint8_t>(static_cast<int32_t>(alpha * 255.0));
    return c;
}

// ---- particles and the system ----

void F_Create(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Stays the answer when there is no world or the position is refused.
    Result_SetReal(result, -1);
    CPhysicsWorld* world = WorldOr("physics_particle_create");
    if (!world) return;
    const float s = world->Scale();
    ParticleDef def;
    def.flags = VLGetUint32(args, 0);
    def.position.Set(VLGetFloat(args, 1) * s, VLGetFloat(args, 2) * s);
    // Tested after scaling, because the limit applies to metres, and before CreateParticle, so a
    // refused call adds nothing to the world.
    if (!Physics_LengthOk(def.position.x) || !Physics_LengthOk(def.position.y)) {
        Physics_Refuse("physics_particle_create", "the position is past the physics world's range");
        return;
    }
    def.velocity.Set(VLGetFloat(args, 3) * s, VLGetFloat(args, 4) * s);
    def.colour = ColourOf(VLGetUint32(args, 5), VLGetReal(args, 6));
    def.category = VLGetInt32(args, 7);
    // The script gets the number CreateParticle returns, which is what physics_particle_delete and
    // the other single-particle calls take as their index.
    Result_SetReal(result, world->Particles().CreateParticle(def));
}

void F_Delete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CPhysicsWorld* world = WorldOr("physics_particle_delete"))
        world->Particles().DestroyParticle(VLGetInt32(args, 0));
}

void F_DeleteCircle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOr("physics_particle_delete_region_circle");
    if (!world) return;
    const float s = world->Scale();
    b2CircleShape circle;
    // A negative radius counts as its size: -5 pixels at scale 0.1 gives 0.5 metres.
    circle.m_radius = std::fabs(VLGetFloat(args, 2) * s);
    // The circle is centred on its own origin, and the transform carries it to the place the
    // script gave.
    world->Particles().DestroyParticlesInShape(
        circle, b2Transform(b2Vec2(VLGetFloat(args, 0) * s, VLGetFloat(args, 1) * s), b2Rot(0)));
}

void F_DeleteBox(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOr("physics_particle_delete_region_box");
    if (!world) return;
    const float s = world->Scale();
    b2PolygonShape box;
    // SetAsBox takes half sizes, so an argument of 10 clears a region 20 pixels wide. The lower
    // bound of b2_linearSlop keeps a zero size from collapsing the box into a line or a point,
    // which is no valid Box2D polygon.
    box.SetAsBox(std::max(std::fabs(VLGetFloat(args, 2) * s), b2_linearSlop),
                 std::max(std::fabs(VLGetFloat(args, 3) * s), b2_linearSlop));
    world->Particles().DestroyParticlesInShape(
        box, b2Transform(b2Vec2(VLGetFloat(args, 0) * s, VLGetFloat(args, 1) * s), b2Rot(0)));
}

void F_DeletePoly(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOr("physics_particle_delete_region_poly");
    if (!world) return;
    CDS_List* list = DsList_Find(VLGetInt32(args, 0));
    if (!list) {
        Error_Report("Data structure with index does not exist.", false);
        return;
    }
    // The list is flat, x then y. A leftover last entry is dropped, so 7 entries give 3 points,
    // and points beyond the eighth are ignored, so 20 entries give 8.
    const int32_t count = std::min(list->Size() / 2, kMaxPolygonPoints);
    // An empty list, or one with a single entry, deletes nothing and reports nothing.
    if (count == 0) return;
    const float s = world->Scale();
    std::vector<b2Vec2> points;
    for (int32_t i = 0; i < count; ++i) {
        // Both reads stay inside the list, because 2 * count never exceeds its size.
        points.emplace_back(static_cast<float>(ScriptValue_ToReal(*list->Get(2 * i))) * s,
                            static_cast<float>(ScriptValue_ToReal(*list->Get(2 * i + 1))) * s);
    }
    // The points are already world positions, so the transform neither moves nor turns them.
    world->Particles().DestroyParticlesInShape(Particle_Polygon(points), b2Transform(b2Vec2(0, 0), b2Rot(0)));
}

void F_SetFlags(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOr("");
    if (!world) return;
    const int32_t index = VLGetInt32(args, 0);
    ParticleWorld& particles = world->Particles();
    // An index outside the live particles is ignored without a report. The flags are replaced, not
    // merged, so a script that wants to add one must pass the old ones as well.
    if (index >= 0 && index < particles.Count()) particles.flags[index] = VLGetUint32(args, 1);
}

void F_SetCategoryFlags(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOr("");
    if (!world) return;
    const int32_t category = VLGetInt32(args, 0);
    const uint32_t flags = VLGetUint32(args, 1);
    ParticleWorld& particles = world->Particles();
    for (int32_t i = 0; i < particles.Count(); ++i) {
        // Category 0 matches every particle, so it cannot be used to pick out just those whose own
        // category is 0. As in F_SetFlags, the old flags are overwritten.
        if (category == 0 || particles.categories[i] == category) particles.flags[i] = flags;
    }
}

void F_Draw(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOr("physics_particles_draw");
    if (!world) return;
    PhysicsParticle_Draw(*world, VLGetUint32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2), VLGetInt32(args, 3));
}

void F_DrawExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOr("physics_particles_draw");
    if (!world) return;
    // Arguments 0 to 3 are the same as for F_Draw; 4 to 8 fill the look, with the angle turned
    // from degrees into radians.
    PhysicsParticleLook look;
    look.xScale = VLGetFloat(args, 4);
    look.yScale = VLGetFloat(args, 5);
    look.angle = VLGetFloat(args, 6) * kPhysicsPi / 180.0f;
    look.colour = VLGetUint32(args, 7);
    look.alpha = VLGetFloat(args, 8);
    PhysicsParticle_DrawExt(*world, VLGetUint32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2), VLGetInt32(args, 3),
                            look);
}

void F_Count(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Lets a script tell a room without a world, -1, from a world without particles, 0.
    Result_SetReal(result, -1);
    if (CPhysicsWorld* world = WorldOr("physics_particle_count")) Result_SetReal(result, world->Particles().Count());
}

// Writes particles first .. end − 1 at the buffer's position, then puts the position back.
void WriteData(CPhysicsWorld& world, int32_t bufferIndex, uint32_t dataFlags, int32_t first, int32_t end) {
    // The buffer is looked up before the range is tested, so a bad buffer number is reported even
    // when there would be nothing to write.
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) {
        Error_Report("Illegal Buffer Index", false);
        return;
    }
    const ParticleWorld& particles = world.Particles();
    // A bad range is dropped silently. The range must start at a live particle, so an empty
    // particle world always ends here, while end may equal the count because it is exclusive.
    if (first < 0 || first >= particles.Count() || end < first || end > particles.Count()) return;
    const int start = buffer->m_Position;
    const float toPixels = 1.0f / world.Scale();
    // One record per particle, holding only the fields whose bits are set and always in this
    // order: flags, position, velocity, colour, category. With all five bits, 31, a record is 28
    // bytes of values; with 6 it is x, y and the two velocity parts, 16 bytes. Scripts rely on
    // this order when they read the data back.
    for (int32_t i = first; i < end; ++i) {
        if (dataFlags & 1) buffer->Write(eBuffer_U32, BufferValue::Number(particles.flags[i]));
        if (dataFlags & 2) {
            buffer->Write(eBuffer_F32, BufferValue::Number(particles.positions[i].x * toPixels));
            buffer->Write(eBuffer_F32, BufferValue::Number(particles.positions[i].y * toPixels));
        }
        if (dataFlags & 4) {
            buffer->Write(eBuffer_F32, BufferValue::Number(particles.velocities[i].x * toPixels));
            buffer->Write(eBuffer_F32, BufferValue::Number(particles.velocities[i].y * toPixels));
        }
        if (dataFlags & 8) {
            const ParticleColour& c = particles.colours[i];
            // Alpha goes in the top byte and blue in the lowest: a 127, r 255, g 128, b 64 becomes
            // 0x7FFF8040. The casts come before the shifts because a byte is promoted to int, and
            // 255 << 24 does not fit in one.
            const uint32_t argb = (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
            buffer->Write(eBuffer_U32, BufferValue::Number(argb));
        }
        if (dataFlags & 16) buffer->Write(eBuffer_S32, BufferValue::Int(particles.categories[i]));
    }
    // Lets the script read the first record without seeking. The early returns above happen before
    // any write, so they have no position to restore.
    buffer->Seek(eBuffer_SeekStart, start);
}

void F_GetData(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The result is -1 on every path, success included; the data reaches the script only through
    // the buffer.
    Result_SetReal(result, -1);
    CPhysicsWorld* world = WorldOr("physics_particle_data");
    if (!world) return;
    WriteData(*world, VLGetInt32(args, 0), VLGetUint32(args, 1), 0, world->Particles().Count());
}

void F_GetDataParticle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CPhysicsWorld* world = WorldOr("physics_particle_get_data_particle");
    if (!world) return;
    const int32_t index = VLGetInt32(args, 0);
    // A single particle is a range of one. WriteData does the index check, so a negative index or
    // one equal to the count writes nothing.
    WriteData(*world, VLGetInt32(args, 1), VLGetUint32(args, 2), index, index + 1);
}

// The common frame of the system getters: -1 without a world, otherwise what get returns. The
// world is passed along with the particles because a length needs the scale to become pixels
// again.
template <typename Get>
void Parameter(ScriptValue& result, const char* prefix, Get get) {
    Result_SetReal(result, -1);
    if (CPhysicsWorld* world = WorldOr(prefix)) Result_SetReal(result, get(*world, world->Particles()));
}

void F_GetMaxCount(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue*) {
    Parameter(r, "physics_particle_max_count", [](CPhysicsWorld&, ParticleWorld& p) { return double(p.MaxCount()); });
}
void F_GetRadius(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue*) {
    // The radius is held in metres, so it is divided by the scale: 0.5 at scale 0.1 reads as 5
    // pixels. F_SetRadius multiplies by the same scale, so the two must change together.
    Parameter(r, "physics_particle_radius",
              [](CPhysicsWorld& w, ParticleWorld& p) { return double(p.Radius() / w.Scale()); });
}
void F_GetDensity(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue*) {
    Parameter(r, "physics_particle_density", [](CPhysicsWorld&, ParticleWorld& p) { return double(p.Density()); });
}
void F_GetDamping(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue*) {
    Parameter(r, "physics_particle_damping", [](CPhysicsWorld&, ParticleWorld& p) { return double(p.Damping()); });
}
void F_GetGravityScale(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue*) {
    Parameter(r, "physics_particle_gravity_scale",
              [](CPhysicsWorld&, ParticleWorld& p) { return double(p.GravityScale()); });
}

void F_SetMaxCount(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CPhysicsWorld* w = WorldOr("physics_particle_set_max_count")) w->Particles().SetMaxCount(VLGetInt32(args, 0));
}
void F_SetRadius(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CPhysicsWorld* w = WorldOr("physics_particle_set_radius"))
        w->Particles().SetRadius(VLGetFloat(args, 0) * w->Scale());
}
// Density, damping and gravity scale pass through unscaled in both directions, unlike the radius.
void F_SetDensity(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CPhysicsWorld* w = WorldOr("")) w->Particles().SetDensity(VLGetFloat(args, 0));
}
void F_SetDamping(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CPhysicsWorld* w = WorldOr("physics_particle_set_damping")) w->Particles().SetDamping(VLGetFloat(args, 0));
}
void F_SetGravityScale(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CPhysicsWorld* w = WorldOr("physics_particle_set_gravity_scale"))
        w->Particles().SetGravityScale(VLGetFloat(args, 0));
}

// ---- groups ----

void F_GroupBegin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Begins the sequence by filling the definition kept in the world's group table. A shape call
    // and any points then add to that same definition, and F_GroupEnd builds the group from it, so
    // the definition has to outlive this call.
    CPhysicsWorld* world = WorldOr("physics_particle_group_begin");
    if (!world) return;
    const float s = world->Scale();
    // Tested before the definition is touched, so a refused call leaves the earlier values as they
    // were.
    if (!Physics_LengthOk(VLGetFloat(args, 2) * s) || !Physics_LengthOk(VLGetFloat(args, 3) * s)) {
        Physics_Refuse("physics_particle_group_begin", "the position is past the physics world's range");
        return;
    }
    ParticleGroupDef& def = world->ParticleGroups().def;
    def.flags = VLGetUint32(args, 0);
    def.groupFlags = VLGetUint32(args, 1);
    def.position.Set(VLGetFloat(args, 2) * s, VLGetFloat(args, 3) * s);
    // The angle changes sign on its way in, so 90 degrees is stored as about -1.571 radians. The
    // angular velocity below keeps its sign.
    def.angle = VLGetFloat(args, 4) * -kPhysicsPi / 180.0f;
    def.linearVelocity.Set(VLGetFloat(args, 5) * s, VLGetFloat(args, 6) * s);
    def.angularVelocity = VLGetFloat(args, 7) * kPhysicsPi / 180.0f;
    def.colour = ColourOf(VLGetUint32(args, 8), VLGetReal(args, 9));
    def.strength = VLGetFloat(args, 10);
    def.category = VLGetInt32(args, 11);
    def.destroyAutomatically = true;
}

void F_GroupCircle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOr("physics_particle_group_circle");
    if (!world) return;
    // The definition owns its shape. Storing a new one frees the one before it, so of several
    // shape calls the last one counts.
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = std::fabs(VLGetFloat(args, 0) * world->Scale());
    world->ParticleGroups().def.shape = std::move(circle);
}

void F_GroupBox(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOr("physics_particle_group_box");
    if (!world) return;
    const float s = world->Scale();
    float hw = VLGetFloat(args, 0), hh = VLGetFloat(args, 1);
    // A zero half size becomes 1 pixel, so the box always has an area. This comes before scaling,
    // so the 1 is in pixels; a negative size is made positive afterwards, and -20 acts as 20.
    if (hw == 0) hw = 1;
    if (hh == 0) hh = 1;
    auto box = std::make_unique<b2PolygonShape>();
    box->SetAsBox(std::fabs(hw * s), std::fabs(hh * s));
    world->ParticleGroups().def.shape = std::move(box);
}

void F_GroupPolygon(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    CPhysicsWorld* world = WorldOr("physics_particle_group_polygon");
    if (!world) return;
    auto polygon = std::make_unique<b2PolygonShape>();
    // Starts with no corners; F_GroupAddPoint appends them one at a time. Until F_GroupEnd
    // rebuilds it, the shape only stores points and is not ready for geometry tests.
    polygon->m_count = 0;
    world->ParticleGroups().def.shape = std::move(polygon);
}

void F_GroupAddPoint(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOr("physics_particle_group_add_point");
    if (!world) return;
    b2Shape* shape = world->ParticleGroups().def.shape.get();
    // Without a polygon in the definition the point is dropped silently. A box passes this test
    // too, since Box2D stores it as a polygon with four corners.
    if (!shape || shape->GetType() != b2Shape::e_polygon) return;
    auto* polygon = static_cast<b2PolygonShape*>(shape);
    // A ninth point is ignored, which keeps the write below inside m_vertices.
    if (polygon->m_count >= kMaxPolygonPoints) return;
    // Writes the corner directly, without Set on the polygon, so the normals and the centre are
    // not updated yet. Points are taken relative to the group, whose position is held separately
    // in the definition.
    polygon->m_vertices[polygon->m_count++].Set(VLGetFloat(args, 0) * world->Scale(),
                                                VLGetFloat(args, 1) * world->Scale());
}

void F_GroupEnd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, -1);
    CPhysicsWorld* world = WorldOr("physics_particle_group_end");
    if (!world) return;
    ParticleGroupTable& table = world->ParticleGroups();
    // The corners were added raw, so the polygon is rebuilt from them before the group is created.
    // A circle, or no shape at all, goes on unchanged.
    if (table.def.shape && table.def.shape->GetType() == b2Shape::e_polygon) {
        auto* polygon = static_cast<b2PolygonShape*>(table.def.shape.get());
        // Copied out first, because the assignment that follows overwrites the polygon they are
        // read from.
        const std::vector<b2Vec2> points(polygon->m_vertices, polygon->m_vertices + polygon->m_count);
        *polygon = Particle_Polygon(points);
    }
    // The script gets the number under which Store keeps the group; the other group calls take
    // that number, not a pointer.
    Result_SetReal(result, table.Store(world->Particles().CreateGroup(table.def)));
}

void F_GroupJoin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOr("physics_particle_group_join");
    if (!world) return;
    ParticleGroupTable& table = world->ParticleGroups();
    // Argument 0 names the group that remains and argument 1 the one that is merged into it.
    const int32_t to = VLGetInt32(args, 0), from = VLGetInt32(args, 1);
    ParticleGroup* a = table.At(to);
    ParticleGroup* b = table.At(from);
    // A bad number or an empty slot does nothing. Joining a group to itself is stopped as well,
    // because the last step would otherwise clear the slot of the group that should remain.
    if (!a || !b || a == b) return;
    world->Particles().JoinGroups(a, b);
    // The merged group no longer exists on its own, so its number must stop leading to it; from
    // now on queries on that number give 0.
    table.slots[from] = nullptr;
}

void F_GroupDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOr("physics_particle_group_delete");
    if (!world) return;
    ParticleGroupTable& table = world->ParticleGroups();
    const int32_t number = VLGetInt32(args, 0);
    if (ParticleGroup* group = table.At(number)) {
        // The particles go first, while the pointer still stands for the group. Clearing the slot
        // then keeps later calls with this number from reaching a deleted group.
        world->Particles().DestroyParticlesInGroup(group);
        table.slots[number] = nullptr;
    }
}

// A group query: −1 without a world, 0 for a bad number or an empty slot.
template <typename Get>
void GroupQuery(ScriptValue& result, ScriptValue* args, const char* prefix, Get get) {
    Result_SetReal(result, -1);
    CPhysicsWorld* world = WorldOr(prefix);
    if (!world) return;
    const ParticleGroup* group = world->ParticleGroups().At(VLGetInt32(args, 0));
    // get receives the factor from metres to pixels, so at scale 0.1 it is 10. It runs only for a
    // group that was found.
    Result_SetReal(result, group ? get(*group, 1.0f / world->Scale()) : 0.0);
}

// Writes a whole built-in around one expression, which may use the names g and toPixels from the
// lambda. The cast to void avoids an unused-parameter warning where no length is involved, and the
// cast to double brings counts, flags and floats to one type for GroupQuery.
#define GROUP_QUERY(NAME, PREFIX, EXPR)                                          \
    void NAME(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* args) {  \
        GroupQuery(r, args, PREFIX, [](const ParticleGroup& g, float toPixels) { \
            (void)toPixels;                                                      \
            return static_cast<double>(EXPR);                                    \
        });                                                                      \
    }

// Positions and linear velocities are multiplied by toPixels, and angles go from radians to
// degrees, so a stored 1.571 reads as about 90. Mass and inertia are given in the world's own
// units.
GROUP_QUERY(F_GroupCount, "physics_particle_group_count", g.Count())
GROUP_QUERY(F_GroupMass, "physics_particle_group_get_mass", g.mass)
GROUP_QUERY(F_GroupInertia, "physics_particle_group_get_inertia", g.inertia)
GROUP_QUERY(F_GroupCentreX, "physics_particle_group_get_centre_x", g.centre.x* toPixels)
GROUP_QUERY(F_GroupCentreY, "physics_particle_group_get_centre_y", g.centre.y* toPixels)
GROUP_QUERY(F_GroupVelX, "physics_particle_group_get_vel_x", g.linearVelocity.x* toPixels)
GROUP_QUERY(F_GroupVelY, "physics_particle_group_get_vel_y", g.linearVelocity.y* toPixels)
GROUP_QUERY(F_GroupAngVel, "", g.angularVelocity * 180.0f / kPhysicsPi)
GROUP_QUERY(F_GroupX, "physics_particle_group_get_x", g.position.x* toPixels)
GROUP_QUERY(F_GroupY, "physics_particle_group_get_y", g.position.y* toPixels)
GROUP_QUERY(F_GroupAngle, "physics_particle_group_get_angle", g.angle * 180.0f / kPhysicsPi)
GROUP_QUERY(F_GetGroupFlags, "", g.groupFlags)

#undef GROUP_QUERY

void F_GroupGetData(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CPhysicsWorld* world = WorldOr("physics_particle_group_get_data");
    if (!world) return;
    const ParticleGroup* group = world->ParticleGroups().At(VLGetInt32(args, 0));
    // The result stays -1 with or without a group, and an unknown number is not reported.
    if (!group) return;
    // Relies on a group's particles lying next to each other: with first 10 and a count of 5,
    // particles 10 to 14 are written. WriteData checks the range again.
    WriteData(*world, VLGetInt32(args, 1), VLGetUint32(args, 2), group->first, group->first + group->Count());
}

void F_SetGroupFlags(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOr("");
    if (!world) return;
    world->Particles().SetGroupFlags(world->ParticleGroups().At(VLGetInt32(args, 0)), VLGetUint32(args, 1));
}

// As with the joints, the count has to exceed the highest argument index the routine reads, since
// none of them looks at argc: F_GroupBegin reads argument 11 and declares 12. The wrapper in each
// row stops NaN and infinite real arguments before the routine runs.
const BuiltinRow kRows[] = {
    {"physics_particle_create", Physics_FiniteOnly<F_Create>, 8},
    {"physics_particle_delete", Physics_FiniteOnly<F_Delete>, 1},
    {"physics_particle_delete_region_circle", Physics_FiniteOnly<F_DeleteCircle>, 3},
    {"physics_particle_delete_region_box", Physics_FiniteOnly<F_DeleteBox>, 4},
    {"physics_particle_delete_region_poly", Physics_FiniteOnly<F_DeletePoly>, 1},
    {"physics_particle_set_flags", Physics_FiniteOnly<F_SetFlags>, 2},
    {"physics_particle_set_category_flags", Physics_FiniteOnly<F_SetCategoryFlags>, 2},
    {"physics_particle_draw", Physics_FiniteOnly<F_Draw>, 4},
    {"physics_particle_draw_ext", Physics_FiniteOnly<F_DrawExt>, 9},
    {"physics_particle_count", Physics_FiniteOnly<F_Count>, 0},
    {"physics_particle_get_data", Physics_FiniteOnly<F_GetData>, 2},
    {"physics_particle_get_data_particle", Physics_FiniteOnly<F_GetDataParticle>, 3},
    {"physics_particle_group_begin", Physics_FiniteOnly<F_GroupBegin>, 12},
    {"physics_particle_group_circle", Physics_FiniteOnly<F_GroupCircle>, 2},
    {"physics_particle_group_box", Physics_FiniteOnly<F_GroupBox>, 3},
    {"physics_particle_group_polygon", Physics_FiniteOnly<F_GroupPolygon>, 1},
    {"physics_particle_group_add_point", Physics_FiniteOnly<F_GroupAddPoint>, 3},
    {"physics_particle_group_end", Physics_FiniteOnly<F_GroupEnd>, 0},
    {"physics_particle_group_join", Physics_FiniteOnly<F_GroupJoin>, 2},
    {"physics_particle_group_delete", Physics_FiniteOnly<F_GroupDelete>, 1},
    {"physics_particle_group_count", Physics_FiniteOnly<F_GroupCount>, 1},
    {"physics_particle_group_get_data", Physics_FiniteOnly<F_GroupGetData>, 3},
    {"physics_particle_group_get_mass", Physics_FiniteOnly<F_GroupMass>, 1},
    {"physics_particle_group_get_inertia", Physics_FiniteOnly<F_GroupInertia>, 1},
    {"physics_particle_group_get_centre_x", Physics_FiniteOnly<F_GroupCentreX>, 1},
    {"physics_particle_group_get_centre_y", Physics_FiniteOnly<F_GroupCentreY>, 1},
    {"physics_particle_group_get_vel_x", Physics_FiniteOnly<F_GroupVelX>, 1},
    {"physics_particle_group_get_vel_y", Physics_FiniteOnly<F_GroupVelY>, 1},
    {"physics_particle_group_get_ang_vel", Physics_FiniteOnly<F_GroupAngVel>, 1},
    {"physics_particle_group_get_x", Physics_FiniteOnly<F_GroupX>, 1},
    {"physics_particle_group_get_y", Physics_FiniteOnly<F_GroupY>, 1},
    {"physics_particle_group_get_angle", Physics_FiniteOnly<F_GroupAngle>, 1},
    {"physics_particle_set_group_flags", Physics_FiniteOnly<F_SetGroupFlags>, 2},
    {"physics_particle_get_group_flags", Physics_FiniteOnly<F_GetGroupFlags>, 1},
    {"physics_particle_get_max_count", Physics_FiniteOnly<F_GetMaxCount>, 0},
    {"physics_particle_get_radius", Physics_FiniteOnly<F_GetRadius>, 0},
    {"physics_particle_get_density", Physics_FiniteOnly<F_GetDensity>, 0},
    {"physics_particle_get_damping", Physics_FiniteOnly<F_GetDamping>, 0},
    {"physics_particle_get_gravity_scale", Physics_FiniteOnly<F_GetGravityScale>, 0},
    {"physics_particle_set_max_count", Physics_FiniteOnly<F_SetMaxCount>, 1},
    {"physics_particle_set_radius", Physics_FiniteOnly<F_SetRadius>, 1},
    {"physics_particle_set_density", Physics_FiniteOnly<F_SetDensity>, 1},
    {"physics_particle_set_damping", Physics_FiniteOnly<F_SetDamping>, 1},
    {"physics_particle_set_gravity_scale", Physics_FiniteOnly<F_SetGravityScale>, 1},
};

}  // namespace

// Gets external linkage from the declaration in Function_Physics.h; the rows themselves stay
// private to this source.
const BuiltinTable PhysicsParticle_Builtins = kRows;

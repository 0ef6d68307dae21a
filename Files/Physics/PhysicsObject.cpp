// Bodies of instances: making a body from a fixture definition, the operations scripts and the
// phy_ variables use on it, the overlap test, and the instance's own body made from its object's
// physics properties.

#include "Files/Physics/PhysicsObject.h"

#include <cmath>
#include <cstdio>

#include "Files/Base/ErrorReport.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsInputs.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

// Builds one library fixture per shape of the definition, with the same material values on each.
// The library clones the shape in CreateFixture, so the definition may be deleted afterwards. The
// returned pointers are borrowed: the body owns the fixtures, and the caller keeps the list to
// find them again by id.
std::vector<b2Fixture*> MakeFixtures(b2Body* body, const CPhysicsFixture& fixture, uint32_t category, uint32_t mask) {
    std::vector<b2Fixture*> made;
    for (const auto& shape : fixture.Shapes()) {
        b2FixtureDef def;
        def.shape = shape.get();
        def.friction = fixture.friction;
        def.restitution = fixture.restitution;
        // A density from an object's data is not checked like a script's: one the library cannot
        // take makes no mass.
        def.density = Physics_WithinOk(fixture.density, kPhysicsMaxDensity) ? fixture.density : 0.0f;
        def.isSensor = fixture.sensor;
        // Each fixture gets a filter of its own, not a shared one, because RemoveFixture deletes
        // one filter per fixture.
        auto* filter = new PhysicsFixtureFilter{category, mask, fixture.group};
        def.userData.pointer = reinterpret_cast<uintptr_t>(filter);
        // The library returns null when it refuses a fixture, for instance while the world is
        // stepping. The filter then has no fixture to reach it through, so it is freed here.
        if (b2Fixture* f = body->CreateFixture(&def))
            made.push_back(f);
        else
            delete filter;
    }
    return made;
}

// The format must hold exactly one %s, which takes the object's name. Text beyond 511 characters
// is cut, and a null instance is looked up as index -1.
void ShowBodyError(const char* format, const CInstance* instance) {
    char text[512];
    std::snprintf(text, sizeof text, format, Object_Name(instance ? instance->objectIndex : -1));
    Error_Show(text, true);
}

}  // namespace

CPhysicsObject* PhysicsObject_Of(const CInstance* instance) {
    return instance ? static_cast<CPhysicsObject*>(instance->physicsObject) : nullptr;
}

// Inverse of the pointer stored in CreateBody. A body whose user data was left at 0 gives null.
// The cast drops const because the library's accessor is not const; nothing is modified.
CInstance* PhysicsBody_Instance(const b2Body* body) {
    return body ? reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

// Binds the definition to the instance and returns the new body fixture id, or -1 on failure. The
// first call makes the body and its record and gives id 0. A later call adds fixtures to the same
// body and gives 1, 2 and so on; it ignores the definition's damping and awake flag, and the
// offsets too.
int32_t CPhysicsWorld::CreateBody(CPhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY) {
    if (!fixture || !instance) return -1;
    CPhysicsObject* existing = PhysicsObject_Of(instance);
    // A body belongs to the world that made it (a persistent instance may have come from another room).
    if (existing && existing->world != this && PhysicsWorld_IsLive(existing->world)) {
        return existing->world->CreateBody(fixture, instance, offsetX, offsetY);
    }
    // Must run before the shapes are looked at; a false result ends the call without a message
    // from here.
    if (!fixture->PrepareShape(instance)) return -1;
    if (fixture->shape == PhysicsShape::None || fixture->Shapes().empty()) {
        ShowBodyError("No fixture shape data present for %s\n", instance);
        return -1;
    }
    // A negative category leaves both masks 0. The bits are copied into each fixture's filter, so
    // they are read before the fixtures are made.
    const int32_t category = AssignCategory(instance->objectIndex);
    const uint32_t categoryBits = category >= 0 ? m_categories[category].categoryBits : 0;
    const uint32_t maskBits = category >= 0 ? m_categories[category].maskBits : 0;
    // Density is tested first, so it outranks the kinematic flag: density 0.5 with kinematic set
    // still makes a dynamic body. Kinematic counts only when the density is 0, negative or not a
    // number.
    const b2BodyType kind = fixture->density > 0 ? b2_dynamicBody
                            : fixture->kinematic ? b2_kinematicBody
                                                 : b2_staticBody;

    if (existing) {
        // The type follows the new definition only when the body has no fixtures left. A static
        // body that still has one stays static even if a fixture of density 1 is added.
        if (!existing->body->GetFixtureList()) existing->body->SetType(kind);
        return existing->AddFixture(MakeFixtures(existing->body, *fixture, categoryBits, maskBits));
    }

    b2BodyDef def;
    def.type = kind;
    // The library refuses negative or non-finite damping outright.
    auto damping = [](float value) { return std::isfinite(value) ? std::max(value, 0.0f) : 0.0f; };
    // Damping of -0.5 or NaN becomes 0 here; 0.1 passes unchanged.
    def.linearDamping = damping(fixture->linearDamping);
    def.angularDamping = damping(fixture->angularDamping);
    def.awake = fixture->awake;
    def.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    // Image angles are degrees and body angles radians with the opposite sign: an image angle of
    // 90 gives about -1.571.
    const float a = -instance->imageAngle * kPhysicsPi / 180.0f;
    def.angle = a;
    float rx = 0, ry = 0;
    if (offsetX != 0.0f || offsetY != 0.0f) {
        // Turns the offset with the body before it is subtracted. With offset (10, 0) and image
        // angle 90, cos is 0 and sin is -1, so the turned offset is (0, -10) and the body origin
        // lies 10 pixels further along y than the instance.
        rx = offsetX * std::cos(a) - offsetY * std::sin(a);
        ry = offsetX * std::sin(a) + offsetY * std::cos(a);
    }
    // The subtraction is in pixels and the scale then turns the result into metres: 100 pixels at
    // scale 0.1 is 10 m.
    def.position.Set((instance->x - rx) * m_scale, (instance->y - ry) * m_scale);
    // The library ends the process on a position or angle that is not finite.
    if (!std::isfinite(a) || !Physics_LengthOk(def.position.x) || !Physics_LengthOk(def.position.y)) {
        // No body or record exists yet at this point, so returning leaves the instance as it was.
        char text[512];
        std::snprintf(text, sizeof text, "The position or angle of %s is out of the physics world's range",
                      Object_Name(instance->objectIndex));
        Error_Report(text, false);
        return -1;
    }
    b2Body* body = m_world->CreateBody(&def);
    std::vector<b2Fixture*> made = MakeFixtures(body, *fixture, categoryBits, maskBits);

    auto* object = new CPhysicsObject(this, body);
    object->offsetX = offsetX;
    object->offsetY = offsetY;
    // Starting the previous position at the current one keeps a comparison of the two from showing
    // movement before the first step.
    object->previousX = body->GetPosition().x;
    object->previousY = body->GetPosition().y;
    object->category = category;
    // The instance now holds the record, which Instance_DestroyPhysics later deletes.
    instance->physicsObject = object;
    const int32_t id = object->AddFixture(std::move(made));
    // Runs after the record has its category and the instance points to it. The path that adds to
    // an existing body returns earlier and does not come here.
    RefreshFilters();
    return id;
}

// Asks whether a would touch b if a stood at the given pose, without moving a's body. The pose
// goes straight into a library transform, so x and y are metres and the angle is radians; b is
// tested where it stands. Collision filters and sensor flags play no part.
bool CPhysicsWorld::TestOverlap(CInstance* a, CInstance* b, float x, float y, float angle) {
    CPhysicsObject* objectA = PhysicsObject_Of(a);
    CPhysicsObject* objectB = PhysicsObject_Of(b);
    if (!objectA || !objectB) return false;
    const b2Transform transformA(b2Vec2(x, y), b2Rot(angle));
    const b2Transform& transformB = objectB->body->GetTransform();
    for (b2Fixture* fa = objectA->body->GetFixtureList(); fa; fa = fa->GetNext()) {
        for (b2Fixture* fb = objectB->body->GetFixtureList(); fb; fb = fb->GetNext()) {
            // Child index 0 is enough because a chain is bound as one fixture per edge, so no
            // fixture needs a second child. The first overlapping pair settles the answer.
            if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, transformA, transformB)) return true;
        }
    }
    return false;
}

// Ids count up and are not reused: after ids 0 and 1, removing 1 still makes the next one 2. An
// empty list takes an id as well.
int32_t CPhysicsObject::AddFixture(std::vector<b2Fixture*> made) {
    const int32_t id = nextFixtureId++;
    fixtures[id] = std::move(made);
    return id;
}

// Removes all library fixtures under one id and returns false if the id is unknown. The body stays
// even when its last fixture goes, and CreateBody may then give it another type.
bool CPhysicsObject::RemoveFixture(int32_t id) {
    auto found = fixtures.find(id);
    if (found == fixtures.end()) return false;
    for (b2Fixture* f : found->second) {
        // The world drops its references while the fixture still exists.
        world->ForgetFixture(f);
        delete PhysicsFixture_FilterOf(f);
        // Cleared before DestroyFixture because the library can report ending contacts to a
        // listener during that call, and the listener must not find the deleted filter.
        f->GetUserData().pointer = 0;
        body->DestroyFixture(f);
    }
    fixtures.erase(found);
    return true;
}

// A world that is no longer live is not called; the pointers are just dropped. Afterwards body is
// null, and the setters use it unchecked, so the record must not be used for them again.
void CPhysicsObject::Destroy() {
    if (body && PhysicsWorld_IsLive(world)) world->DestroyBody(body);
    body = nullptr;
    fixtures.clear();
}

// An id can be known and still have an empty list, so both cases give null and the getters return
// 0.
const b2Fixture* CPhysicsObject::First(int32_t id) const {
    auto found = fixtures.find(id);
    return found == fixtures.end() || found->second.empty() ? nullptr : found->second.front();
}

template <typename Apply>
void CPhysicsObject::ForEach(int32_t id, Apply apply) {
    auto found = fixtures.find(id);
    if (found == fixtures.end()) return;
    for (b2Fixture* f : found->second) apply(f);
}

// The first fixture can answer for the whole id because MakeFixtures gives all of them the same
// value and the setters change them together.
float CPhysicsObject::GetDensity(int32_t id) const {
    const b2Fixture* f = First(id);
    return f ? f->GetDensity() : 0.0f;
}
float CPhysicsObject::GetFriction(int32_t id) const {
    const b2Fixture* f = First(id);
    return f ? f->GetFriction() : 0.0f;
}
float CPhysicsObject::GetRestitution(int32_t id) const {
    const b2Fixture* f = First(id);
    return f ? f->GetRestitution() : 0.0f;
}

// The value must already be finite and not negative, which the library asserts.
void CPhysicsObject::SetDensity(int32_t id, float value) {
    bool any = false;
    ForEach(id, [&](b2Fixture* f) {
        f->SetDensity(value);
        any = true;
    });
    // The library does not update a body's mass when a density changes, so it is recomputed once
    // after the loop. This replaces a mass given through SetMassData, which is why an unknown id
    // must not reach it.
    if (any) body->ResetMassData();
}
// The library mixes friction into a contact when the contact is created, so contacts that already
// exist keep their old value.
void CPhysicsObject::SetFriction(int32_t id, float value) {
    ForEach(id, [&](b2Fixture* f) { f->SetFriction(value); });
}
void CPhysicsObject::SetRestitution(int32_t id, float value) {
    ForEach(id, [&](b2Fixture* f) { f->SetRestitution(value); });
}

void CPhysicsObject::SetPosition(float x, float y) {
    // A value the library cannot take leaves the body where it is.
    if (!Physics_LengthOk(x) || !Physics_LengthOk(y)) return;
    // Places the body at once and keeps its angle. The library does not wake a body for this,
    // hence the explicit wake after it.
    body->SetTransform(b2Vec2(x, y), body->GetAngle());
    body->SetAwake(true);
}

// Converts degrees to radians without the sign change that CreateBody applies to image angles: 90
// gives about +1.571.
void CPhysicsObject::SetRotation(float degrees) {
    if (!std::isfinite(degrees)) return;
    body->SetTransform(body->GetPosition(), degrees * kPhysicsPi / 180.0f);
    body->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    if (!std::isfinite(vx) || !std::isfinite(vy)) return;
    // The library ignores velocities on static bodies, so a moving velocity first turns the body
    // kinematic. The change must come before the velocity is set. A velocity of (0, 0) leaves a
    // static body static.
    if (vx * vx + vy * vy > 0.0f && body->GetType() == b2_staticBody) body->SetType(b2_kinematicBody);
    body->SetLinearVelocity(b2Vec2(vx, vy));
    body->SetAwake(true);
}

// Unlike the linear setter this does not change the body type, so a static body keeps standing
// still.
void CPhysicsObject::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) return;
    body->SetAngularVelocity(degreesPerSecond * kPhysicsPi / 180.0f);
    body->SetAwake(true);
}

void CPhysicsObject::SetMassData(float mass, float centreX, float centreY, float inertia) {
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    // An inertia at or below the centre's share would leave none about the centre: the library
    // asserts on it, so the body then takes no rotational inertia.
    const float effectiveMass = mass > 0.0f ? mass : 1.0f;
    // Inertia is given about the body origin, and the library subtracts mass times the squared
    // distance of the centre. With mass 2 and centre (1, 0) that share is 2: an inertia of 3
    // leaves 1 and is kept, while an inertia of 2 leaves 0 and is replaced by 0.
    if (inertia > 0.0f && inertia - effectiveMass * b2Dot(data.center, data.center) <= 0.0f) data.I = 0.0f;
    body->SetMassData(&data);
    body->SetAwake(true);
}

// Point and force are in world coordinates. A force is accumulated and acts over the next step,
// whereas an impulse changes the velocity at once.
void CPhysicsObject::ApplyForce(float px, float py, float fx, float fy) {
    body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}
void CPhysicsObject::ApplyImpulse(float px, float py, float ix, float iy) {
    body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}
// The force is only rotated into the world, but the point is rotated and moved. For a body at (5,
// 0) turned by 90 degrees, local force (1, 0) becomes (0, 1) and local point (1, 0) becomes (5,
// 1).
void CPhysicsObject::ApplyLocalForce(float px, float py, float fx, float fy) {
    body->ApplyForce(body->GetWorldVector(b2Vec2(fx, fy)), body->GetWorldPoint(b2Vec2(px, py)), true);
}
void CPhysicsObject::ApplyLocalImpulse(float px, float py, float ix, float iy) {
    body->ApplyLinearImpulse(body->GetWorldVector(b2Vec2(ix, iy)), body->GetWorldPoint(b2Vec2(px, py)), true);
}
void CPhysicsObject::ApplyTorque(float torque) { body->ApplyTorque(torque, true); }
void CPhysicsObject::ApplyAngularImpulse(float impulse) { body->ApplyAngularImpulse(impulse, true); }

void Instance_DestroyPhysics(CInstance* instance) {
    CPhysicsObject* object = PhysicsObject_Of(instance);
    if (!object) return;
    // Cleared before the teardown, so code that reaches the instance meanwhile finds no record. A
    // second call returns early.
    instance->physicsObject = nullptr;
    object->Destroy();
    delete object;
}

// Fills a temporary fixture definition from the object's properties and binds it through
// CreateBody, as for any other definition. The definition is deleted on each path that created it.
void Instance_CreatePhysicsBody(CInstance* instance, void* handle) {
    CPhysicsWorld* world = PhysicsWorld_FromHandle(handle);
    const CObject* object = instance ? instance->object : nullptr;
    if (!world || !object || !object->usesPhysics) return;
    // A negative frame count ends the call before the definition exists, so nothing has to be
    // released.
    if (g_InstanceHooks.spriteFrameCount(instance->spriteIndex) < 0) return;
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    const float k = world->Scale();
    float offsetX = 0, offsetY = 0;
    const auto& points = object->physicsPoints;
    bool shaped = true;
    // A circle uses two points: the first is its centre relative to the instance, and the x of the
    // second is its radius, both in pixels.
    if (object->physicsShape == 0) {
        if (points.size() < 2) {
            char text[512];
            std::snprintf(text, sizeof text, "Corrupt shape data for %s\n", Object_Name(instance->objectIndex));
            Error_Show(text, false);
            shaped = false;
        } else {
            float scale = instance->imageXScale;
            // A circle cannot be stretched, so unequal scales are reported and the circle is made
            // unscaled. With radius 16 and world scale 0.1, scales 2 and 2 give 3.2 m, while 2 and
            // 3 give 1.6 m.
            if (std::fabs(instance->imageXScale - instance->imageYScale) >= 0.0001f) {
                char text[512];
                std::snprintf(text, sizeof text,
                              "Image scale for physics object using circle collision should not vary across axes: %s\n",
                              Object_Name(instance->objectIndex));
                Error_Show(text, false);
                scale = 1.0f;
            }
            fixture->SetCircleShape(points[1].x * k * scale);
            // Negated because CreateBody subtracts the offset: a centre at (8, 8) gives (-8, -8),
            // which puts the body origin at x + 8, y + 8 for an unturned instance.
            offsetX = -points[0].x * scale;
            offsetY = -points[0].y * scale;
        }
    } else if (object->physicsShape == 1 || object->physicsShape == 2) {
        fixture->SetPolygonShape();
        const float sx = instance->imageXScale, sy = instance->imageYScale;
        // Mirroring on one axis reverses the winding of the points, so they are added backwards to
        // restore it. Mirroring on both axes is a half turn and keeps the winding, which is why
        // the product of the scales is tested.
        const bool mirrored = sx * sy < 0.0f;
        for (size_t i = 0; i < points.size(); ++i) {
            const PhysicsPoint& p = points[mirrored ? points.size() - 1 - i : i];
            fixture->AddPoint(p.x * k * sx, p.y * k * sy);
        }
    }
    if (shaped) {
        fixture->linearDamping = object->physicsLinearDamping;
        fixture->angularDamping = object->physicsAngularDamping;
        fixture->sensor = object->physicsSensor;
        fixture->group = static_cast<int16_t>(object->physicsGroup);
        fixture->density = object->physicsDensity;
        fixture->restitution = object->physicsRestitution;
        fixture->friction = object->physicsFriction;
        fixture->awake = object->physicsAwake;
        if (object->physicsKinematic) fixture->kinematic = true;
        world->CreateBody(fixture, instance, offsetX, offsetY);
    }
    // The body's fixtures hold their own copies of the shapes, so the definition is no longer
    // needed.
    PhysicsFixture_Delete(fixture->id);
}

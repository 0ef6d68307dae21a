/*
 * Connects the rigid-body worlds to rooms, instances and script variables by storing function
 * pointers in shared tables, and turns the calls that arrive there into work on a world or body.
 * World handles go through PhysicsWorld_FromHandle, so one that is no longer live resolves to
 * null. Variable reads and writes go from instance to physics object to body, converting between
 * pixels and metres with the world's scale. The tables must be filled before anything calls
 * through them, and Physics_Reset leaves them filled.
 */
#include "Files/Physics/PhysicsServices.h"

#include <cmath>

#include "Files/Object/Instance.h"
#include "Files/Physics/PhysicsDebugRender.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Base/FrameState.h"
#include "Files/File/LoadedGame.h"
#include "Files/Base/CurrentRoom.h"
#include "Files/Base/AreaModule.h"
#include "Files/Variable/Variable_PhysicsGroup.h"
#include "Files/Physics/Physics_Module.h"

namespace {

bool g_assertHandler = false;

using PV = PhysicsVariable;

// The constructor starts every world with gravity (0, 10), so the room's own gravity has to be set
// afterwards. The world enters the live list while it is constructed, which is what makes the
// returned pointer usable as a handle.
void* CreateWorld(float scale, int32_t updateSpeed, int32_t gravityX, int32_t gravityY) {
    auto* world = new CPhysicsWorld(scale, updateSpeed);
    world->SetGravity(static_cast<float>(gravityX), static_cast<float>(gravityY));
    return world;
}

void* CopyWorld(void* handle) {
    CPhysicsWorld* other = PhysicsWorld_FromHandle(handle);
    return other ? new CPhysicsWorld(*other) : nullptr;
}

void DestroyWorld(void* handle) { delete PhysicsWorld_FromHandle(handle); }

}  // namespace

bool Physics_StepWorld(void* handle, int32_t frameRate, bool anyPath) {
    if (CPhysicsWorld* world = PhysicsWorld_FromHandle(handle)) world->Update(frameRate, anyPath);
    return true;
}

namespace {

void* CurrentWorldHandle() { return Physics_CurrentWorld(); }

// Returns false, leaving out unwritten, when the instance has no body in a live world or when the
// requested contact point or normal is not available.
bool GetVariable(CInstance* instance, PhysicsVariable variable, int32_t element, double* out) {
    CPhysicsObject* object = PhysicsObject_Of(instance);
    if (!object || !object->body || !PhysicsWorld_IsLive(object->world)) return false;
    const b2Body* body = object->body;
    const CPhysicsWorld* world = object->world;
    const double toPixels = 1.0 / world->Scale();
    // Converts metres per second to pixels per frame. With scale 0.1 and 30 frames per second,
    // toPixels is 10 and a velocity of 6 reads as 6 × 10 / 30 = 2.
    const double perFrame = toPixels / Physics_FrameRate();
    const b2Vec2 velocity = body->GetLinearVelocity();
    float fx = 0, fy = 0;
    switch (variable) {
        // The body's own sign is kept here, while CopyBack negates the angle for the image: a
        // quarter turn of pi/2 reads as 90 but gives image angle -90.
        case PV::Rotation: *out = body->GetAngle() * 180.0f / kPhysicsPi; return true;
        case PV::PositionX: *out = body->GetPosition().x * toPixels; return true;
        case PV::PositionY: *out = body->GetPosition().y * toPixels; return true;
        case PV::AngularVelocity: *out = body->GetAngularVelocity() * 180.0f / kPhysicsPi; return true;
        case PV::LinearVelocityX: *out = velocity.x * toPixels; return true;
        case PV::LinearVelocityY: *out = velocity.y * toPixels; return true;
        case PV::SpeedX: *out = velocity.x * perFrame; return true;
        case PV::SpeedY: *out = velocity.y * perFrame; return true;
        case PV::AngularDamping: *out = body->GetAngularDamping(); return true;
        case PV::LinearDamping: *out = body->GetLinearDamping(); return true;
        case PV::Bullet: *out = body->IsBullet() ? 1 : 0; return true;
        case PV::FixedRotation: *out = body->IsFixedRotation() ? 1 : 0; return true;
        case PV::Active: *out = body->IsEnabled() ? 1 : 0; return true;
        case PV::Mass: *out = body->GetMass(); return true;
        case PV::Inertia: *out = body->GetInertia(); return true;
        case PV::ComX: *out = body->GetWorldCenter().x * toPixels; return true;
        case PV::ComY: *out = body->GetWorldCenter().y * toPixels; return true;
        case PV::Speed: *out = std::hypot(velocity.x * perFrame, velocity.y * perFrame); return true;
        case PV::Dynamic: *out = body->GetType() == b2_dynamicBody ? 1 : 0; return true;
        case PV::Kinematic: *out = body->GetType() == b2_kinematicBody ? 1 : 0; return true;
        case PV::Sleeping: *out = body->IsAwake() ? 0 : 1; return true;
        // PreStep stores the previous position in metres, so it needs the same scaling as the
        // current one.
        case PV::PositionXPrevious: *out = object->previousX * toPixels; return true;
        case PV::PositionYPrevious: *out = object->previousY * toPixels; return true;
        case PV::CollisionPoints: *out = PhysicsContact_GetPointCount(world, instance); return true;
        // Element selects the contact point, and both coordinates are fetched even though one is
        // returned. The value is passed on without toPixels.
        case PV::CollisionX:
        case PV::CollisionY:
            if (!PhysicsContact_GetPoint(world, instance, element, &fx, &fy)) return false;
            *out = variable == PV::CollisionX ? fx : fy;
            return true;
        case PV::ColNormalX:
        case PV::ColNormalY:
            if (!PhysicsContact_GetNormal(world, instance, element, &fx, &fy)) return false;
            *out = variable == PV::ColNormalX ? fx : fy;
            return true;
    }
    return false;
}

// Writes to an instance without a body in a live world are dropped silently.
void SetVariable(CInstance* instance, PhysicsVariable variable, double value) {
    CPhysicsObject* object = PhysicsObject_Of(instance);
    if (!object || !object->body || !PhysicsWorld_IsLive(object->world)) return;
    b2Body* body = object->body;
    const float s = object->world->Scale();
    const float v = static_cast<float>(value);
    const b2Vec2 position = body->GetPosition();
    // Position and velocity are read first so that setting one component can pass the other back
    // unchanged.
    const b2Vec2 velocity = body->GetLinearVelocity();
    const float frameRate = static_cast<float>(Physics_FrameRate());
    switch (variable) {
        case PV::Rotation: object->SetRotation(v); break;
        case PV::PositionX: object->SetPosition(v * s, position.y); break;
        case PV::PositionY: object->SetPosition(position.x, v * s); break;
        case PV::AngularVelocity: object->SetAngularVelocity(v); break;
        case PV::LinearVelocityX: object->SetLinearVelocity(v * s, velocity.y); break;
        case PV::LinearVelocityY: object->SetLinearVelocity(velocity.x, v * s); break;
        // Inverse of the read: 2 pixels per frame at scale 0.1 and 30 frames per second becomes 2
        // × 0.1 × 30 = 6 metres per second.
        case PV::SpeedX: object->SetLinearVelocity(v * s * frameRate, velocity.y); break;
        case PV::SpeedY: object->SetLinearVelocity(velocity.x, v * s * frameRate); break;
        case PV::AngularDamping: body->SetAngularDamping(v); break;
        case PV::LinearDamping: body->SetLinearDamping(v); break;
        case PV::Bullet: body->SetBullet(value > 0.5); break;
        case PV::FixedRotation: body->SetFixedRotation(value > 0.5); break;
        case PV::Active: body->SetEnabled(value > 0.5); break;
        // The remaining variables, such as mass, speed, sleeping and the contact values, are
        // read-only, and writing them has no effect.
        default: break;
    }
}

}  // namespace

CPhysicsWorld* Physics_CurrentWorld() {
    CRoom* room = Room_Current();
    return room ? PhysicsWorld_FromHandle(room->physicsWorld) : nullptr;
}

bool Physics_HasCurrentRoom() { return Room_Current() != nullptr; }

int32_t Physics_FrameRate() {
    // The cast truncates, so a game speed of 59.94 counts as 59 and one below 1 becomes 0, which
    // the next line replaces.
    const int32_t rate = Game_IsNewerModel() ? static_cast<int32_t>(g_GameSpeed.GetFPS()) : Room_SpeedOrDefault();
    // The result is always positive, because GetVariable divides by it.
    return rate > 0 ? rate : 30;
}

void Physics_InstallAssertHandler() { g_assertHandler = true; }
bool Physics_AssertHandlerInstalled() { return g_assertHandler; }

void Physics_InstallServices() {
    g_RoomServices.createPhysicsWorld = CreateWorld;
    g_RoomServices.copyPhysicsWorld = CopyWorld;
    g_RoomServices.destroyPhysicsWorld = DestroyWorld;
    g_InstanceHooks.createPhysicsBody = Instance_CreatePhysicsBody;
    g_InstanceHooks.destroyPhysics = Instance_DestroyPhysics;
    g_InstanceHooks.currentPhysicsRoom = CurrentWorldHandle;
    g_PhysicsVariableHost.get = GetVariable;
    g_PhysicsVariableHost.set = SetVariable;
}

// Worlds go first, since each destructor still deletes its instances' physics objects and has the
// joint records forget that world. Restoring the library step undoes any replacement left in
// g_PhysicsStep.
void Physics_Reset() {
    PhysicsWorld_DeleteAll();
    PhysicsJoint_DeleteAll(true);
    PhysicsFixture_DeleteAll(true);
    g_PhysicsStep = PhysicsWorld_LibraryStep;
    PhysicsDebug_Reset();
    g_assertHandler = false;
}

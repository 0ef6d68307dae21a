// The world's life and its frame: creation, deletion, the sub-stepped update with its pre-step and
// copy-back, and the path stepping that physics rooms run in place of the classic motion.

#include "Files/Physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "Files/Debug/Profiler.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Path/Path_Follow.h"
#include "Files/Physics/PhysicsDebugRender.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsObject.h"

PhysicsStepFunction g_PhysicsStep = PhysicsWorld_LibraryStep;

namespace {

constexpr int32_t kOtherPathEnd = 8;

// The list is built on first use, so it exists whenever the first world is created.
std::vector<CPhysicsWorld*>& LiveWorlds() {
    static std::vector<CPhysicsWorld*> worlds;
    return worlds;
}

// Clearing the pointer matters as much as the delete: the destruction listener deletes whatever
// the user data still holds when the library destroys the fixture.
void FreeFilters(b2Body* body) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        delete PhysicsFixture_FilterOf(f);
        f->GetUserData().pointer = 0;
    }
}

}  // namespace

// The one iteration count serves as both the velocity and the position iterations of the library.
void PhysicsWorld_LibraryStep(b2World* world, float timeStep, int32_t iterations) {
    world->Step(timeStep, iterations, iterations);
}

// Compares addresses only and never dereferences the argument, so a pointer to a deleted world can
// be tested.
bool PhysicsWorld_IsLive(const void* world) {
    if (!world) return false;
    const auto& worlds = LiveWorlds();
    return std::find(worlds.begin(), worlds.end(), world) != worlds.end();
}

CPhysicsWorld* PhysicsWorld_FromHandle(void* world) {
    return PhysicsWorld_IsLive(world) ? static_cast<CPhysicsWorld*>(world) : nullptr;
}

// Each destructor removes its world from the list, so the loop takes the last entry afresh instead
// of iterating.
void PhysicsWorld_DeleteAll() {
    while (!LiveWorlds().empty()) delete LiveWorlds().back();
}

CPhysicsWorld::CPhysicsWorld(float scale, int32_t updateSpeed) : m_updateSpeed(updateSpeed), m_scale(scale) {
    Create(b2Vec2(0.0f, 10.0f));
}

// The pause state is not carried over: the copy starts running, with all categories free.
CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& other)
    : m_updateSpeed(other.m_updateSpeed), m_iterations(other.m_iterations), m_scale(other.m_scale) {
    Create(other.m_world->GetGravity());
}

void CPhysicsWorld::Create(b2Vec2 gravity) {
    m_contacts.reserve(10);
    m_world = new b2World(gravity);
    m_world->SetContactListener(&m_contactListener);
    m_world->SetContactFilter(&m_contactFilter);
    m_world->SetDestructionListener(&m_destructionListener);
    m_particles = std::make_unique<ParticleWorld>(m_world);
    m_debugRender = std::make_unique<CPhysicsDebugRender>(this);
    m_world->SetDebugDraw(m_debugRender.get());
    for (PhysicsCategory& entry : m_categories) entry = PhysicsCategory();
    LiveWorlds().push_back(this);
}

// Owns the library world and the fixture filters, and also deletes the physics objects of the
// bodies in it, so no instance is left pointing at a freed body.
CPhysicsWorld::~CPhysicsWorld() {
    auto& worlds = LiveWorlds();
    // Leaving the list first makes every liveness check during the teardown treat this world as
    // gone.
    worlds.erase(std::remove(worlds.begin(), worlds.end(), this), worlds.end());
    m_world->SetContactListener(nullptr);
    m_world->SetDestructionListener(nullptr);
    // Every instance whose body lives here loses its physics object, whichever room it is in now.
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = PhysicsBody_Instance(body);
        CPhysicsObject* object = instance ? PhysicsObject_Of(instance) : nullptr;
        // The object is deleted only if it still refers to this very body; one that refers to
        // another body is left alone.
        if (object && object->body == body) {
            delete object;
            instance->physicsObject = nullptr;
        }
        FreeFilters(body);
    }
    // Joint records must let go before the library world is deleted, because its joints are freed
    // with it.
    PhysicsJoint_ForgetWorld(this);
    // The particles and their groups go before the world they collide with.
    m_particleGroups.slots.clear();
    m_particles.reset();
    delete m_world;
}

b2Draw* CPhysicsWorld::DebugRenderer() { return m_debugRender.get(); }

void CPhysicsWorld::SetGravity(float gx, float gy) {
    m_world->SetGravity(b2Vec2(gx, gy));
    // Sleeping bodies would ignore a new pull until something woke them, so dynamic ones are woken
    // below. Zero gravity pulls on nothing and leaves them asleep.
    if (gx == 0.0f && gy == 0.0f) return;
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody && !body->IsAwake()) body->SetAwake(true);
    }
}

void CPhysicsWorld::Update(int32_t frameRate, bool paths) {
    ProfileScope section(kProfileSection, kSectionPhysicsWorldUpdate);
    if (frameRate <= 0) return;
    // Paths advance even while the world is paused; the pause stops only the simulation, copy-back
    // and collision events.
    if (paths) StepPaths();
    if (m_paused) return;
    PreStep();
    const float dt = 1.0f / static_cast<float>(m_updateSpeed);
    // Remaining counts update intervals in this frame. At update speed 60 and 40 frames per second
    // it starts at 1.5, giving one step of 1/60 and one of 0.5/60, together 1/40 of a second.
    for (float remaining = static_cast<float>(m_updateSpeed) / static_cast<float>(frameRate); remaining > 0.0f;
         remaining -= 1.0f) {
        const float step = remaining > 1.0f ? dt : remaining * dt;
        g_PhysicsStep(m_world, step, m_iterations);
        m_particles->Step(step);
    }
    // Clearing comes before the collision events, so forces applied by their handlers last into
    // the next frame's steps.
    m_world->ClearForces();
    // Instances take their new positions before the events, so handlers see where the steps left
    // them.
    CopyBack();
    RaiseCollisionEvents();
}

void CPhysicsWorld::StepPaths() {
    if (!g_CurrentRoomInstances) return;
    CInstance* next = nullptr;
    for (CInstance* instance = g_CurrentRoomInstances->active.first; instance; instance = next) {
        // The link is read before the path-end event, whose code may change this instance.
        next = instance->nextInRoom;
        if (!instance->IsLive() || !instance->path) continue;
        if (Instance_FollowPath(instance)) Instance_PerformEvent(instance, instance, EVENT_OTHER, kOtherPathEnd);
        CPhysicsObject* object = PhysicsObject_Of(instance);
        // Static and kinematic bodies are moved to the path position. Dynamic ones keep their
        // simulated position, which CopyBack later writes over the instance's.
        if (object && object->body->GetType() != b2_dynamicBody) {
            object->SetPosition(instance->x * m_scale, instance->y * m_scale);
        }
    }
}

void CPhysicsWorld::PreStep() {
    b2Body* next = nullptr;
    for (b2Body* body = m_world->GetBodyList(); body; body = next) {
        next = body->GetNext();
        CInstance* instance = PhysicsBody_Instance(body);
        if (!instance) continue;
        CPhysicsObject* object = PhysicsObject_Of(instance);
        if (instance->instanceFlags & INSTANCE_MARKED) {
            // Without a physics object there is nothing to destroy, and restarting the walk here
            // would repeat it forever.
            if (!object) continue;
            // The body goes now; destroying it may take joints with it, so walk from the start.
            Instance_DestroyPhysics(instance);
            next = m_world->GetBodyList();
            continue;
        }
        // Taken once before the first step, so the previous position is that of the frame's start,
        // not of the last sub-step.
        if (object) {
            object->previousX = body->GetPosition().x;
            object->previousY = body->GetPosition().y;
        }
    }
}

void CPhysicsWorld::CopyBack() {
    const float toPixels = 1.0f / m_scale;
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = PhysicsBody_Instance(body);
        CPhysicsObject* object = instance ? PhysicsObject_Of(instance) : nullptr;
        if (!object) continue;
        const float a = body->GetAngle();
        float rx = 0, ry = 0;
        // The offset is in pixels and turns with the body: offset (4, 0) at angle pi/2 becomes (0,
        // 4). A zero offset needs no trigonometry.
        if (object->offsetX != 0.0f || object->offsetY != 0.0f) {
            const float c = std::cos(a), s = std::sin(a);
            rx = object->offsetX * c - object->offsetY * s;
            ry = object->offsetX * s + object->offsetY * c;
        }
        instance->x = body->GetPosition().x * toPixels + rx;
        instance->y = body->GetPosition().y * toPixels + ry;
        instance->SetImageAngle(a * -180.0f / kPhysicsPi);
        instance->MarkMoved();
    }
}

void CPhysicsWorld::DestroyJoint(b2Joint* joint) {
    b2Joint* next = nullptr;
    // The library's gear joints couple only revolute and prismatic joints, so for other types the
    // search is skipped.
    const bool coupled = joint->GetType() == e_revoluteJoint || joint->GetType() == e_prismaticJoint;
    for (b2Joint* j = coupled ? m_world->GetJointList() : nullptr; j; j = next) {
        next = j->GetNext();
        if (j->GetType() != e_gearJoint) continue;
        auto* gear = static_cast<b2GearJoint*>(j);
        if (gear->GetJoint1() != joint && gear->GetJoint2() != joint) continue;
        CPhysicsJoint* record = PhysicsJoint_FindByJoint(gear);
        if (record)
            PhysicsJoint_Delete(record->id);
        else
            m_world->DestroyJoint(gear);
        // Deleting through a record may remove more than this gear joint, so the saved next
        // pointer is dropped and the walk restarts.
        next = m_world->GetJointList();
    }
    m_world->DestroyJoint(joint);
}

void CPhysicsWorld::DestroyBody(b2Body* body) {
    // Gear joints keep the joints they couple and the bodies of those joints: deleting each joint
    // through its record destroys the gear joints that use it first.
    while (b2JointEdge* edge = body->GetJointList()) {
        CPhysicsJoint* record = PhysicsJoint_FindByJoint(edge->joint);
        if (record)
            PhysicsJoint_Delete(record->id);
        else
            DestroyJoint(edge->joint);
    }
    // Contact records must drop these fixtures while the pointers are still valid, since the
    // library frees them with the body.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ForgetFixture(f);
    FreeFilters(body);
    m_world->DestroyBody(body);
}

// The library calls this only for joints it destroys along with a body, not for those passed to
// its DestroyJoint.
void CRunnerDestructionListener::SayGoodbye(b2Joint* joint) { PhysicsJoint_Forget(joint); }

// After DestroyBody has run FreeFilters the pointer is already 0, and the delete does nothing.
void CRunnerDestructionListener::SayGoodbye(b2Fixture* fixture) {
    delete PhysicsFixture_FilterOf(fixture);
    fixture->GetUserData().pointer = 0;
}

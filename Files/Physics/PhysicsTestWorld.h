#pragma once
// A physics room for the tests: the object world of the dispatch tests, a current room holding a
// world of a given scale and update speed, the physics services installed, and helpers that call
// the physics built-ins by name and give instances box or circle bodies.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/ScriptValue.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"

class PhysicsRoom : public ObjectWorld {
protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        Physics_InstallServices();
        m_croom = new CRoom();
        Room_SetCurrent(m_croom, 0);
        g_CurrentRoomInstances = &m_room;
    }

    void TearDown() override {
        ObjectWorld::TearDown();
        Room_SetCurrent(nullptr, -1);
        delete m_croom;
        m_croom = nullptr;
        g_ErrorAborting = false;
    }

    CPhysicsWorld* MakeWorld(float scale = 0.1f, int32_t updateSpeed = 60, float gx = 0, float gy = 10) {
        auto* world = static_cast<CPhysicsWorld*>(g_RoomServices.createPhysicsWorld(scale, updateSpeed, 0, 0));
        world->SetGravity(gx, gy);
        m_croom->physicsWorld = world;
        return world;
    }

    static const BuiltinRow* Row(const char* name) {
        for (BuiltinTable table : {Physics_Builtins, PhysicsJoint_Builtins, PhysicsParticle_Builtins}) {
            for (const BuiltinRow& row : table) {
                if (std::strcmp(row.name, name) == 0) return &row;
            }
        }
        ADD_FAILURE() << "no built-in " << name;
        return nullptr;
    }
    // Calls the built-in with real arguments as the given instance; the result's real, or NaN when
    // the built-in left it undefined.
    static double Call(const char* name, std::initializer_list<double> values, CInstance* self = nullptr) {
        std::vector<ScriptValue> args;
        for (double v : values) args.push_back(ScriptValue::Real(v));
        ScriptValue result;
        if (const BuiltinRow* row = Row(name)) row->function(result, self, self, int(args.size()), args.data());
        return result.kind == VALUE_REAL ? result.real : std::nan("");
    }

    // A fixture of the given shape (pixels), bound to the instance with an offset; the body fixture id.
    int32_t BindBox(CInstance* instance, float halfWidth, float halfHeight, float density, float ox = 0, float oy = 0) {
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        const float s = Physics_CurrentWorld()->Scale();
        fixture->SetBoxShape(halfWidth * s, halfHeight * s);
        fixture->density = density;
        const int32_t id = Physics_CurrentWorld()->CreateBody(fixture, instance, ox, oy);
        PhysicsFixture_Delete(fixture->id);
        return id;
    }
    int32_t BindCircle(CInstance* instance, float radius, float density) {
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        fixture->SetCircleShape(radius * Physics_CurrentWorld()->Scale());
        fixture->density = density;
        const int32_t id = Physics_CurrentWorld()->CreateBody(fixture, instance, 0, 0);
        PhysicsFixture_Delete(fixture->id);
        return id;
    }

    CInstance* PlaceAt(int32_t object, float x, float y) {
        CInstance* instance = Place(object);
        instance->x = x;
        instance->y = y;
        return instance;
    }

    static b2Body* BodyOfInstance(const CInstance* instance) {
        CPhysicsObject* object = PhysicsObject_Of(instance);
        return object ? object->body : nullptr;
    }

    void Frames(int count, int32_t frameRate = 60) {
        for (int i = 0; i < count; ++i) Physics_StepWorld(Physics_CurrentWorld(), frameRate, false);
    }

    CRoom* m_croom = nullptr;
};

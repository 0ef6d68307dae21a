// The joint built-ins: the creators take two instances first (-1 self, -2 other, an object index
// for its first instance, an id from 100000 up), then the joint's own arguments in pixels and
// degrees. Failures are non-fatal script errors; the creators' result stays -1.

#include <cstdio>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoJoint = "A joint does not exist";
constexpr int32_t kFirstInstanceId = 100000;

void Report(const char* text) { Error_Report(text, false); }

CInstance* ResolveInstance(int32_t value, CInstance* self, CInstance* other) {
    if (value == -1) return self;
    if (value == -2) return other;
    if (value >= kFirstInstanceId) return Instance_FindById(value);
    const CObject* object = Object_Data(value);
    return object && object->instances ? object->instances->instance : nullptr;
}

// The two bodies and the world for a creator, or the report of what is missing.
struct JointParties {
    CPhysicsWorld* world = nullptr;
    b2Body* a = nullptr;
    b2Body* b = nullptr;
};

bool Resolve(ScriptValue* args, CInstance* self, CInstance* other, const char* noBody, JointParties* parties) {
    char text[128];
    CInstance* first = ResolveInstance(VLGetInt32(args, 0), self, other);
    if (!first) {
        std::snprintf(text, sizeof text, "Unable to find instance: %d", VLGetInt32(args, 0));
        Report(text);
        return false;
    }
    CInstance* second = ResolveInstance(VLGetInt32(args, 1), self, other);
    if (!second) {
        std::snprintf(text, sizeof text, "Unable to find instance: %d", VLGetInt32(args, 1));
        Report(text);
        return false;
    }
    CPhysicsObject* objectA = PhysicsObject_Of(first);
    CPhysicsObject* objectB = PhysicsObject_Of(second);
    if (!objectA || !objectB) {
        Report(Physics_CurrentWorld() ? noBody : kNoWorld);
        return false;
    }
    parties->a = objectA->body;
    parties->b = objectB->body;
    return true;
}

bool WorldOf(JointParties* parties) {
    parties->world = Physics_CurrentWorld();
    if (!parties->world) Report(kNoWorld);
    return parties->world != nullptr;
}

b2Vec2 Point(ScriptValue* args, int i) { return b2Vec2(VLGetFloat(args, i), VLGetFloat(args, i + 1)); }
float Radians(ScriptValue* args, int i) { return VLGetFloat(args, i) * kPhysicsPi / 180.0f; }

void F_DistanceCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other,
                 "physics_joint_distance_create: An instance does not have an associated physics representation", &p) ||
        !WorldOf(&p)) {
        return;
    }
    Result_SetReal(result,
                   PhysicsJoint_CreateDistance(p.world, p.a, p.b, Point(args, 2), Point(args, 4), VLGetBool(args, 6)));
}

void F_RopeCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other,
                 "physics_rope_distance_create: An instance does not have an associated physics representation", &p) ||
        !WorldOf(&p)) {
        return;
    }
    Result_SetReal(result, PhysicsJoint_CreateRope(p.world, p.a, p.b, Point(args, 2), Point(args, 4),
                                                   VLGetFloat(args, 6), VLGetBool(args, 7)));
}

void F_RevoluteCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other,
                 "physics_joint_revolute_create: An instance does not have an associated physics representation", &p) ||
        !WorldOf(&p)) {
        return;
    }
    const PhysicsRevoluteSettings settings = {Radians(args, 4),    Radians(args, 5),    VLGetBool(args, 6),
                                              VLGetFloat(args, 7), VLGetFloat(args, 8), VLGetBool(args, 9),
                                              VLGetBool(args, 10)};
    Result_SetReal(result, PhysicsJoint_CreateRevolute(p.world, p.a, p.b, Point(args, 2), settings));
}

void F_PrismaticCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other,
                 "physics_joint_prismatic_create: An instance does not have an associated physics representation",
                 &p) ||
        !WorldOf(&p)) {
        return;
    }
    const PhysicsPrismaticSettings settings = {VLGetFloat(args, 4),  VLGetFloat(args, 5), VLGetFloat(args, 6),
                                               VLGetFloat(args, 7),  VLGetBool(args, 8),  VLGetFloat(args, 9),
                                               VLGetFloat(args, 10), VLGetBool(args, 11), VLGetBool(args, 12)};
    Result_SetReal(result, PhysicsJoint_CreatePrismatic(p.world, p.a, p.b, Point(args, 2), settings));
}

void F_PulleyCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other,
                 "physics_joint_pulley_create: An instance does not have an associated physics representation", &p) ||
        !WorldOf(&p)) {
        return;
    }
    Result_SetReal(result, PhysicsJoint_CreatePulley(p.world, p.a, p.b, Point(args, 2), Point(args, 4), Point(args, 6),
                                                     Point(args, 8), VLGetFloat(args, 10), VLGetBool(args, 11)));
}

void F_WheelCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other, "The instance does not have an associated physics representation", &p) ||
        !WorldOf(&p)) {
        return;
    }
    const PhysicsWheelSettings settings = {VLGetFloat(args, 4),  VLGetFloat(args, 5), VLGetBool(args, 6),
                                           VLGetFloat(args, 7),  VLGetFloat(args, 8), VLGetFloat(args, 9),
                                           VLGetFloat(args, 10), VLGetBool(args, 11)};
    Result_SetReal(result, PhysicsJoint_CreateWheel(p.world, p.a, p.b, Point(args, 2), settings));
}

void F_GearCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other,
                 "physics_joint_gear_create: An instance does not have an associated physics representation", &p)) {
        return;
    }
    CPhysicsJoint* first = PhysicsJoint_Find(VLGetInt32(args, 2));
    CPhysicsJoint* second = PhysicsJoint_Find(VLGetInt32(args, 3));
    if (!first || !second) {
        Report(kNoJoint);
        return;
    }
    if (!WorldOf(&p)) return;
    Result_SetReal(result, PhysicsJoint_CreateGear(p.world, p.a, p.b, first, second, VLGetFloat(args, 4)));
}

void F_WeldCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other, "The instance does not have an associated physics representation", &p) ||
        !WorldOf(&p)) {
        return;
    }
    Result_SetReal(result, PhysicsJoint_CreateWeld(p.world, p.a, p.b, Point(args, 2), VLGetFloat(args, 4),
                                                   VLGetFloat(args, 5), VLGetFloat(args, 6), VLGetBool(args, 7)));
}

void F_FrictionCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other, "The instance does not have an associated physics representation", &p) ||
        !WorldOf(&p)) {
        return;
    }
    Result_SetReal(result, PhysicsJoint_CreateFriction(p.world, p.a, p.b, Point(args, 2), VLGetFloat(args, 4),
                                                       VLGetFloat(args, 5), VLGetBool(args, 6)));
}

CPhysicsJoint* JointOrReport(ScriptValue* args) {
    CPhysicsJoint* joint = PhysicsJoint_Find(VLGetInt32(args, 0));
    if (!joint) Report(kNoJoint);
    return joint;
}

void F_EnableMotor(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CPhysicsJoint* joint = JointOrReport(args)) joint->EnableMotor(VLGetBool(args, 1));
}

void F_GetValue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CPhysicsJoint* joint = JointOrReport(args)) Result_SetReal(result, joint->GetValue(VLGetInt32(args, 1)));
}

void F_SetValue(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CPhysicsJoint* joint = JointOrReport(args)) joint->SetValue(VLGetInt32(args, 1), VLGetFloat(args, 2));
}

// The record carries its own world: a joint of another room's world is deleted there, and one
// whose world is gone no longer has a record.
void F_Delete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!Physics_CurrentWorld()) {
        Report(kNoWorld);
        return;
    }
    PhysicsJoint_Delete(VLGetInt32(args, 0));
}

const BuiltinRow kRows[] = {
    {"physics_joint_distance_create", F_DistanceCreate, 7},
    {"physics_joint_rope_create", F_RopeCreate, 8},
    {"physics_joint_revolute_create", F_RevoluteCreate, 11},
    {"physics_joint_prismatic_create", F_PrismaticCreate, 13},
    {"physics_joint_pulley_create", F_PulleyCreate, 12},
    {"physics_joint_wheel_create", F_WheelCreate, 12},
    {"physics_joint_gear_create", F_GearCreate, 5},
    {"physics_joint_weld_create", F_WeldCreate, 8},
    {"physics_joint_friction_create", F_FrictionCreate, 7},
    {"physics_joint_enable_motor", F_EnableMotor, 2},
    {"physics_joint_get_value", F_GetValue, 2},
    {"physics_joint_set_value", F_SetValue, 3},
    {"physics_joint_delete", F_Delete, 1},
};

}  // namespace

const BuiltinTable PhysicsJoint_Builtins = kRows;

// The joint built-ins: the creators take two instances first (-1 self, -2 other, an object index
// for its first instance, an id from 100000 up), then the joint's own arguments in pixels and
// degrees. Failures are non-fatal script errors; the creators' result stays -1.

#include <cstdio>
#include <initializer_list>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/PhysicsInputs.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Physics/Function_PhysicsInputs.h"

namespace {

constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoJoint = "A joint does not exist";
// Splits the number range for ResolveInstance: 99999 is still looked up as an object index, 100000
// is the first value looked up as an instance id.
constexpr int32_t kFirstInstanceId = 100000;
// The value kinds of physics_joint_set_value that a friction joint takes as its maxima.
constexpr int32_t kJointValueMaxTorque = 23;
constexpr int32_t kJointValueMaxForce = 24;

void Report(const char* text) { Error_Report(text, false); }

// The order of the tests matters, because -1 and -2 are also below kFirstInstanceId and would
// otherwise be looked up as objects. An object index stands for the instance at the head of that
// object's list. An unknown object or one without instances gives null, which Resolve turns into
// an error line.
CInstance* ResolveInstance(int32_t value, CInstance* self, CInstance* other) {
    if (value == -1) return self;
    if (value == -2) return other;
    if (value >= kFirstInstanceId) return Instance_FindById(value);
    const CObject* object = Object_Data(value);
    return object && object->instances ? object->instances->instance : nullptr;
}

// The two bodies and the world for a creator, or the report of what is missing.
struct JointParties {
    // Filled in two steps: Resolve sets a and b, WorldOf sets world. A creator may read world only
    // after both have returned true.
    CPhysicsWorld* world = nullptr;
    b2Body* a = nullptr;
    b2Body* b = nullptr;
};

// Checks the first instance, then the second, then both bodies, and stops at the first failure, so
// a call prints one line at most. noBody is the complete text to print, with the built-in's name
// already in it where the caller wants one. parties is written only on success.
bool Resolve(ScriptValue* args, CInstance* self, CInstance* other, const char* noBody, JointParties* parties) {
    // The fixed text is 25 characters and the longest int32 is 11, so the line with its terminator
    // takes at most 37 of the 128 bytes.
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
    // An instance without a physics object has two possible causes. When the room has no world at
    // all, that is the more useful thing to say, so kNoWorld replaces the caller's text.
    if (!objectA || !objectB) {
        Report(Physics_CurrentWorld() ? noBody : kNoWorld);
        return false;
    }
    parties->a = objectA->body;
    parties->b = objectB->body;
    return true;
}

// Kept apart from Resolve so that F_GearCreate can look up its joints between the two. The other
// creators chain it with ||, so it runs only once both bodies are known, and a bad instance is
// reported before a missing world.
bool WorldOf(JointParties* parties) {
    parties->world = Physics_CurrentWorld();
    if (!parties->world) Report(kNoWorld);
    return parties->world != nullptr;
}

// Stays in pixels: the creators in PhysicsJoint receive the unscaled point. AnchorsOk multiplies
// by the scale for its test only and changes no argument.
b2Vec2 Point(ScriptValue* args, int i) { return b2Vec2(VLGetFloat(args, i), VLGetFloat(args, i + 1)); }
// The anchor points (each an x then a y argument) in metres within the world's range; otherwise
// the built-in's line.
bool AnchorsOk(const char* builtin, ScriptValue* args, std::initializer_list<int> points, float scale) {
    // Each entry is the index of an x, with its y right after it, so {2, 4} tests arguments 2, 3,
    // 4 and 5. The loop ends at the first point out of range, which gives one report however many
    // anchors are bad.
    for (int i : points) {
        if (Physics_LengthOk(VLGetFloat(args, i) * scale) && Physics_LengthOk(VLGetFloat(args, i + 1) * scale))
            continue;
        Physics_Refuse(builtin, "an anchor is past the physics world's range");
        return false;
    }
    return true;
}

// The sign is kept: 90 becomes about 1.571 and -90 about -1.571.
float Radians(ScriptValue* args, int i) { return VLGetFloat(args, i) * kPhysicsPi / 180.0f; }

// The other creators follow this pattern. Arguments 0 and 1 are the instances, the anchors start
// at 2, and what follows the anchors belongs to the joint type.
void F_DistanceCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    // Set before any check, so each early return below leaves -1 as the script's answer.
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other,
                 "physics_joint_distance_create: An instance does not have an associated physics representation", &p) ||
        !WorldOf(&p)) {
        return;
    }
    // Has to come after WorldOf, since the scale is read through p.world.
    if (!AnchorsOk("physics_joint_distance_create", args, {2, 4}, p.world->Scale())) return;
    Result_SetReal(result,
                   PhysicsJoint_CreateDistance(p.world, p.a, p.b, Point(args, 2), Point(args, 4), VLGetBool(args, 6)));
}

// Laid out like the distance joint up to argument 5; argument 6 is a number passed on without
// scaling here, and the flag moves to 7.
void F_RopeCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other,
                 "physics_rope_distance_create: An instance does not have an associated physics representation", &p) ||
        !WorldOf(&p)) {
        return;
    }
    if (!AnchorsOk("physics_joint_rope_create", args, {2, 4}, p.world->Scale())) return;
    Result_SetReal(result, PhysicsJoint_CreateRope(p.world, p.a, p.b, Point(args, 2), Point(args, 4),
                                                   VLGetFloat(args, 6), VLGetBool(args, 7)));
}

// One shared anchor at arguments 2 and 3, so the settings begin at 4.
void F_RevoluteCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other,
                 "physics_joint_revolute_create: An instance does not have an associated physics representation", &p) ||
        !WorldOf(&p)) {
        return;
    }
    if (!AnchorsOk("physics_joint_revolute_create", args, {2}, p.world->Scale())) return;
    // Filled by position, so the order here must follow the field order of
    // PhysicsRevoluteSettings. Only arguments 4 and 5 are angles turned into radians; 7 and 8 go
    // on as the script gave them.
    const PhysicsRevoluteSettings settings = {Radians(args, 4),    Radians(args, 5),    VLGetBool(args, 6),
                                              VLGetFloat(args, 7), VLGetFloat(args, 8), VLGetBool(args, 9),
                                              VLGetBool(args, 10)};
    Result_SetReal(result, PhysicsJoint_CreateRevolute(p.world, p.a, p.b, Point(args, 2), settings));
}

// Takes the most arguments of the creators: 0 and 1 for the instances, 2 and 3 for the anchor, and
// 4 to 12 for the nine settings.
void F_PrismaticCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other,
                 "physics_joint_prismatic_create: An instance does not have an associated physics representation",
                 &p) ||
        !WorldOf(&p)) {
        return;
    }
    if (!AnchorsOk("physics_joint_prismatic_create", args, {2}, p.world->Scale())) return;
    // Also filled by position. None of these values is converted here; a change of unit for any of
    // them belongs either here or in PhysicsJoint_CreatePrismatic, never in both.
    const PhysicsPrismaticSettings settings = {VLGetFloat(args, 4),  VLGetFloat(args, 5), VLGetFloat(args, 6),
                                               VLGetFloat(args, 7),  VLGetBool(args, 8),  VLGetFloat(args, 9),
                                               VLGetFloat(args, 10), VLGetBool(args, 11), VLGetBool(args, 12)};
    Result_SetReal(result, PhysicsJoint_CreatePrismatic(p.world, p.a, p.b, Point(args, 2), settings));
}

// Four points instead of one or two: the indices 2, 4, 6 and 8 cover arguments 2 to 9, which
// leaves 10 for the number and 11 for the flag.
void F_PulleyCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other,
                 "physics_joint_pulley_create: An instance does not have an associated physics representation", &p) ||
        !WorldOf(&p)) {
        return;
    }
    if (!AnchorsOk("physics_joint_pulley_create", args, {2, 4, 6, 8}, p.world->Scale())) return;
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
    if (!AnchorsOk("physics_joint_wheel_create", args, {2}, p.world->Scale())) return;
    // Eight values by position from argument 4 on, unconverted; the flags sit at 6 and 11.
    const PhysicsWheelSettings settings = {VLGetFloat(args, 4),  VLGetFloat(args, 5), VLGetBool(args, 6),
                                           VLGetFloat(args, 7),  VLGetFloat(args, 8), VLGetFloat(args, 9),
                                           VLGetFloat(args, 10), VLGetBool(args, 11)};
    Result_SetReal(result, PhysicsJoint_CreateWheel(p.world, p.a, p.b, Point(args, 2), settings));
}

// A gear ties two existing joints together and has no anchor, so there is no range test and
// arguments 2 and 3 are joint numbers. The instances are still needed, because their bodies are
// passed to the creator.
void F_GearCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other,
                 "physics_joint_gear_create: An instance does not have an associated physics representation", &p)) {
        return;
    }
    CPhysicsJoint* first = PhysicsJoint_Find(VLGetInt32(args, 2));
    CPhysicsJoint* second = PhysicsJoint_Find(VLGetInt32(args, 3));
    // Comes before the world check, so a call with a bad joint number reports the joint even when
    // the world is missing too.
    if (!first || !second) {
        Report(kNoJoint);
        return;
    }
    if (!WorldOf(&p)) return;
    Result_SetReal(result, PhysicsJoint_CreateGear(p.world, p.a, p.b, first, second, VLGetFloat(args, 4)));
}

// One anchor, then three numbers at 4, 5 and 6 that go on as given, without Radians, and the flag
// at 7.
void F_WeldCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other, "The instance does not have an associated physics representation", &p) ||
        !WorldOf(&p)) {
        return;
    }
    if (!AnchorsOk("physics_joint_weld_create", args, {2}, p.world->Scale())) return;
    Result_SetReal(result, PhysicsJoint_CreateWeld(p.world, p.a, p.b, Point(args, 2), VLGetFloat(args, 4),
                                                   VLGetFloat(args, 5), VLGetFloat(args, 6), VLGetBool(args, 7)));
}

// One anchor, then two numbers at 4 and 5 and the flag at 6.
void F_FrictionCreate(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    JointParties p;
    if (!Resolve(args, self, other, "The instance does not have an associated physics representation", &p) ||
        !WorldOf(&p)) {
        return;
    }
    if (!AnchorsOk("physics_joint_friction_create", args, {2}, p.world->Scale())) return;
    Result_SetReal(result, PhysicsJoint_CreateFriction(p.world, p.a, p.b, Point(args, 2), VLGetFloat(args, 4),
                                                       VLGetFloat(args, 5), VLGetBool(args, 6)));
}

// Looks up the joint numbered by argument 0. A null return has already been reported, so callers
// just skip their work.
CPhysicsJoint* JointOrReport(ScriptValue* args) {
    CPhysicsJoint* joint = PhysicsJoint_Find(VLGetInt32(args, 0));
    if (!joint) Report(kNoJoint);
    return joint;
}

// The joint's type is not looked at here; the request goes to the joint object, whatever it is.
void F_EnableMotor(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CPhysicsJoint* joint = JointOrReport(args)) joint->EnableMotor(VLGetBool(args, 1));
}

// Unlike the creators, this sets no -1 first: when the joint is missing, the result keeps what it
// held on entry.
void F_GetValue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CPhysicsJoint* joint = JointOrReport(args)) Result_SetReal(result, joint->GetValue(VLGetInt32(args, 1)));
}

void F_SetValue(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsJoint* joint = JointOrReport(args);
    if (!joint) return;
    // The library ends the process on a negative maximum torque or force of a friction joint.
    const int32_t kind = VLGetInt32(args, 1);
    const float value = VLGetFloat(args, 2);
    // The test goes by the value kind alone, not by the joint's type, so it covers any joint given
    // kind 23 or 24. A value of 0 passes and -1 is refused, while the other kinds may be negative.
    if ((kind == kJointValueMaxTorque || kind == kJointValueMaxForce) && value < 0) {
        Physics_Refuse("physics_joint_set_value", "the maximum torque or force must not be negative");
        return;
    }
    joint->SetValue(kind, value);
}

// The record carries its own world: a joint of another room's world is deleted there, and one
// whose world is gone no longer has a record.
void F_Delete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!Physics_CurrentWorld()) {
        Report(kNoWorld);
        return;
    }
    // JointOrReport is not used, so this function itself prints nothing for an unknown joint
    // number.
    PhysicsJoint_Delete(VLGetInt32(args, 0));
}

// Each row holds the script name, the wrapped routine and the argument count. The routines ignore
// argc, so the count must be one more than the highest index they read: F_PrismaticCreate reads
// argument 12 and declares 13. Each body gives its own Physics_FiniteOnly instance, and that
// pointer is how NameOf finds the script name.
const BuiltinRow kRows[] = {
    {"physics_joint_distance_create", Physics_FiniteOnly<F_DistanceCreate>, 7},
    {"physics_joint_rope_create", Physics_FiniteOnly<F_RopeCreate>, 8},
    {"physics_joint_revolute_create", Physics_FiniteOnly<F_RevoluteCreate>, 11},
    {"physics_joint_prismatic_create", Physics_FiniteOnly<F_PrismaticCreate>, 13},
    {"physics_joint_pulley_create", Physics_FiniteOnly<F_PulleyCreate>, 12},
    {"physics_joint_wheel_create", Physics_FiniteOnly<F_WheelCreate>, 12},
    {"physics_joint_gear_create", Physics_FiniteOnly<F_GearCreate>, 5},
    {"physics_joint_weld_create", Physics_FiniteOnly<F_WeldCreate>, 8},
    {"physics_joint_friction_create", Physics_FiniteOnly<F_FrictionCreate>, 7},
    {"physics_joint_enable_motor", Physics_FiniteOnly<F_EnableMotor>, 2},
    {"physics_joint_get_value", Physics_FiniteOnly<F_GetValue>, 2},
    {"physics_joint_set_value", Physics_FiniteOnly<F_SetValue>, 3},
    {"physics_joint_delete", Physics_FiniteOnly<F_Delete>, 1},
};

}  // namespace

// A namespace-scope const is private to its source file by default. The extern declaration in
// Function_Physics.h makes this one visible to NameOf and other users, while kRows itself stays
// private.
const BuiltinTable PhysicsJoint_Builtins = kRows;

// The phy_ variables: the getters need the instance's physics object (and, for the positions,
// velocities, speeds, centre of mass and contacts, the room's physics world); the setters refuse a
// room without a world or an instance without a body with a fatal script error.

#include "Files/Variable/Variable_PhysicsGroup.h"

#include <cstring>

#include "Files/Base/CurrentRoom.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Variable/Variable_Accessors.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Groups.h"

// As a static object it starts with both pointers null. Until they are filled in, reads return
// before calling get and writes end in the error for objects without physics.
PhysicsVariableHost g_PhysicsVariableHost;

namespace {

using PV = PhysicsVariable;

template <PV Variable>
bool GV_Physics(VLObjectBase* self, int32_t element, ScriptValue* out) {
    CInstance* instance = Variable_AsInstance(self);
    // The four contact variables leave out as the caller passed it, so a contact point that gives
    // no answer stays unset and can be told apart from undefined.
    bool contact = Variable == PV::CollisionX || Variable == PV::CollisionY || Variable == PV::ColNormalX ||
                   Variable == PV::ColNormalY;
    // Undefined unless the body (and the world, where needed) answers.
    if (!contact) {
        out->kind = VALUE_UNDEFINED;
        out->flags = 0;
        out->v64 = 0;
    }
    if (!instance || !instance->physicsObject || !g_PhysicsVariableHost.get) return true;
    // This comes after the body test, so a contact variable on an instance without a body leaves
    // out untouched, while one with a body in a room without a world gives undefined.
    if (PhysicsVariable_NeedsWorld(Variable, false) && !Run_HasRoomPhysics()) {
        out->kind = VALUE_UNDEFINED;
        return true;
    }
    double value = 0;
    // When get returns false, out keeps what was prepared above.
    if (g_PhysicsVariableHost.get(instance, Variable, element, &value)) VariableOut_Real(out, value);
    return true;
}

template <PV Variable>
bool SV_Physics(VLObjectBase* self, int32_t, const ScriptValue* value) {
    CInstance* instance = Variable_AsInstance(self);
    // The world is tested first, so writing phy_position_x in a room without one reports the room
    // even if the instance has no body either. phy_rotation needs no world and goes straight to
    // the body test.
    if (PhysicsVariable_NeedsWorld(Variable, true) && !Run_HasRoomPhysics()) {
        Error_Fatal("Can not set any physics properties as physics has not been in this room.");
        return false;
    }
    if (!instance || !instance->physicsObject || !g_PhysicsVariableHost.set) {
        Error_Fatal(
            "Can not set the physics property for object \"%s\", as physics have not been enabled for this "
            "object.",
            instance ? Object_Name(instance->objectIndex) : "<undefined>");
        // Error_Fatal can come back to its caller, so this return is what keeps set from being
        // called without a body.
        return false;
    }
    g_PhysicsVariableHost.set(instance, Variable, Variable_RealOf(value));
    return true;
}

// The second argument is an enumerator name, pasted into the template arguments, so every row gets
// its own pair of functions.
#define READ_WRITE(name, v) \
    { name, GV_Physics<PV::v>, SV_Physics<PV::v> }
#define READ_ONLY(name, v) \
    { name, GV_Physics<PV::v>, nullptr }

// Each of the 28 enumerators has one row, 13 writable and 15 read-only. A new variable needs an
// enumerator, a row and a decision in PhysicsVariable_NeedsWorld.
const BuiltinVariableRow kAccessors[] = {
    READ_WRITE("phy_rotation", Rotation),
    READ_WRITE("phy_position_x", PositionX),
    READ_WRITE("phy_position_y", PositionY),
    READ_WRITE("phy_angular_velocity", AngularVelocity),
    READ_WRITE("phy_linear_velocity_x", LinearVelocityX),
    READ_WRITE("phy_linear_velocity_y", LinearVelocityY),
    READ_WRITE("phy_speed_x", SpeedX),
    READ_WRITE("phy_speed_y", SpeedY),
    READ_WRITE("phy_angular_damping", AngularDamping),
    READ_WRITE("phy_linear_damping", LinearDamping),
    READ_WRITE("phy_bullet", Bullet),
    READ_WRITE("phy_fixed_rotation", FixedRotation),
    READ_WRITE("phy_active", Active),
    READ_ONLY("phy_mass", Mass),
    READ_ONLY("phy_inertia", Inertia),
    READ_ONLY("phy_com_x", ComX),
    READ_ONLY("phy_com_y", ComY),
    READ_ONLY("phy_speed", Speed),
    READ_ONLY("phy_dynamic", Dynamic),
    READ_ONLY("phy_kinematic", Kinematic),
    READ_ONLY("phy_sleeping", Sleeping),
    READ_ONLY("phy_position_xprevious", PositionXPrevious),
    READ_ONLY("phy_position_yprevious", PositionYPrevious),
    READ_ONLY("phy_collision_points", CollisionPoints),
    READ_ONLY("phy_collision_x", CollisionX),
    READ_ONLY("phy_collision_y", CollisionY),
    READ_ONLY("phy_col_normal_x", ColNormalX),
    READ_ONLY("phy_col_normal_y", ColNormalY),
};

#undef READ_WRITE
#undef READ_ONLY

}  // namespace

// The first group needs the world both ways and the second only for reading, so ComX gives true
// for a read and false for a write. An enumerator not listed falls to the default and is treated
// as needing only the body.
bool PhysicsVariable_NeedsWorld(PhysicsVariable v, bool forWrite) {
    switch (v) {
        case PV::PositionX:
        case PV::PositionY:
        case PV::LinearVelocityX:
        case PV::LinearVelocityY:
        case PV::SpeedX:
        case PV::SpeedY: return true;
        case PV::ComX:
        case PV::ComY:
        case PV::Speed:
        case PV::PositionXPrevious:
        case PV::PositionYPrevious:
        case PV::CollisionPoints:
        case PV::CollisionX:
        case PV::CollisionY:
        case PV::ColNormalX:
        case PV::ColNormalY: return !forWrite;
        default: return false;
    }
}

// A const object at namespace scope is private to its source file by default; extern gives it the
// external linkage that the module record relies on.
extern const BuiltinVariableTable Variable_PhysicsVariables = kAccessors;

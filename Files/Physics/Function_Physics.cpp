// The world, fixture and body built-ins. Failures are non-fatal script errors that change nothing;
// built-ins that set no result leave the caller's preset (undefined).

#include "Files/Physics/Function_Physics.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Object/Instance.h"
#include "Files/Object/InstanceIterator.h"
#include "Files/Physics/PhysicsDebugRender.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsInputs.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Physics/Function_PhysicsInputs.h"

namespace {

// The first four are full messages for Report. The two length and density texts are only reasons,
// which Physics_Refuse receives together with the name of the built-in.
constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoFixture = "The physics fixture does not exist";
constexpr const char* kNoBody = "The instance does not have an associated physics representation";
constexpr const char* kLengthOutOfRange = "a length is past the physics world's range";
constexpr const char* kDensityOutOfRange = "the density is out of range";

void Report(const char* text) { Error_Report(text, false); }

// The current room's world, or a report naming what is missing.
CPhysicsWorld* WorldOrReport(bool roomFirst) {
    // With roomFirst a missing room gets its own message. Without it the room is not looked at
    // separately, and the only possible report is the one about the missing world.
    if (roomFirst && !Physics_HasCurrentRoom()) {
        Report(kNoRoom);
        return nullptr;
    }
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) Report(kNoWorld);
    return world;
}

// Fixture built-ins that come through here take the fixture's id as argument 0. A null return has
// already been reported, so callers just leave.
CPhysicsFixture* FixtureOrReport(ScriptValue* args) {
    CPhysicsFixture* fixture = PhysicsFixture_Find(VLGetInt32(args, 0));
    if (!fixture) Report(kNoFixture);
    return fixture;
}

// The calling instance's physics object and the current world, checked in that order.
bool BodyAndWorld(CInstance* self, CPhysicsObject** object, CPhysicsWorld** world) {
    *object = PhysicsObject_Of(self);
    // Without a body the world is not looked up and *world keeps the caller's value, so both
    // pointers may be used only after a true return. Either failure has been reported by then.
    if (!*object) {
        Report(kNoBody);
        return false;
    }
    *world = WorldOrReport(false);
    return *world != nullptr;
}

// Calls visit for each live instance that the target stands for. The visitor returns true to go on
// to the next instance and false to end the walk early, as the overlap test does at its first hit.
template <typename Visit>
void ForEachLiveTarget(int32_t target, CInstance* self, CInstance* other, Visit visit) {
    InstanceIterator iterator;
    iterator.Init(target, self, other);
    for (CInstance* at = iterator.Current(); at; iterator.Next(), at = iterator.Current()) {
        // The continue still runs the loop's own step, so the iterator moves on past instances
        // that are not live.
        if (!at->IsLive()) continue;
        if (!visit(at)) return;
    }
}

// ---- world ----

void F_WorldCreate(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CRoom* room = Room_Current();
    if (!room) {
        Report(kNoRoom);
        return;
    }
    const float scale = VLGetFloat(args, 0);
    // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
    if (!(scale >= kPhysicsMinScale && scale <= kPhysicsMaxScale)) {
        Physics_Refuse("physics_world_create", "the scale is out of range");
        return;
    }
    // A room that already has a world keeps that same object; a second call only gives it the new
    // scale and the current frame rate.
    if (CPhysicsWorld* world = PhysicsWorld_FromHandle(room->physicsWorld)) {
        world->SetScale(scale);
        world->SetUpdateSpeed(Physics_FrameRate());
        return;
    }
    // The room's field takes over the new world, and a later call finds it there again.
    room->physicsWorld = new CPhysicsWorld(scale, Physics_FrameRate());
}

void F_WorldGravity(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = WorldOrReport(true);
    if (!world) return;
    const float gx = VLGetFloat(args, 0), gy = VLGetFloat(args, 1);
    // Both components are checked before anything is set, so a refused call leaves the old gravity
    // whole.
    if (!Physics_WithinOk(gx, kPhysicsMaxGravity) || !Physics_WithinOk(gy, kPhysicsMaxGravity)) {
        Physics_Refuse("physics_world_gravity", "the gravity is out of range");
        return;
    }
    world->SetGravity(gx, gy);
}

void F_WorldUpdateSpeed(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The world's settings ask for the room first, so a script that runs too early is told about
    // the room and not about the world.
    if (CPhysicsWorld* world = WorldOrReport(true)) world->SetUpdateSpeed(VLGetInt32(args, 0));
}

void F_WorldUpdateIterations(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CPhysicsWorld* world = WorldOrReport(true)) world->SetIterations(VLGetInt32(args, 0));
}

void F_PauseEnable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) {
        // This message names its built-in, which the shared text does not, so the lookup is done
        // here without WorldOrReport.
        Report("physics_pause_enable() The current room does not have a physics world representation");
        return;
    }
    world->SetPaused(VLGetBool(args, 0));
}

void F_WorldDrawDebug(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CPhysicsWorld* world = WorldOrReport(false)) PhysicsDebug_DrawWorld(*world, VLGetUint32(args, 0));
}

void F_DrawDebug(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue*) {
    // Draws the calling instance only, whereas physics_world_draw_debug hands over the whole
    // world.
    if (CPhysicsWorld* world = WorldOrReport(false)) PhysicsDebug_DrawInstance(*world, self);
}

// ---- fixtures ----

void F_FixtureCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Scripts get the id and not the fixture itself; the other fixture built-ins turn it back with
    // PhysicsFixture_Find.
    Result_SetReal(result, PhysicsFixture_Create()->id);
}

void F_FixtureDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PhysicsFixture_Delete(VLGetInt32(args, 0));
}

// Runs a setter on the fixture named by argument 0, or reports that there is none. It asks for no
// world, so these properties can be set before the room has one.
template <typename Apply>
void WithFixture(ScriptValue* args, Apply apply) {
    if (CPhysicsFixture* fixture = FixtureOrReport(args)) apply(*fixture);
}

// Shape setters that take pixels: the fixture first, then the world for its scale.
template <typename Apply>
void WithScaledFixture(ScriptValue* args, Apply apply) {
    // Only one problem is reported per call. The scale turns pixels into metres: at 0.1, a length
    // of 50 pixels is handed on as 5.
    CPhysicsFixture* fixture = FixtureOrReport(args);
    if (!fixture) return;
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) {
        Report(kNoWorld);
        return;
    }
    apply(*fixture, world->Scale());
}

void F_FixtureSetKinematic(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Takes no on or off argument: the call can only switch the flag on.
    WithFixture(args, [](CPhysicsFixture& f) { f.kinematic = true; });
}
void F_FixtureSetAwake(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithFixture(args, [&](CPhysicsFixture& f) { f.awake = VLGetBool(args, 1); });
}
void F_FixtureSetDensity(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithFixture(args, [&](CPhysicsFixture& f) {
        const float density = VLGetFloat(args, 1);
        // A refused density leaves the fixture with the one it had.
        if (!Physics_WithinOk(density, kPhysicsMaxDensity)) {
            Physics_Refuse("physics_fixture_set_density", kDensityOutOfRange);
            return;
        }
        f.density = density;
    });
}
void F_FixtureSetRestitution(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithFixture(args, [&](CPhysicsFixture& f) { f.restitution = VLGetFloat(args, 1); });
}
void F_FixtureSetFriction(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Negative friction is stored as 0, so -0.5 has the same effect as 0.
    WithFixture(args, [&](CPhysicsFixture& f) { f.friction = std::max(VLGetFloat(args, 1), 0.0f); });
}
void F_FixtureSetCollisionGroup(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The group is kept in 16 bits, so only the low half of the number counts: 65537 is stored as
    // 1.
    WithFixture(args, [&](CPhysicsFixture& f) { f.group = static_cast<int16_t>(VLGetInt32(args, 1)); });
}
void F_FixtureSetSensor(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithFixture(args, [&](CPhysicsFixture& f) { f.sensor = VLGetBool(args, 1); });
}
void F_FixtureSetLinearDamping(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithFixture(args, [&](CPhysicsFixture& f) { f.linearDamping = VLGetFloat(args, 1); });
}
void F_FixtureSetAngularDamping(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithFixture(args, [&](CPhysicsFixture& f) { f.angularDamping = VLGetFloat(args, 1); });
}
// Arguments first..first+count-1 in metres, all within the world's range; otherwise the line.
bool LengthsOk(const char* builtin, ScriptValue* args, int first, int count, float scale) {
    // The limit applies to metres, so each argument is scaled before it is tested. The first one
    // out of range is reported and ends the check, so a call gives at most one message.
    for (int i = first; i < first + count; ++i) {
        if (Physics_LengthOk(VLGetFloat(args, i) * scale)) continue;
        Physics_Refuse(builtin, kLengthOutOfRange);
        return false;
    }
    return true;
}

void F_FixtureSetCircleShape(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithScaledFixture(args, [&](CPhysicsFixture& f, float s) {
        // The radius is the single length here, argument 1; argument 0 is the fixture's id.
        if (LengthsOk("physics_fixture_set_circle_shape", args, 1, 1, s)) f.SetCircleShape(VLGetFloat(args, 1) * s);
    });
}
void F_FixtureSetBoxShape(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithScaledFixture(args, [&](CPhysicsFixture& f, float s) {
        if (LengthsOk("physics_fixture_set_box_shape", args, 1, 2, s))
            f.SetBoxShape(VLGetFloat(args, 1) * s, VLGetFloat(args, 2) * s);
    });
}
void F_FixtureSetEdgeShape(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithScaledFixture(args, [&](CPhysicsFixture& f, float s) {
        // All four coordinates are tested before the shape is touched, so a refused call keeps the
        // fixture's previous shape.
        if (!LengthsOk("physics_fixture_set_edge_shape", args, 1, 4, s)) return;
        f.SetEdgeShape(VLGetFloat(args, 1) * s, VLGetFloat(args, 2) * s, VLGetFloat(args, 3) * s,
                       VLGetFloat(args, 4) * s);
    });
}
void F_FixtureSetPolygonShape(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // No lengths are given here and so no scale is needed. The corners follow one by one through
    // physics_fixture_add_point, which does need a world.
    WithFixture(args, [](CPhysicsFixture& f) { f.SetPolygonShape(); });
}
void F_FixtureSetChainShape(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithFixture(args, [&](CPhysicsFixture& f) { f.SetChainShape(VLGetBool(args, 1)); });
}
void F_FixtureAddPoint(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithScaledFixture(args, [&](CPhysicsFixture& f, float s) {
        // Point coordinates are tested like other lengths before the fixture sees them, so a range
        // failure gets its own message and not the one about the shape.
        if (!LengthsOk("physics_fixture_add_point", args, 1, 2, s)) return;
        // AddPoint answers only yes or no, so the message lists every condition that a point can
        // break.
        if (!f.AddPoint(VLGetFloat(args, 1) * s, VLGetFloat(args, 2) * s)) {
            Report("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
        }
    });
}

void Bind(ScriptValue& result, CInstance* self, CInstance* other, ScriptValue* args, float offsetX, float offsetY) {
    // Set before any check, so each early return leaves -1 as the answer.
    Result_SetReal(result, -1);
    CPhysicsFixture* fixture = PhysicsFixture_Find(VLGetInt32(args, 0));
    if (!fixture) {
        Report(kNoFixture);
        return;
    }
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) {
        Report("Cannot bind a fixture if no physics world exists for the current room");
        return;
    }
    // The offsets are scaled only for this test; CreateBody gets them in pixels as the script gave
    // them. The refusal can name the ext form because the plain bind passes two zeros.
    if (!Physics_LengthOk(offsetX * world->Scale()) || !Physics_LengthOk(offsetY * world->Scale())) {
        Physics_Refuse("physics_fixture_bind_ext", kLengthOutOfRange);
        return;
    }
    // Stays -1 when the target has no live instance.
    int32_t id = -1;
    // Every live target gets a body of its own from the same fixture. With several of them the
    // script receives only the id from the last one.
    ForEachLiveTarget(VLGetInt32(args, 1), self, other, [&](CInstance* at) {
        id = world->CreateBody(fixture, at, offsetX, offsetY);
        return true;
    });
    Result_SetReal(result, id);
}

void F_FixtureBind(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Bind(result, self, other, args, 0, 0);
}
void F_FixtureBindExt(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    Bind(result, self, other, args, VLGetFloat(args, 2), VLGetFloat(args, 3));
}

// ---- bodies ----

template <void (CPhysicsObject::*Apply)(float, float, float, float)>
void F_ApplyAtPoint(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    // Serves four built-ins: the method to call is a template argument, so each use in the table
    // becomes a separate function with the plain built-in signature.
    CPhysicsObject* object = nullptr;
    CPhysicsWorld* world = nullptr;
    if (!BodyAndWorld(self, &object, &world)) return;
    // Only the point in arguments 0 and 1 is a position in pixels and gets scaled. The force or
    // impulse in arguments 2 and 3 goes through unscaled.
    const float s = world->Scale();
    if (!Physics_LengthOk(VLGetFloat(args, 0) * s) || !Physics_LengthOk(VLGetFloat(args, 1) * s)) {
        // The name for the message is found by comparing the template argument with the known
        // methods. The last branch takes whatever is left, so a fifth method would need a branch
        // of its own.
        Physics_Refuse(Apply == &CPhysicsObject::ApplyForce        ? "physics_apply_force"
                       : Apply == &CPhysicsObject::ApplyImpulse    ? "physics_apply_impulse"
                       : Apply == &CPhysicsObject::ApplyLocalForce ? "physics_apply_local_force"
                                                                   : "physics_apply_local_impulse",
                       kLengthOutOfRange);
        return;
    }
    (object->*Apply)(VLGetFloat(args, 0) * s, VLGetFloat(args, 1) * s, VLGetFloat(args, 2), VLGetFloat(args, 3));
}

void F_ApplyTorque(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    // Nothing here depends on the scale, so the body alone is required and no world is asked for.
    CPhysicsObject* object = PhysicsObject_Of(self);
    if (!object) {
        Report(kNoBody);
        return;
    }
    object->ApplyTorque(VLGetFloat(args, 0));
}

void F_ApplyAngularImpulse(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    CPhysicsObject* object = nullptr;
    CPhysicsWorld* world = nullptr;
    // The world is not used, but it must exist: without one the call is reported and has no
    // effect.
    if (BodyAndWorld(self, &object, &world)) object->ApplyAngularImpulse(VLGetFloat(args, 0));
}

void F_MassProperties(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    CPhysicsObject* object = nullptr;
    CPhysicsWorld* world = nullptr;
    if (!BodyAndWorld(self, &object, &world)) return;
    const float s = world->Scale();
    // Each value is checked as the float the library gets: a finite double can become infinite.
    const float mass = VLGetFloat(args, 0), centreX = VLGetFloat(args, 1) * s, centreY = VLGetFloat(args, 2) * s;
    // Mass and inertia are taken as given; only the centre is a position and is scaled, so 20
    // pixels at scale 0.1 become 2 metres.
    const float inertia = VLGetFloat(args, 3);
    // Picks the first problem in argument order, or null when all four values are acceptable. This
    // gives one message at most, and the body receives either the complete set or nothing.
    const char* refusal = !Physics_MassOk(mass, kPhysicsMaxMass)                     ? "the mass is out of range"
                          : !Physics_LengthOk(centreX) || !Physics_LengthOk(centreY) ? kLengthOutOfRange
                          : !Physics_MassOk(inertia, kPhysicsMaxInertia)             ? "the inertia is out of range"
                                                                                     : nullptr;
    if (refusal) {
        Physics_Refuse("physics_mass_properties", refusal);
        return;
    }
    object->SetMassData(mass, centreX, centreY, inertia);
}

// Reads one material value of the calling instance's body through the getter given as template
// argument. Argument 0 is handed to the getter as it is. Without a body the answer is -1, set
// before the lookup.
template <float (CPhysicsObject::*Get)(int32_t) const>
void F_GetMaterial(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CPhysicsObject* object = PhysicsObject_Of(self);
    if (!object) {
        Report(kNoBody);
        return;
    }
    Result_SetReal(result, (object->*Get)(VLGetInt32(args, 0)));
}

// Writes one material value through the setter given as template argument. The script receives 0
// whether the value was set or refused, so the result does not show success.
template <void (CPhysicsObject::*Set)(int32_t, float), bool NotNegative>
void F_SetMaterial(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    CPhysicsObject* object = PhysicsObject_Of(self);
    if (!object) {
        Report(kNoBody);
        return;
    }
    float value = VLGetFloat(args, 1);
    // NotNegative is true only in the friction row, where -2 becomes 0. A negative restitution is
    // passed on unchanged.
    if (NotNegative && value < 0) value = 0;
    // The setter is compared so that the limit applies to density alone. The test comes before the
    // call, so a refused value never reaches the body.
    if (Set == &CPhysicsObject::SetDensity && !Physics_WithinOk(value, kPhysicsMaxDensity)) {
        Physics_Refuse("physics_set_density", kDensityOutOfRange);
        return;
    }
    (object->*Set)(VLGetInt32(args, 0), value);
}

void F_RemoveFixture(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    // This -1 remains when no live target has a body, which tells that case apart from the 0 of a
    // removal that failed.
    Result_SetReal(result, -1);
    // Only the world's presence matters here; the pointer itself is not needed.
    if (!WorldOrReport(false)) return;
    const int32_t id = VLGetInt32(args, 1);
    ForEachLiveTarget(VLGetInt32(args, 0), self, other, [&](CInstance* at) {
        // Targets without a body are skipped silently and leave the result alone. Otherwise the
        // last body decides: if the first removal succeeds and the second fails, the script gets
        // 0.
        if (CPhysicsObject* object = PhysicsObject_Of(at)) Result_SetReal(result, object->RemoveFixture(id) ? 1 : 0);
        return true;
    });
}

void F_TestOverlap(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    // Failures and a test without a hit both answer 0; only a report tells them apart.
    Result_SetReal(result, 0);
    CPhysicsObject* object = nullptr;
    CPhysicsWorld* world = nullptr;
    if (!BodyAndWorld(self, &object, &world)) return;
    const float s = world->Scale();
    // Scaled once and kept, so the range check and the overlap test see exactly the same values.
    const float x = VLGetFloat(args, 0) * s, y = VLGetFloat(args, 1) * s;
    if (!Physics_LengthOk(x) || !Physics_LengthOk(y)) {
        Physics_Refuse("physics_test_overlap", kLengthOutOfRange);
        return;
    }
    // Scripts give the angle in degrees and the world takes radians: 90 becomes about 1.5708.
    const float angle = VLGetFloat(args, 2) * kPhysicsPi / 180.0f;
    ForEachLiveTarget(VLGetInt32(args, 3), self, other, [&](CInstance* at) {
        // A miss goes on to the next target. The first hit settles the answer as 1 and ends the
        // walk, so later targets are not tested.
        if (!world->TestOverlap(self, at, x, y, angle)) return true;
        Result_SetReal(result, 1);
        return false;
    });
}

// Each row holds the name that scripts call, the handler wrapped in Physics_FiniteOnly and the
// number of arguments. The handlers read arguments by index without looking at a count, so this
// number must cover the highest index used: the edge shape reads argument 4 and is listed with 5.
const BuiltinRow kRows[] = {
    {"physics_world_create", Physics_FiniteOnly<F_WorldCreate>, 1},
    {"physics_world_gravity", Physics_FiniteOnly<F_WorldGravity>, 2},
    {"physics_world_update_speed", Physics_FiniteOnly<F_WorldUpdateSpeed>, 1},
    {"physics_world_update_iterations", Physics_FiniteOnly<F_WorldUpdateIterations>, 1},
    {"physics_world_draw_debug", Physics_FiniteOnly<F_WorldDrawDebug>, 1},
    {"physics_pause_enable", Physics_FiniteOnly<F_PauseEnable>, 1},
    {"physics_fixture_create", Physics_FiniteOnly<F_FixtureCreate>, 0},
    {"physics_fixture_set_kinematic", Physics_FiniteOnly<F_FixtureSetKinematic>, 1},
    {"physics_fixture_set_awake", Physics_FiniteOnly<F_FixtureSetAwake>, 2},
    {"physics_fixture_set_density", Physics_FiniteOnly<F_FixtureSetDensity>, 2},
    {"physics_fixture_set_restitution", Physics_FiniteOnly<F_FixtureSetRestitution>, 2},
    {"physics_fixture_set_friction", Physics_FiniteOnly<F_FixtureSetFriction>, 2},
    {"physics_fixture_set_collision_group", Physics_FiniteOnly<F_FixtureSetCollisionGroup>, 2},
    {"physics_fixture_set_sensor", Physics_FiniteOnly<F_FixtureSetSensor>, 2},
    {"physics_fixture_set_linear_damping", Physics_FiniteOnly<F_FixtureSetLinearDamping>, 2},
    {"physics_fixture_set_angular_damping", Physics_FiniteOnly<F_FixtureSetAngularDamping>, 2},
    {"physics_fixture_set_circle_shape", Physics_FiniteOnly<F_FixtureSetCircleShape>, 2},
    {"physics_fixture_set_box_shape", Physics_FiniteOnly<F_FixtureSetBoxShape>, 3},
    {"physics_fixture_set_edge_shape", Physics_FiniteOnly<F_FixtureSetEdgeShape>, 5},
    {"physics_fixture_set_polygon_shape", Physics_FiniteOnly<F_FixtureSetPolygonShape>, 1},
    {"physics_fixture_set_chain_shape", Physics_FiniteOnly<F_FixtureSetChainShape>, 2},
    {"physics_fixture_add_point", Physics_FiniteOnly<F_FixtureAddPoint>, 3},
    {"physics_fixture_bind", Physics_FiniteOnly<F_FixtureBind>, 2},
    {"physics_fixture_bind_ext", Physics_FiniteOnly<F_FixtureBindExt>, 4},
    {"physics_fixture_delete", Physics_FiniteOnly<F_FixtureDelete>, 1},
    {"physics_apply_force", Physics_FiniteOnly<F_ApplyAtPoint<&CPhysicsObject::ApplyForce>>, 4},
    {"physics_apply_impulse", Physics_FiniteOnly<F_ApplyAtPoint<&CPhysicsObject::ApplyImpulse>>, 4},
    {"physics_apply_angular_impulse", Physics_FiniteOnly<F_ApplyAngularImpulse>, 1},
    {"physics_apply_local_force", Physics_FiniteOnly<F_ApplyAtPoint<&CPhysicsObject::ApplyLocalForce>>, 4},
    {"physics_apply_local_impulse", Physics_FiniteOnly<F_ApplyAtPoint<&CPhysicsObject::ApplyLocalImpulse>>, 4},
    {"physics_apply_torque", Physics_FiniteOnly<F_ApplyTorque>, 1},
    {"physics_mass_properties", Physics_FiniteOnly<F_MassProperties>, 4},
    {"physics_draw_debug", Physics_FiniteOnly<F_DrawDebug>, 0},
    {"physics_test_overlap", Physics_FiniteOnly<F_TestOverlap>, 4},
    {"physics_remove_fixture", Physics_FiniteOnly<F_RemoveFixture>, 2},
    {"physics_get_friction", Physics_FiniteOnly<F_GetMaterial<&CPhysicsObject::GetFriction>>, 1},
    {"physics_get_density", Physics_FiniteOnly<F_GetMaterial<&CPhysicsObject::GetDensity>>, 1},
    {"physics_get_restitution", Physics_FiniteOnly<F_GetMaterial<&CPhysicsObject::GetRestitution>>, 1},
    {"physics_set_friction", Physics_FiniteOnly<F_SetMaterial<&CPhysicsObject::SetFriction, true>>, 2},
    {"physics_set_density", Physics_FiniteOnly<F_SetMaterial<&CPhysicsObject::SetDensity, false>>, 2},
    {"physics_set_restitution", Physics_FiniteOnly<F_SetMaterial<&CPhysicsObject::SetRestitution, false>>, 2},
};

}  // namespace

// The rows sit in the unnamed namespace, so code elsewhere reaches these built-ins through this
// object.
const BuiltinTable Physics_Builtins = kRows;

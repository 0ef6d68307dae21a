// A data file from the data-file tool with a physics room: the runner's own start-up builds the
// room's world and the instances' bodies from the file, and its frames move them and raise the
// collision event when the falling one lands on the static one.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Files/Code/CompiledInterface.h"
#include "Files/Base/DebugStack.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/Instance.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Variable/Variable_Groups.h"
#include "tests/support/InProcessGame.h"

namespace {

// The two blocks are 20 pixels square and share x 100, so the drop falls straight onto the floor.
// Density 0 makes the floor's body static. At 0.1 metres a pixel the gap between them, from y 70
// to 190, is 12 m.
const char* kGame = R"({"chunks": [
    {"tag": "GEN8", "project_name": "PhysicsRoom", "display_name": "Physics", "room_order": [0]},
    {"tag": "OPTN", "bit_names": ["show_cursor"]},
    {"tag": "SCPT", "scripts": []},
    {"tag": "GLOB", "code_indices": []},
    {"tag": "TPAG", "entries": [{"image": {"width": 20, "height": 20}}]},
    {"tag": "TXTR", "pages": []},
    {"tag": "SPRT", "sprites": [{"name": "spr_block", "width": 20, "height": 20,
                                 "frames": [{"page_entry": "TPAG#0"}]}]},
    {"tag": "OBJT", "objects": [
      {"name": "obj_drop", "sprite": 0,
       "physics": {"uses_physics": true, "shape": 1, "density": 0.5,
                   "points": [{"x": -10, "y": -10}, {"x": 10, "y": -10}, {"x": 10, "y": 10}, {"x": -10, "y": 10}]},
       "events": [{"type": 0, "code_index": 0}, {"with": "obj_floor", "code_index": 1}]},
      {"name": "obj_floor", "sprite": 0,
       "physics": {"uses_physics": true, "shape": 1, "density": 0,
                   "points": [{"x": -10, "y": -10}, {"x": 10, "y": -10}, {"x": 10, "y": 10}, {"x": -10, "y": 10}]}}]},
    {"tag": "ROOM", "rooms": [{"name": "rm_physics", "width": 320, "height": 240, "speed": 60,
                               "physics": {"enabled": true, "gravity_x": 0, "gravity_y": 10, "pixels_to_metres": 0.1},
                               "instances": [{"id": 100001, "x": 100, "y": 60, "object": 0},
                                             {"id": 100002, "x": 100, "y": 200, "object": 1}]}]}
]})";

// Compiled events are plain functions with no test object to write to, so they report through
// globals.
int g_landings = 0;
int g_partner = -1;

// Turns the block through the phy_rotation setter, looked up by name in the built-in variable
// rows; the test later reads the angle from the body. Three quarter turns leave a square's outline
// as it was, so the landing height does not change.
void zsl_Object_obj_drop_Create_0(CInstance* self, CInstance*) {
    DebugFrameGuard frame("zsl_Object_obj_drop_Create_0");
    BuiltinSetter setter = nullptr;
    for (const BuiltinVariableRow& row : Variable_PhysicsVariables) {
        if (std::string_view(row.name) == "phy_rotation") setter = row.setter;
    }
    ASSERT_NE(setter, nullptr);
    const ScriptValue angle = ScriptValue::Real(270);
    setter(self, -1, &angle);
}

void zsl_Object_obj_drop_Collision_1(CInstance*, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_drop_Collision_1");
    ++g_landings;
    g_partner = other ? other->id : -1;
}

// The order matters: the data names these by code_index, 0 for the create event and 1 for the
// collision.
CompiledFunction g_functions[] = {
    CompiledFunction_Code("zsl_Object_obj_drop_Create_0", zsl_Object_obj_drop_Create_0),
    CompiledFunction_Code("zsl_Object_obj_drop_Collision_1", zsl_Object_obj_drop_Collision_1),
};
CompiledVariableEntry* g_variables[] = {nullptr};
CompiledBuiltinEntry* g_builtins[] = {nullptr};

CompiledGameLink* FillGame(CompiledGameLink* link) {
    link->globalCount = 1;
    link->instanceCount = 1;
    // Must agree with the length of g_functions, which is passed on as a bare pointer.
    link->functionCount = 2;
    link->variables = g_variables;
    link->builtins = g_builtins;
    link->functions = g_functions;
    link->callStackHead = &g_DebugStackHead;
    return link;
}

class PhysicsGame : public InProcessGameTest {
protected:
    void SetUp() override {
        InProcessGameTest::SetUp();
        g_landings = 0;
        g_partner = -1;
    }
    void Start() {
        // An assertion inside StartGame returns only from StartGame, so the wrapper is needed to
        // stop here too.
        ASSERT_NO_FATAL_FAILURE(StartGame(kGame, "physics.win", FillGame));
        ASSERT_NE(Room_Current(), nullptr);
    }
};

TEST_F(PhysicsGame, TheFallingBlockLandsOnTheStaticOneAndGetsItsCollisionEvent) {
    Start();
    ASSERT_NE(Physics_CurrentWorld(), nullptr) << "the room's world comes from the data file";
    EXPECT_FLOAT_EQ(Physics_CurrentWorld()->Scale(), 0.1f);
    CInstance* drop = Instance_FindById(100001);
    CInstance* floor = Instance_FindById(100002);
    ASSERT_NE(PhysicsObject_Of(drop), nullptr);
    ASSERT_NE(PhysicsObject_Of(floor), nullptr);
    EXPECT_EQ(PhysicsObject_Of(floor)->body->GetType(), b2_staticBody);
    // 270 degrees is about 4.712 radians. The test has run no frame yet, so this is the angle set
    // by the create event.
    EXPECT_NEAR(PhysicsObject_Of(drop)->body->GetAngle(), 270 * kPhysicsPi / 180, 1e-4) << "phy_rotation = 270";
    // Falling 12 m at 10 m/s² takes about 1.55 s, some 93 frames at 60 a second, so 120 leave
    // room. The loop ends at the first landing.
    for (int frame = 0; frame < 120 && g_landings == 0; ++frame) Run_FrameBody();
    EXPECT_GT(g_landings, 0);
    EXPECT_EQ(g_partner, 100002);
    for (int frame = 0; frame < 60; ++frame) Run_FrameBody();
    // The floor's top is at 190 and the block's half height is 10, so its centre settles at 180.
    EXPECT_NEAR(drop->y, 180, 1.5) << "it rests on the floor";
}

}  // namespace

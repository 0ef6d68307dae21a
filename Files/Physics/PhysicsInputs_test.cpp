// Values the physics library cannot take (it ends the process on them) are refused by the
// built-ins with their own error line, and the world goes on stepping.

#include <cmath>
#include <limits>
#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Physics/PhysicsInputs.h"
#include "Files/Physics/PhysicsTestWorld.h"

namespace {

using ::testing::HasSubstr;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives each test a world with bodies for a ball and a post, and one circle fixture that is set up
// but not yet bound, for the refused calls to aim at.
class PhysicsInputs : public PhysicsRoom {
protected:
    void SetUp() override {
        PhysicsRoom::SetUp();
        MakeWorld(0.1f);
        Declare(0, "ball");
        Declare(1, "post");
        Complete();
        ball = PlaceAt(0, 100, 50);
        post = PlaceAt(1, 200, 50);
        BindCircle(ball, 8, 1);
        BindCircle(post, 8, 0);
        fixture = Call("physics_fixture_create", {});
        // 8 pixels at 0.1 metres a pixel is a radius of 0.8 m, well within range, so later
        // refusals come from the value under test.
        Call("physics_fixture_set_circle_shape", {fixture, 8});
    }

    // Calls the built-in and expects it refused with the line.
    void ExpectRefused(const char* name, std::initializer_list<double> args, const std::string& line,
                       CInstance* self = nullptr) {
        // Cleared first, or a line left by an earlier refusal could satisfy the match. Calls run
        // as the ball unless another instance is given.
        g_LastError.clear();
        Call(name, args, self ? self : ball);
        EXPECT_THAT(g_LastError, HasSubstr(line)) << name;
    }

    CInstance* ball = nullptr;
    CInstance* post = nullptr;
    double fixture = -1;
};

TEST_F(PhysicsInputs, ValuesThatAreNotFiniteAreRefusedWithTheBuiltinsLine) {
    // Arguments count from 0, so 1 is the value after the fixture id.
    const std::string notFinite = "argument 1 is not a finite number";
    // The second size is finite but far out of range; the line names argument 1, so the infinity
    // is what gets reported.
    ExpectRefused("physics_fixture_set_box_shape", {fixture, kInf, 1e30},
                  "physics_fixture_set_box_shape: " + notFinite);
    ExpectRefused("physics_fixture_set_box_shape", {fixture, kNaN, 1}, "physics_fixture_set_box_shape: " + notFinite);
    ExpectRefused("physics_fixture_set_linear_damping", {fixture, kNaN},
                  "physics_fixture_set_linear_damping: " + notFinite);
    ExpectRefused("physics_fixture_set_density", {fixture, -kInf}, "physics_fixture_set_density: " + notFinite);
    // Both offsets are bad and the lower index is the one reported.
    ExpectRefused("physics_fixture_bind_ext", {fixture, -1, kNaN, kNaN},
                  "physics_fixture_bind_ext: argument 2 is not a finite number");
    ExpectRefused("physics_world_gravity", {kNaN, 10}, "physics_world_gravity: argument 0 is not a finite number");
    ExpectRefused("physics_apply_force", {100, 50, kInf, 0}, "physics_apply_force: argument 2 is not a finite number");
    ExpectRefused("physics_particle_create", {0, kNaN, 0, 0, 0, 0, 1, 0}, "physics_particle_create: " + notFinite);
}

TEST_F(PhysicsInputs, LengthsDensitiesAndGravityPastTheWorldsRangeAreRefused) {
    // 1e30 pixels become 1e29 metres, which a float still holds, so the finite check passes and
    // the limit of 1e6 is what refuses it.
    const std::string length = "a length is past the physics world's range";
    ExpectRefused("physics_fixture_set_box_shape", {fixture, 1e30, 1}, "physics_fixture_set_box_shape: " + length);
    ExpectRefused("physics_fixture_set_circle_shape", {fixture, 1e30}, "physics_fixture_set_circle_shape: " + length);
    ExpectRefused("physics_fixture_set_edge_shape", {fixture, 0, 0, 1e30, 0},
                  "physics_fixture_set_edge_shape: " + length);
    ExpectRefused("physics_fixture_bind_ext", {fixture, -1, 1e30, 0}, "physics_fixture_bind_ext: " + length);
    ExpectRefused("physics_fixture_set_density", {fixture, 1e30},
                  "physics_fixture_set_density: the density is out of range");
    ExpectRefused("physics_set_density", {1, 1e30}, "physics_set_density: the density is out of range");
    ExpectRefused("physics_world_gravity", {0, 1e30}, "physics_world_gravity: the gravity is out of range");
    // Here the point of application is out of range, not the impulse.
    ExpectRefused("physics_apply_impulse", {1e30, 0, 1, 0}, "physics_apply_impulse: " + length);
    ExpectRefused("physics_test_overlap", {1e30, 0, 0, 1}, "physics_test_overlap: " + length);
    ExpectRefused("physics_joint_distance_create", {0, 1, 1e30, 0, 200, 50, 0},
                  "physics_joint_distance_create: an anchor is past the physics world's range");
    ExpectRefused("physics_particle_create", {0, 1e30, 0, 0, 0, 0, 1, 0},
                  "physics_particle_create: the position is past the physics world's range");

    // The shape set before the refusals is the fixture's shape still.
    g_LastError.clear();
    // The refused calls had to stop before the fixture's own setters, which drop the current shape
    // on a bad length; binding without an error is the sign that they did.
    CInstance* other = PlaceAt(0, 300, 50);
    EXPECT_GE(Call("physics_fixture_bind", {fixture, -1}, other), 0);
    EXPECT_EQ(g_LastError, "");
}

TEST_F(PhysicsInputs, AnInstanceOutsideTheRangeGetsNoBody) {
    CInstance* lost = PlaceAt(0, kNaN, 50);
    g_LastError.clear();
    // The bind fails as a whole: it returns -1 and leaves no physics object on the instance.
    EXPECT_EQ(Call("physics_fixture_bind", {fixture, -1}, lost), -1);
    EXPECT_THAT(g_LastError, HasSubstr("The position or angle of ball is out of the physics world's range"));
    EXPECT_EQ(PhysicsObject_Of(lost), nullptr);

    CInstance* turned = PlaceAt(0, 10, 10);
    // A position in range is not enough; the angle is checked as well.
    turned->SetImageAngle(std::nanf(""));
    EXPECT_EQ(Call("physics_fixture_bind", {fixture, -1}, turned), -1);
    EXPECT_EQ(PhysicsObject_Of(turned), nullptr);
}

TEST_F(PhysicsInputs, AFrictionJointRefusesANegativeMaximum) {
    const double joint = Call("physics_joint_friction_create", {0, 1, 150, 50, 1, 1, 0});
    ASSERT_GE(joint, 0);
    // Both kinds set a maximum, and each must refuse -1.
    for (double kind : {23.0, 24.0}) {
        ExpectRefused("physics_joint_set_value", {joint, kind, -1},
                      "physics_joint_set_value: the maximum torque or force must not be negative");
    }
    g_LastError.clear();
    // The same kind takes a positive value, so it is the sign that was refused.
    Call("physics_joint_set_value", {joint, 24, 5});
    EXPECT_EQ(g_LastError, "");
}

// After every refusal the world steps and its bodies stay where numbers are.
TEST_F(PhysicsInputs, TheWorldStepsOnWithFiniteBodies) {
    // The first two go through the built-ins, the next three call the physics object directly, so
    // its own methods have to withstand such values too.
    Call("physics_fixture_set_linear_damping", {fixture, kNaN}, ball);
    Call("physics_world_gravity", {kInf, 0}, ball);
    PhysicsObject_Of(ball)->SetPosition(std::nanf(""), 0);
    PhysicsObject_Of(ball)->SetLinearVelocity(std::numeric_limits<float>::infinity(), 0);
    PhysicsObject_Of(ball)->SetRotation(std::nanf(""));
    // The library ends the process on values that are not finite, so getting past these steps is
    // part of the check.
    Frames(3);
    EXPECT_TRUE(std::isfinite(ball->x) && std::isfinite(ball->y));
    EXPECT_TRUE(std::isfinite(BodyOfInstance(ball)->GetAngle()));
}

}  // namespace

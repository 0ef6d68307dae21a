// Joints: creation through the built-ins, value kinds, springs and the rope, and the records'
// lifetime when bodies and worlds go.

#include <cmath>

#include "Files/Physics/PhysicsTestWorld.h"

namespace {

using ::testing::HasSubstr;

// Two boxes in a world where a pixel is 0.1 metre, placed 50 pixels apart vertically, so 5 metres
// in the library's units. Tests that look at a library joint or body directly therefore expect
// numbers ten times smaller than the pixel values.
class PhysicsJointTest : public PhysicsRoom {
protected:
    void SetUp() override {
        PhysicsRoom::SetUp();
        MakeWorld(0.1f, 60, 0, 10);
        Declare(0, "anchor");
        Declare(1, "weight");
        Complete();
        anchor = PlaceAt(0, 100, 100);
        BindBox(anchor, 5, 5, 0);
        weight = PlaceAt(1, 100, 150);
        BindBox(weight, 5, 5, 1);
    }
    double Id(CInstance* instance) const { return instance->id; }
    double Revolute(double lower, double upper) {
        // The 1 after the two angles turns the limit on, which value 21 reads back.
        return Call("physics_joint_revolute_create", {Id(anchor), Id(weight), 100, 100, lower, upper, 1, 0, 0, 0, 0});
    }
    double Distance() { return Call("physics_joint_distance_create", {Id(anchor), Id(weight), 100, 100, 100, 150, 0}); }
    static double Value(double joint, double kind) { return Call("physics_joint_get_value", {joint, kind}); }
    // In metres, between the body positions. The default distance anchors lie on those positions,
    // so the gap's length can be compared with the joint's length.
    b2Vec2 Gap() const { return BodyOfInstance(weight)->GetPosition() - BodyOfInstance(anchor)->GetPosition(); }

    CInstance* anchor = nullptr;
    CInstance* weight = nullptr;
};

TEST_F(PhysicsJointTest, JointIdsCountFromOneAndRevoluteLimitsReadBackInDegrees) {
    const double joint = Revolute(-45, 45);
    EXPECT_EQ(joint, 1);
    EXPECT_NEAR(Value(joint, 19), -45, 1e-4);
    EXPECT_NEAR(Value(joint, 20), 45, 1e-4);
    EXPECT_EQ(Value(joint, 21), 1);
    EXPECT_EQ(Value(joint, 11), 0) << "a revolute joint has no translation";
    EXPECT_NEAR(Value(joint, 0), 100, 1e-3);
    // A lower limit above the upper one keeps the pair in order.
    Call("physics_joint_set_value", {joint, 19, 60});
    // The old upper limit of 45 has become the lower one, and 60 the upper.
    EXPECT_NEAR(Value(joint, 19), 45, 1e-4);
    EXPECT_NEAR(Value(joint, 20), 60, 1e-4);
    // The counter is shared by joints of different kinds.
    EXPECT_EQ(Distance(), 2);
}

TEST_F(PhysicsJointTest, ADistanceJointTakesItsLengthInMetresAndStaysRigidWithoutASpring) {
    const double joint = Distance();
    EXPECT_NEAR(Value(joint, 15), 50, 1e-3);
    // Written in metres but read in pixels, so 2 comes back as 20.
    Call("physics_joint_set_value", {joint, 15, 2});
    EXPECT_NEAR(static_cast<b2DistanceJoint*>(PhysicsJoint_Find(int32_t(joint))->joint)->GetLength(), 2, 1e-5);
    EXPECT_NEAR(Value(joint, 15), 20, 1e-3);
    // Gives the solver time to pull the bodies from 5 metres to 2; the gap would stay wrong if the
    // rigid limits had not followed the new length.
    Frames(120);
    EXPECT_NEAR(Gap().Length(), 2, 0.02);
    // The spring's settings read back as set.
    Call("physics_joint_set_value", {joint, 18, 3});
    Call("physics_joint_set_value", {joint, 17, 0.25});
    EXPECT_FLOAT_EQ(Value(joint, 18), 3);
    EXPECT_FLOAT_EQ(Value(joint, 17), 0.25);
    EXPECT_GT(static_cast<b2DistanceJoint*>(PhysicsJoint_Find(int32_t(joint))->joint)->GetStiffness(), 0);
}

TEST_F(PhysicsJointTest, GearsCoupleOnlyRevoluteAndPrismaticJoints) {
    const double revolute = Revolute(0, 0);
    const double distance = Distance();
    // Both ids exist here; the distance joint is turned down for its kind.
    EXPECT_EQ(Call("physics_joint_gear_create", {Id(anchor), Id(weight), revolute, distance, 1}), -1);
    // Id 99 was never handed out, so this one fails with an error message instead.
    Call("physics_joint_gear_create", {Id(anchor), Id(weight), revolute, 99, 1});
    EXPECT_THAT(g_LastError, HasSubstr("A joint does not exist"));
}

TEST_F(PhysicsJointTest, AWeldsReferenceAngleIsNegatedIntoRadians) {
    const double weld = Call("physics_joint_weld_create", {Id(anchor), Id(weight), 100, 120, 90, 0, 0, 0});
    ASSERT_GT(weld, 0);
    EXPECT_NEAR(static_cast<b2WeldJoint*>(PhysicsJoint_Find(int32_t(weld))->joint)->GetReferenceAngle(),
                -kPhysicsPi / 2, 1e-6);
    // Value 8 is not converted to degrees, so it matches the library's own angle.
    EXPECT_NEAR(Value(weld, 8), -kPhysicsPi / 2, 1e-6);
}

TEST_F(PhysicsJointTest, ARopeHoldsTheBodiesAtMostItsLengthApart) {
    const double rope = Call("physics_joint_rope_create", {Id(anchor), Id(weight), 100, 100, 100, 150, 80, 0});
    ASSERT_GT(rope, 0);
    EXPECT_NEAR(Value(rope, 22), 80, 1e-3);
    // Guards the check on the kind: the library object is a distance joint and does have a length.
    EXPECT_EQ(Value(rope, 15), 0) << "a rope is no distance joint";
    Frames(120);
    EXPECT_LT(Gap().Length(), 8.0f * 1.01f);
    // The weight starts 5 metres away, inside the 8 metres allowed, so passing 7.5 shows that it
    // fell freely until the rope went tight. The upper bound leaves 1% for solver error.
    EXPECT_GT(Gap().Length(), 7.5f) << "the weight hangs at the end of the rope";
    Call("physics_joint_set_value", {rope, 22, 3});
    // Hanging still, the weight may have fallen asleep, and changing the maximum length does not
    // wake it. Asleep, it would stay at the old distance.
    BodyOfInstance(weight)->SetAwake(true);
    Frames(120);
    EXPECT_LT(Gap().Length(), 3.0f * 1.01f);
}

TEST_F(PhysicsJointTest, CreatorsReportMissingInstancesAndBodies) {
    EXPECT_EQ(Call("physics_joint_distance_create", {123456, Id(weight), 0, 0, 0, 0, 0}), -1);
    EXPECT_THAT(g_LastError, HasSubstr("Unable to find instance: 123456"));
    // Placed without a box, so it has no body to join.
    CInstance* bare = PlaceAt(1, 0, 0);
    Call("physics_joint_revolute_create", {Id(anchor), double(bare->id), 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_THAT(
        g_LastError,
        HasSubstr("physics_joint_revolute_create: An instance does not have an associated physics representation"));
    // An object index stands for its first instance; a body cannot be joined to itself.
    EXPECT_EQ(Call("physics_joint_distance_create", {0, Id(anchor), 0, 0, 0, 0, 0}), -1);
    // Index 1 now has two instances, and the second has no body. Success shows that the first one,
    // the weight, was picked.
    EXPECT_GT(Call("physics_joint_distance_create", {0, 1, 100, 100, 100, 150, 0}), 0);
}

TEST_F(PhysicsJointTest, AJointGoesWithTheInstanceWhoseBodyItHeld) {
    const double revolute = Revolute(0, 0);
    CInstance* wheel = PlaceAt(1, 200, 150);
    BindBox(wheel, 5, 5, 1);
    const double second = Call("physics_joint_revolute_create", {Id(anchor), Id(wheel), 200, 150, 0, 0, 0, 0, 0, 0, 0});
    // Depends on both revolute joints, so losing either of them must take the gear away too.
    const double gear = Call("physics_joint_gear_create", {Id(weight), Id(wheel), revolute, second, 1});
    ASSERT_GT(gear, 0);

    // Destroyed through the instance: its joints and the gear that used one of them are gone.
    g_InstanceHooks.destroyPhysics(weight);
    EXPECT_EQ(PhysicsJoint_Find(int32_t(revolute)), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(int32_t(gear)), nullptr);
    Value(revolute, 0);
    EXPECT_THAT(g_LastError, HasSubstr("A joint does not exist"));
    // Joins the anchor and the wheel, so removing the weight's body must leave it alone.
    EXPECT_NE(PhysicsJoint_Find(int32_t(second)), nullptr);

    // Marked for destruction: the body goes in the next frame's pre-step, and its joints' records too.
    g_LastError.clear();
    wheel->instanceFlags |= INSTANCE_MARKED;
    Frames(1);
    EXPECT_EQ(wheel->physicsObject, nullptr);
    Value(second, 0);
    EXPECT_THAT(g_LastError, HasSubstr("A joint does not exist"));
    // The library's own count shows that no joint was left behind without a record.
    EXPECT_EQ(Physics_CurrentWorld()->World()->GetJointCount(), 0);
}

TEST_F(PhysicsJointTest, AJointOfAWorldThatIsGoneIsIgnored) {
    const double joint = Distance();
    CPhysicsWorld* old = Physics_CurrentWorld();
    // The room changes: a persistent instance keeps its body in the old world until it goes.
    auto* next = static_cast<CPhysicsWorld*>(g_RoomServices.createPhysicsWorld(0.1f, 60, 0, 10));
    // Only the room's current world is swapped; the bodies and the joint still live in the old
    // one, which the record points to.
    m_croom->physicsWorld = next;
    Call("physics_joint_get_value", {joint, 0});
    EXPECT_TRUE(g_LastError.empty()) << "the record still has its world";
    EXPECT_NE(PhysicsObject_Of(weight), nullptr);
    g_RoomServices.destroyPhysicsWorld(old);
    EXPECT_EQ(PhysicsObject_Of(weight), nullptr);
    EXPECT_EQ(PhysicsObject_Of(anchor), nullptr);
    // Deleting a joint whose record went with its world is silent, while reading a value from it
    // reports an error.
    Call("physics_joint_delete", {joint});
    EXPECT_TRUE(g_LastError.empty()) << g_LastError;
    Value(joint, 0);
    EXPECT_THAT(g_LastError, HasSubstr("A joint does not exist"));
}

// The joint must be destroyed in the world its record names, not in the room's current one, which
// never held it. The old world is still alive here, so its joint count can be checked before it is
// destroyed.
TEST_F(PhysicsJointTest, DeletingAJointThroughItsRecordsWorld) {
    const double joint = Distance();
    CPhysicsWorld* old = Physics_CurrentWorld();
    m_croom->physicsWorld = g_RoomServices.createPhysicsWorld(0.1f, 60, 0, 10);
    Call("physics_joint_delete", {joint});
    EXPECT_EQ(old->World()->GetJointCount(), 0);
    g_RoomServices.destroyPhysicsWorld(old);
}

}  // namespace

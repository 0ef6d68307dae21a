// Skeleton instances in collisions: boxes from their posed bounds, the collision pass and the
// collision queries.

#include "Files/Code/Code_Function.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/Motion/Function_Motion.h"
#include "Files/Collision/CollisionTreeTesting.h"
#include "Files/Collision/Function_Collision.h"
#include "Files/Sprite/SkeletonTesting.h"
#include "Files/Sprite/SpriteInstanceHooks.h"

namespace {

// Each test runs twice, with UseTree given false and true, so both ways of finding collisions must
// give the same results.
class SkeletonCollisions : public CollisionWorld, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        CollisionWorld::SetUp();
        Sprite_InstallInstanceHooks();
        UseTree(GetParam());
        skeleton_test::InstallHeroFiles();
        hero = skeleton_test::AddSkeleton();
        // The console text is added to the failure, since it may say why the skeleton did not
        // load.
        ASSERT_GE(hero, 0) << console.text;
        Function_AddTable(Collision_Builtins);
        Function_AddTable(Motion_Builtins);
        Function_AddTable(Collision_PlaceBuiltins);
        Function_AddTable(Motion_MoveBuiltins);
        Function_AddTable(Collision_DistanceBuiltins);
        Function_AddTable(Motion_PathBuiltins);
    }
    void TearDown() override {
        Function_FreeAll();
        Ds_FreeAll();
        skeleton_test::RemoveHeroFiles();
        CollisionWorld::TearDown();
    }
    // Calls the built-in with the same instance as self and other. It asks whether self would meet
    // the object if it stood at the given position.
    double PlaceMeeting(CInstance* self, float x, float y, double what) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find("place_meeting", &index));
        std::vector<ScriptValue> args = {ScriptValue::Real(x), ScriptValue::Real(y), ScriptValue::Real(what)};
        ScriptValue result;
        Function_Record(index)->function(result, self, self, 3, args.data());
        return result.real;
    }
    int hero = -1;
};

// The hit box is 16 wide and 24 high, standing on the instance's position.
TEST_P(SkeletonCollisions, BoxesComeFromThePosedBounds) {
    BoxObject(0, hero);
    Complete();
    CInstance* a = PlaceAt(0, 100, 50);
    Instance_ComputeBoundingBox(a, false);
    // The box is 100 - 8 to 100 + 8 across and 50 - 24 to 50 down.
    EXPECT_EQ(a->bboxLeft, 92);
    EXPECT_EQ(a->bboxTop, 26);
    EXPECT_EQ(a->bboxRight, 108);
    EXPECT_EQ(a->bboxBottom, 50);
    EXPECT_TRUE(a->instanceFlags & INSTANCE_PRECISE);
    EXPECT_TRUE(Instance_CollisionPoint(a, 100, 40, true));
    // A y of 60 lies below the bottom edge at 50.
    EXPECT_FALSE(Instance_CollisionPoint(a, 100, 60, true));
    EXPECT_TRUE(Instance_CollisionLine(a, 80, 40, 120, 40, true));
    // The rectangle is wider than the hit box, so its sides cross the box although its corners lie
    // outside.
    EXPECT_TRUE(Instance_CollisionRectangle(a, 90, 30, 110, 35, true));
    EXPECT_TRUE(Instance_CollisionEllipse(a, 96, 36, 104, 44, true));
}

TEST_P(SkeletonCollisions, OverlappingSkeletonsRaiseTheirCollisionEventAndPlaceMeetingSeesIt) {
    // Only object 0 has the event, so one overlap in a frame counts as one hit.
    BoxObject(0, hero)->AddEvent(EVENT_COLLISION, 1, 0);
    BoxObject(1, hero);
    Complete();
    int hits = 0;
    BodyOf(0) = [&](CInstance*, CInstance* other) {
        EXPECT_EQ(other->objectIndex, 1);
        ++hits;
    };
    CInstance* left = PlaceAt(0, 100, 50);
    CInstance* right = PlaceAt(1, 112, 50);  // hit boxes 92..108 and 104..120
    Frame();
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(PlaceMeeting(left, 100, 50, 1), 1);
    // At x 70 the box would span 62 to 78, well short of 104.
    EXPECT_EQ(PlaceMeeting(left, 70, 50, 1), 0);
    // The right box moves to 122..138 and no longer touches 92..108, so the count must stay at 1.
    right->SetPosition(130, 50);
    Frame();
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(PlaceMeeting(left, 100, 50, 1), 0);
    // A skeleton against a plain box sprite: the polygons against the box's mask.
    const int box = BoxSprite(8, 8);
    BoxObject(2, box);
    Complete();
    // At x 104 the block starts inside the skeleton's right edge of 108; at 110 it starts beyond
    // it.
    CInstance* block = PlaceAt(2, 104, 30);
    EXPECT_TRUE(Instance_CollisionInstance(left, block, true));
    block->SetPosition(110, 30);
    EXPECT_FALSE(Instance_CollisionInstance(left, block, true));
}

INSTANTIATE_TEST_SUITE_P(Paths, SkeletonCollisions, ::testing::Bool());

}  // namespace

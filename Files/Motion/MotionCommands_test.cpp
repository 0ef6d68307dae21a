// The motion built-ins: snapping, contact, bouncing, wrapping and random placement.

#include "Files/Motion/MotionCommands.h"

#include <cmath>

#include "Files/Code/Code_Function.h"
#include "Files/Collision/Function_Collision.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Motion/Function_Motion.h"
#include "Files/Collision/CollisionTreeTesting.h"

namespace {

bool TestRoom(RoomMappingInfo* out) {
    out->width = 640;
    out->height = 480;
    return true;
}

class MotionTest : public CollisionWorld, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        CollisionWorld::SetUp();
        UseTree(GetParam());
        m_savedRoom = g_MappingRoomHook;
        g_MappingRoomHook = TestRoom;
        Function_AddTable(Motion_Builtins);
        Function_AddTable(Collision_PlaceBuiltins);
        Function_AddTable(Motion_MoveBuiltins);
        Function_AddTable(Collision_DistanceBuiltins);
        Function_AddTable(Motion_PathBuiltins);
        m_box = BoxSprite(16, 16);
        BoxObject(0, m_box);                    // movers
        BoxObject(1, m_box, true);              // walls
        BoxObject(2, BoxSprite(64, 64), true);  // a big solid block
        BoxObject(3, m_box);                    // something that is not solid
        Complete();
    }
    void TearDown() override {
        Function_FreeAll();
        g_MappingRoomHook = m_savedRoom;
        CollisionWorld::TearDown();
    }
    void Call(const char* name, std::initializer_list<double> arguments, CInstance* self) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(name, &index)) << name;
        std::vector<ScriptValue> args;
        for (double a : arguments) args.push_back(ScriptValue::Real(a));
        ScriptValue result;
        Function_Record(index)->function(result, self, self, static_cast<int>(args.size()), args.data());
    }
    int m_box = -1;
    bool (*m_savedRoom)(RoomMappingInfo*) = nullptr;
};

TEST_P(MotionTest, SnapRoundsToTheNearestGridPointWithTiesToEven) {
    struct Case {
        float x, y, hsnap, vsnap, wantX, wantY;
    } cases[] = {
        {24, 7, 16, 0, 32, 7},     // 1.5 rounds to 2
        {8, 7, 16, 0, 0, 7},       // 0.5 rounds to 0
        {40, 25, 16, 10, 32, 20},  // 2.5 rounds to 2
        {13, 13, -4, 0, 13, 13},
    };
    CInstance* mover = PlaceAt(0, 0, 0);
    for (const Case& c : cases) {
        mover->SetPosition(c.x, c.y);
        Call("move_snap", {c.hsnap, c.vsnap}, mover);
        EXPECT_EQ(mover->x, c.wantX) << c.x << " snap " << c.hsnap;
        EXPECT_EQ(mover->y, c.wantY) << c.y << " snap " << c.vsnap;
    }
}

TEST_P(MotionTest, ContactStepsUpToTheWallOrTheRoundedMaximum) {
    PlaceAt(1, 100, 0);  // wall: x 100 .. 115
    CInstance* mover = PlaceAt(0, 0, 0);
    struct Case {
        double maximum;
        float wantX;
    } cases[] = {{0, 84}, {-1, 84}, {2.5, 2}, {3.5, 4}, {200, 84}, {1e30, 84}};
    for (const Case& c : cases) {
        mover->SetPosition(0, 0);
        Call("move_contact_solid", {0, c.maximum}, mover);
        EXPECT_NEAR(mover->x, c.wantX, 1e-3) << "maximum " << c.maximum;
    }
    // Upward (direction 90) there is nothing: a thousand steps.
    mover->SetPosition(0, 0);
    Call("move_contact_solid", {90, 0}, mover);
    EXPECT_NEAR(mover->y, -1000, 1e-2);
}

TEST_P(MotionTest, ContactAndOutsideOnlyMoveFromTheRightStart) {
    PlaceAt(3, 100, 0);                     // not solid
    CInstance* mover = PlaceAt(0, 104, 0);  // inside it
    Call("move_contact_all", {0, 0}, mover);
    EXPECT_EQ(mover->x, 104);
    Call("move_contact_solid", {0, 50}, mover);  // solid only: free, so it walks
    EXPECT_NEAR(mover->x, 154, 1e-3);
    mover->SetPosition(0, 0);
    Call("move_outside_all", {0, 0}, mover);
    EXPECT_EQ(mover->x, 0);
    mover->SetPosition(104, 0);
    Call("move_outside_all", {0, 0}, mover);
    EXPECT_NEAR(mover->x, 116, 1e-3);  // first place clear of x 100 .. 115

    // move_contact inside a solid instance moves out of it along the direction instead.
    PlaceAt(1, 300, 0);
    mover->SetPosition(305, 0);
    Call("move_contact", {180}, mover);
    EXPECT_NEAR(mover->x, 284, 1e-3);
}

TEST_P(MotionTest, BounceReversesTheBlockedSides) {
    CInstance* mover = PlaceAt(0, 100, 100);
    // A wall on the right, blocking the horizontal step only.
    PlaceAt(1, 120, 60);
    PlaceAt(1, 120, 76);
    PlaceAt(1, 120, 92);
    PlaceAt(1, 120, 108);
    PlaceAt(1, 120, 124);
    mover->SetHspeed(6);
    mover->SetVspeed(3);
    Call("move_bounce_solid", {0}, mover);
    EXPECT_EQ(mover->hspeed, -6);
    EXPECT_EQ(mover->vspeed, 3);

    // Only the diagonal place blocked: both reverse.
    CInstance* other = PlaceAt(0, 300, 300);
    PlaceAt(1, 320, 320);
    other->SetHspeed(6);
    other->SetVspeed(6);
    Call("move_bounce_solid", {0}, other);
    EXPECT_EQ(other->hspeed, -6);
    EXPECT_EQ(other->vspeed, -6);
}

TEST_P(MotionTest, AdvancedBounceTurnsAroundItsRoundedDirection) {
    // Walled in on every side: no direction is free, so the new direction is base + 180.
    PlaceAt(2, 76, 76);  // the mover sits inside this block
    CInstance* mover = PlaceAt(0, 100, 100);
    struct Case {
        float direction, want;
    } cases[] = {{3, 180}, {5, 180}, {15, 200}, {344, 160}};
    for (const Case& c : cases) {
        mover->SetSpeed(2);
        mover->SetDirection(c.direction);
        Call("move_bounce_solid", {1}, mover);
        EXPECT_NEAR(mover->direction, c.want, 1e-3) << "direction " << c.direction;
    }
    // Free all around: the motion stays as it was.
    CInstance* loose = PlaceAt(0, 400, 400);
    loose->SetSpeed(2);
    loose->SetDirection(33);
    Call("move_bounce_all", {1}, loose);
    EXPECT_NEAR(loose->direction, 33, 1e-3);
}

TEST_P(MotionTest, WrapBringsAnInstanceInAtTheOtherSide) {
    CInstance* mover = PlaceAt(0, -1, 10);
    Call("move_wrap", {1, 0, 0}, mover);
    EXPECT_EQ(mover->x, 639);
    mover->SetPosition(640, 10);
    Call("move_wrap", {1, 0, 0}, mover);
    EXPECT_EQ(mover->x, 640);  // only beyond the width and the margin
    mover->SetPosition(660, -30);
    Call("move_wrap", {1, 1, 10}, mover);
    EXPECT_EQ(mover->x, 660 - 640 - 20);
    EXPECT_EQ(mover->y, 480 - 30 + 20);

    // The action library's wrap follows the motion and adds the sprite's size.
    mover->SetPosition(-4, 10);
    Motion_Wrap(mover, true, false);  // hspeed 0: never
    EXPECT_EQ(mover->x, -4);
    mover->SetHspeed(-2);
    Motion_Wrap(mover, true, false);
    EXPECT_EQ(mover->x, 640 - 4 + 16);
}

TEST_P(MotionTest, RandomPlacementFindsAFreePlaceOrStays) {
    CInstance* mover = PlaceAt(0, 5, 5);
    for (int i = 0; i < 20; ++i) {
        Call("move_random", {8, 4}, mover);
        EXPECT_GE(mover->x, 0);
        EXPECT_LE(mover->x, 640 - 16);
        EXPECT_EQ(std::fmod(mover->x, 8.0f), 0);
        EXPECT_EQ(std::fmod(mover->y, 4.0f), 0);
    }
    // A room covered by solid blocks: a hundred tries, then it stays.
    for (int x = 0; x < 640; x += 64) {
        for (int y = 0; y < 480; y += 64) PlaceAt(2, float(x), float(y));
    }
    mover->SetPosition(1000, 1000);
    Call("move_random", {0, 0}, mover);
    EXPECT_EQ(mover->x, 1000);
}

// A script may put an instance at NaN or far outside any room: placing and snapping it there stay
// defined and leave it somewhere finite.
TEST_P(MotionTest, PlacementFromPositionsBeyondTheCoordinateRange) {
    CInstance* mover = PlaceAt(0, 5, 5);
    for (float start : {std::nanf(""), 1e30f, -1e30f}) {
        mover->SetPosition(start, start);
        Call("move_random", {0, 0}, mover);
        EXPECT_TRUE(std::isfinite(mover->x) && std::isfinite(mover->y)) << start;
        mover->SetPosition(start, 5);
        Call("move_snap", {16, 16}, mover);
        EXPECT_TRUE(std::isfinite(mover->x)) << start;
        EXPECT_EQ(mover->y, 0) << start;
    }
}

TEST_P(MotionTest, MotionBuiltinsKeepSpeedAndDirectionInStep) {
    CInstance* mover = PlaceAt(0, 10, 10);
    Call("move_towards_point", {10, 50, 0}, mover);
    EXPECT_EQ(mover->speed, 0);
    EXPECT_EQ(mover->direction, 270);
    Call("motion_set", {90, 3}, mover);
    EXPECT_EQ(mover->hspeed, 0);
    EXPECT_EQ(mover->vspeed, -3);
    Call("motion_add", {0, 4}, mover);
    EXPECT_EQ(mover->speed, 5);
}

INSTANTIATE_TEST_SUITE_P(TreeAndScan, MotionTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tree" : "Scan"; });

}  // namespace

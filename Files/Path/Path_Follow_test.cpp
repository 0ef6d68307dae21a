/*
 * Drives an instance along paths one motion step at a time and checks where it lands, how often an
 * end is reported and what each end action leaves behind. The fixture lays out a straight path of
 * length 100, and a test starts the instance on it and then repeats the frame's own sequence of
 * friction and gravity, path following and the final move. The path table is global, so it is
 * emptied before and after each test.
 */
#include "Files/Path/Path_Follow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Files/Object/InstanceFixture.h"
#include "Files/Path/Path_Main.h"

namespace {

class PathFollowing : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        // Starting from an empty table gives the line index 0 and makes sure that 99 names no
        // path.
        Path_FreeAll();
        m_line = Path_Add();  // open and straight, (0, 0) to (100, 0)
        CPath* line = Path_Data(m_line);
        // A new path is closed by default; the tests count on an open one that is 100 long and
        // ends at (100, 0).
        line->SetClosed(false);
        line->AddPoint(0, 0, 100);
        line->AddPoint(100, 0, 100);
        m_instance = Create(0, 100001);
    }
    void TearDown() override {
        Path_FreeAll();
        RoomFixture::TearDown();
    }

    // One motion step as the frame runs it; true when the end of path event would fire.
    bool Step() {
        Instance_ApplyFrictionGravity(m_instance);
        const bool ended = Instance_FollowPath(m_instance);
        // Adds the speeds as Instance_FollowPath leaves them. On a path they are expected to be
        // zero, so the position then comes from the path alone.
        m_instance->x += m_instance->hspeed;
        m_instance->y += m_instance->vspeed;
        return ended;
    }
    int CountEnds(int steps) {
        int ends = 0;
        // A true counts as 1, so the sum is the number of steps that reported an end.
        for (int i = 0; i < steps; ++i) ends += Step();
        return ends;
    }

    int32_t m_line = -1;
    CInstance* m_instance = nullptr;
};

TEST_F(PathFollowing, NegativeSpeedWithAnAbsoluteStartBeginsOnTheLastPoint) {
    m_instance->x = 40;
    m_instance->y = 40;
    Instance_StartPath(m_instance, m_line, -10, 1, 0, false, PATH_ACTION_STOP);
    const InstancePath* state = m_instance->path;
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->position, 1);
    EXPECT_EQ(state->positionPrevious, 1);
    EXPECT_EQ(m_instance->x, 100);
    EXPECT_EQ(m_instance->y, 0);
    // The path's start stays at its first point, although the instance begins on the last.
    EXPECT_EQ(state->xStart, 0);
    // Speed -10 over a length of 100 takes the position from 1 to 0.9, which is x = 90.
    Step();
    EXPECT_FLOAT_EQ(m_instance->x, 90);
}

TEST_F(PathFollowing, ARelativeStartAnchorsThePathAtTheInstance) {
    m_instance->x = 500;
    m_instance->y = 300;
    Instance_StartPath(m_instance, m_line, -10, 1, 0, true, PATH_ACTION_STOP);
    // A relative start leaves the instance where it is; the first step puts it on the path.
    EXPECT_EQ(m_instance->x, 500);
    Step();
    // Position 0.9 of a path whose start sits at (500, 300).
    EXPECT_FLOAT_EQ(m_instance->x, 590);
    EXPECT_FLOAT_EQ(m_instance->y, 300);
}

TEST_F(PathFollowing, StartRefusesMissingEmptyPathsAndNegativeScales) {
    const int32_t empty = Path_Add();
    // The rows are a path without points, an index outside the table and a negative scale.
    struct {
        int32_t path;
        float scale;
    } cases[] = {{empty, 1}, {99, 1}, {m_line, -1}};
    for (const auto& c : cases) {
        Instance_StartPath(m_instance, c.path, 5, c.scale, 0, false, 0);
        // A refused start still leaves the instance with a record, whose index says that it
        // follows nothing.
        EXPECT_EQ(m_instance->path->pathIndex, -1) << c.path;
        EXPECT_FALSE(Instance_FollowPath(m_instance));
    }
}

TEST_F(PathFollowing, SpeedZeroNeverEndsThePath) {
    Instance_StartPath(m_instance, m_line, 0, 1, 0, false, PATH_ACTION_STOP);
    EXPECT_EQ(CountEnds(5), 0);
    // Even when placed on the end by hand, the instance reports no end while its speed is 0.
    m_instance->path->position = 1;
    EXPECT_EQ(CountEnds(5), 0);
    EXPECT_EQ(m_instance->path->pathIndex, m_line);
}

// Speed 25 on a path of length 100 reaches the end at step 4.
TEST_F(PathFollowing, EndActions) {
    // Ten steps of 25 cover 250. Stop stays at 100 after step 4. Restart is back at 0 on steps 4
    // and 8, then reaches 50. Continue has the same two ends but goes on to 250. Reverse is at 100
    // on step 4, at 0 on step 8 and at 50 on step 10, its speed flipped twice and so 25 again. The
    // unknown action 7 behaves like stop.
    struct Case {
        int32_t action;
        int ends;       // in 10 steps
        float x;        // after 10 steps
        int32_t index;  // after 10 steps (-2: the path)
        float speed;    // path speed after 10 steps
    } cases[] = {
        {PATH_ACTION_STOP, 1, 100, -1, 25},
        {PATH_ACTION_RESTART, 2, 50, -2, 25},
        {PATH_ACTION_CONTINUE, 2, 250, -2, 25},
        {PATH_ACTION_REVERSE, 2, 50, -2, 25},
        {7, 1, 100, -1, 25},
    };
    for (const Case& c : cases) {
        m_instance->x = m_instance->y = 0;
        Instance_StartPath(m_instance, m_line, 25, 1, 0, false, c.action);
        EXPECT_EQ(CountEnds(10), c.ends) << c.action;
        EXPECT_FLOAT_EQ(m_instance->x, c.x) << c.action;
        EXPECT_EQ(m_instance->path->pathIndex, c.index == -2 ? m_line : c.index) << c.action;
        EXPECT_EQ(m_instance->path->speed, c.speed) << c.action;
    }
}

TEST_F(PathFollowing, ReverseFlipsTheSpeedAndHoldsTheEndForTheStep) {
    Instance_StartPath(m_instance, m_line, 25, 1, 0, false, PATH_ACTION_REVERSE);
    EXPECT_EQ(CountEnds(3), 0);
    EXPECT_TRUE(Step());
    EXPECT_EQ(m_instance->path->speed, -25);
    EXPECT_FLOAT_EQ(m_instance->x, 100);
    EXPECT_FALSE(Step());
    EXPECT_FLOAT_EQ(m_instance->x, 75);
}

TEST_F(PathFollowing, RestartJumpsBackToTheFirstPointAtTheEndingStep) {
    Instance_StartPath(m_instance, m_line, 25, 1, 0, false, PATH_ACTION_RESTART);
    CountEnds(3);
    EXPECT_FLOAT_EQ(m_instance->x, 75);
    // The step that would land on 100 lands on 0 instead, so the end point itself is not seen.
    EXPECT_TRUE(Step());
    EXPECT_FLOAT_EQ(m_instance->x, 0);
}

TEST_F(PathFollowing, ContinueShiftsTheStartByTheRotatedScaledPath) {
    Instance_StartPath(m_instance, m_line, 50, 2, 90, false, PATH_ACTION_CONTINUE);
    CountEnds(4);  // length 100 at scale 2 and speed 50: the end at step 4
    // The way from the first point to the last is (100, 0); doubled and turned by 90 degrees it
    // becomes (0, -200), since y grows downwards. The tolerance allows for the rounding of the
    // rotation.
    EXPECT_NEAR(m_instance->path->xStart, 0, 1e-3);
    EXPECT_NEAR(m_instance->path->yStart, -200, 1e-3);
    EXPECT_NEAR(m_instance->y, -200, 1e-3);
    Step();
    EXPECT_NEAR(m_instance->y, -250, 1e-3);
}

TEST_F(PathFollowing, AFirstPointOfSpeedZeroHoldsThePositionAndReportsTheEndEachStep) {
    // The first point now has speed 0, so the instance cannot leave it.
    Path_Data(m_line)->ChangePoint(0, 0, 0, 0);
    Instance_StartPath(m_instance, m_line, 5, 1, 0, false, PATH_ACTION_STOP);
    EXPECT_EQ(CountEnds(3), 3);
    EXPECT_EQ(m_instance->path->position, 0);
    // The end is reported on all three steps, yet the stop action is not carried out and the index
    // stays.
    EXPECT_EQ(m_instance->path->pathIndex, m_line);
}

TEST_F(PathFollowing, ScaleZeroNeverMakesAPositionNaN) {
    m_instance->x = 30;
    m_instance->y = 40;
    // At scale 0 the whole path shrinks to its anchor, which a relative start puts at (30, 40).
    for (float speed : {0.0f, 5.0f, -5.0f}) {
        Instance_StartPath(m_instance, m_line, speed, 0, 0, true, PATH_ACTION_RESTART);
        for (int i = 0; i < 3; ++i) Step();
        EXPECT_FALSE(std::isnan(m_instance->path->position)) << speed;
        EXPECT_FLOAT_EQ(m_instance->x, 30) << speed;
        EXPECT_FLOAT_EQ(m_instance->y, 40) << speed;
    }
    // Both zeros at once: a scale of 0 and a first point of speed 0.
    Path_Data(m_line)->ChangePoint(0, 0, 0, 0);
    Instance_StartPath(m_instance, m_line, 5, 0, 0, true, PATH_ACTION_RESTART);
    Step();
    EXPECT_FALSE(std::isnan(m_instance->path->position));
    EXPECT_FALSE(std::isnan(m_instance->x));
}

TEST_F(PathFollowing, MotionFieldsReadZeroAndDirectionFollowsTheStep) {
    CPath* corner = Path_Data(m_line);
    // The path now goes 100 to the right and then 100 down.
    corner->AddPoint(100, 100, 100);
    // Friction and gravity are set to show that they leave no trace while a path is followed.
    m_instance->friction = 0.5f;
    m_instance->gravity = 1;
    Instance_StartPath(m_instance, m_line, 20, 1, 0, false, PATH_ACTION_STOP);
    Step();
    EXPECT_EQ(m_instance->speed, 0);
    EXPECT_EQ(m_instance->hspeed, 0);
    EXPECT_EQ(m_instance->vspeed, 0);
    EXPECT_EQ(m_instance->direction, 0);
    // Seven steps of 20 make 140: 100 along the first leg and 40 down the second, where the
    // direction is 270.
    for (int i = 0; i < 6; ++i) Step();
    EXPECT_FLOAT_EQ(m_instance->x, 100);
    EXPECT_FLOAT_EQ(m_instance->y, 40);
    EXPECT_EQ(m_instance->direction, 270);
    EXPECT_EQ(m_instance->speed, 0);
}

TEST_F(PathFollowing, ADeletedPathStopsTheStepButKeepsTheIndex) {
    Instance_StartPath(m_instance, m_line, 25, 1, 0, false, PATH_ACTION_STOP);
    Step();
    Path_Delete(m_line);
    const float x = m_instance->x;
    // Called without the rest of Step, so that no other motion could change x.
    EXPECT_FALSE(Instance_FollowPath(m_instance));
    EXPECT_EQ(m_instance->x, x);
    EXPECT_EQ(m_instance->path->pathIndex, m_line);
}

TEST_F(PathFollowing, FrictionAndGravity) {
    // Friction takes the speed towards 0 from either side and stops there: 0.5 less 1 gives 0, not
    // -0.5.
    struct {
        float speed, friction, expected;
    } cases[] = {{3, 1, 2}, {0.5f, 1, 0}, {-3, 1, -2}, {-0.5f, 1, 0}, {0, 1, 0}};
    for (const auto& c : cases) {
        m_instance->speed = c.speed;
        m_instance->direction = 0;
        m_instance->friction = c.friction;
        Instance_ApplyFrictionGravity(m_instance);
        EXPECT_FLOAT_EQ(m_instance->speed, c.expected) << c.speed;
        EXPECT_FLOAT_EQ(m_instance->hspeed, c.expected) << c.speed;
    }
    // Left at 1, friction would eat into the speed that gravity builds up below.
    m_instance->friction = 0;
    m_instance->speed = m_instance->hspeed = m_instance->vspeed = 0;
    m_instance->gravity = 2;
    // Two steps of gravity 2 add up to a vspeed of 4; positive is down, hence direction 270.
    Instance_ApplyFrictionGravity(m_instance);
    Instance_ApplyFrictionGravity(m_instance);
    EXPECT_NEAR(m_instance->vspeed, 4, 1e-5);
    EXPECT_EQ(m_instance->direction, 270);
}

}  // namespace

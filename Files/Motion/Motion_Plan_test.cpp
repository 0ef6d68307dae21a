// The linear and potential planners.

#include "Files/Motion/Motion_Plan.h"

#include <cmath>

#include "Files/Motion/PlannedPath.h"
#include "Files/Object/InstanceIterator.h"
#include "Files/Collision/CollisionTreeTesting.h"

namespace {

// Stands in for a script's path: it keeps the points and measures them, and ignores speed, kind
// and closing, which these tests do not look at.
class LengthPath : public PlannedPath {
public:
    void Clear() override { points.clear(); }
    void SetKind(int) override {}
    void SetClosed(bool) override {}
    void AddPoint(float x, float y, float) override { points.push_back({x, y}); }
    float GetLength() const override {
        float length = 0;
        // Starts at the second point, so a path of no points or one has length 0.
        for (size_t i = 1; i < points.size(); ++i) {
            length += std::hypot(points[i].first - points[i - 1].first, points[i].second - points[i - 1].second);
        }
        return length;
    }
    void Reverse() override {}
    std::vector<std::pair<float, float>> points;
};

// Gives each test a small mover, object 0, and a tall wall, object 1. The planner settings are
// global, so they are put back before and after each test and a changed limit cannot leak into the
// next.
class PlannerTest : public CollisionWorld {
protected:
    void SetUp() override {
        CollisionWorld::SetUp();
        g_PotentialSettings = PotentialSettings();
        BoxObject(0, BoxSprite(8, 8));
        BoxObject(1, BoxSprite(8, 64), true);
        Complete();
    }
    void TearDown() override {
        g_PotentialSettings = PotentialSettings();
        CollisionWorld::TearDown();
    }
};

TEST_F(PlannerTest, LinearStepReachesOrStopsAtTheFirstBlockedStep) {
    CInstance* mover = PlaceAt(0, 0, 0);
    // The goal is 50 away, so a step of 5 covers a tenth of each axis.
    EXPECT_FALSE(Motion_LinearStep(mover, 30, 40, 5, TARGET_ALL, false));
    EXPECT_FLOAT_EQ(mover->x, 3);
    EXPECT_FLOAT_EQ(mover->y, 4);
    EXPECT_TRUE(Motion_LinearStep(mover, 10, 4, 50, TARGET_ALL, false));  // a step past the goal lands on it
    EXPECT_EQ(mover->x, 10);
    EXPECT_EQ(mover->direction, 0);
    PlaceAt(1, 40, -20);                                                  // a wall over the goal
    EXPECT_TRUE(Motion_LinearStep(mover, 42, 4, 50, TARGET_ALL, false));  // blocked goal: reached, not moved
    EXPECT_EQ(mover->x, 10);
    // The goal is 32 away, so this step of 30 falls short and ends at x 40, inside the wall.
    EXPECT_FALSE(Motion_LinearStep(mover, 42, 4, 30, 1, true));  // toward the wall's object: blocked too
    EXPECT_EQ(mover->x, 10);
}

TEST_F(PlannerTest, PotentialStepTurnsAroundAWallWithinTheRotationLimit) {
    CInstance* mover = PlaceAt(0, 0, 28);
    PlaceAt(1, 16, 0);  // wall x 16 .. 23, y 0 .. 63, straight ahead
    mover->SetDirection(0);
    float previous = 0;
    for (int step = 0; step < 40 && mover->x < 40; ++step) {
        Motion_PotentialStep(mover, 60, 28, 2, TARGET_ALL, false);
        float turn = std::fabs(mover->direction - previous);
        // Same measure as in the planner: going from 10 to 350 is a turn of 20, not 340.
        if (turn > 180) turn = 360 - turn;
        EXPECT_LE(turn, g_PotentialSettings.maximumRotation + 1e-3) << "step " << step;
        previous = mover->direction;
    }
    // Zeros are raised to 1, while onSpot is taken as given.
    Motion_SetPotentialSettings(0, 0, 0, false);
    EXPECT_EQ(g_PotentialSettings.maximumRotation, 1);
    EXPECT_EQ(g_PotentialSettings.rotateStep, 1);
    EXPECT_EQ(g_PotentialSettings.ahead, 1);
    EXPECT_FALSE(g_PotentialSettings.onSpot);
}

TEST_F(PlannerTest, PathFormsRecordTheStepsAndPutTheInstanceBack) {
    CInstance* mover = PlaceAt(0, 0, 0);
    mover->SetDirection(45);
    LengthPath path;
    // Steps of 8 record x 0, 8 and 16; the last 4 units fit in one step, so the goal itself closes
    // the path.
    EXPECT_TRUE(Motion_LinearPath(mover, &path, 20, 0, 8, TARGET_ALL, false));
    EXPECT_EQ(path.points.front(), (std::pair<float, float>{0, 0}));
    EXPECT_EQ(path.points.back(), (std::pair<float, float>{20, 0}));
    EXPECT_EQ(mover->x, 0);
    EXPECT_NEAR(mover->direction, 45, 1e-4);

    // Refused before the path is cleared, so it still holds the points of the linear plan.
    EXPECT_FALSE(Motion_PotentialPath(mover, &path, 20, 0, 4, 0.5f, TARGET_ALL, false));  // factor below 1
    EXPECT_FALSE(Motion_LinearPath(mover, &path, 20, 0, 0, TARGET_ALL, false));           // no step
    // The straight route of 20 stays under the limit of 40, which is the distance times the
    // factor.
    EXPECT_TRUE(Motion_PotentialPath(mover, &path, 20, 0, 4, 2, TARGET_ALL, false));
    EXPECT_EQ(path.points.back(), (std::pair<float, float>{20, 0}));
    EXPECT_EQ(mover->x, 0);

    // Stuck in a wall: the path stops changing, and after a hundred such rounds the planner gives up.
    PlaceAt(1, -2, -30);
    // The wall covers x -2 to 5 around the mover, and 4 units in whatever direction still overlap
    // it, so each round can do no more than turn.
    EXPECT_FALSE(Motion_PotentialPath(mover, &path, 100, 0, 4, 1.5f, TARGET_ALL, false));
    EXPECT_EQ(mover->x, 0);
}

}  // namespace

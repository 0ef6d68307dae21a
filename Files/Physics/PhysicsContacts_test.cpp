// Collision categories, the 32-bit filter, contact recording and the collision events.

#include <map>
#include <string>

#include "Files/Physics/PhysicsTestWorld.h"
#include "Files/Variable/Variable_PhysicsGroup.h"

namespace {

using ::testing::HasSubstr;

// Supplies the falling box and floor that most of these tests share; each test declares its
// objects and pairs before calling Stack, since those decide whether the two collide.
class PhysicsContactTest : public PhysicsRoom {
protected:
    // Two boxes of 20 × 20 pixels: a static floor at y 200 and a dynamic one above it.
    void Stack(CInstance** top, CInstance** floor, int32_t topObject, int32_t floorObject) {
        *floor = PlaceAt(floorObject, 100, 200);
        // Half sizes of 10 put the floor's upper edge at y 190. The other box starts at 170 with
        // its lower edge at 180, so it falls 10 pixels and comes to rest at y 180.
        BindBox(*floor, 10, 10, 0);
        *top = PlaceAt(topObject, 100, 170);
        BindBox(*top, 10, 10, 1);
        // A resting body falls asleep and its contacts are no longer solved: keep it awake.
        BodyOfInstance(*top)->SetSleepingAllowed(false);
    }
};

TEST_F(PhysicsContactTest, TheThirtyThirdObjectInPairsGetsNoCategory) {
    CPhysicsWorld* world = MakeWorld();
    // Each object is paired with itself, which gives it the one partner it needs to qualify for a
    // category.
    for (int32_t i = 0; i < 33; ++i) Declare(i, ("thing" + std::to_string(i)).c_str())->AddEvent(EVENT_COLLISION, i, 0);
    Complete();
    // Free entries are taken in order, so object i lands in entry i and the table is full after
    // 32.
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(world->AssignCategory(i), i);
    EXPECT_TRUE(g_LastError.empty());
    EXPECT_EQ(world->AssignCategory(32), -1);
    EXPECT_THAT(g_LastError, HasSubstr("Unable to assign a collision category for object thing32.\nConsider using "
                                       "parenting to reduce collision overheads where possible."));
    EXPECT_EQ(world->AssignCategory(5), 5) << "an object keeps its entry";
}

TEST_F(PhysicsContactTest, CategoriesInTheUpperSixteenBitsStillCollide) {
    CPhysicsWorld* world = MakeWorld();
    // The self pairs make all 32 objects take an entry, so that 20 and 30 end up on bits above the
    // lower sixteen.
    for (int32_t i = 0; i < 32; ++i) Declare(i, "thing")->AddEvent(EVENT_COLLISION, i, 0);
    Object_Data(20)->AddEvent(EVENT_COLLISION, 30, 0);
    Complete();
    // Assigned in index order before any body exists; otherwise the first body made would take bit
    // 0 and the test would miss the upper bits.
    for (int32_t i = 0; i < 32; ++i) world->AssignCategory(i);
    CInstance *top = nullptr, *floor = nullptr;
    Stack(&top, &floor, 20, 30);
    EXPECT_EQ(PhysicsFixture_FilterOf(BodyOfInstance(top)->GetFixtureList())->category, 1u << 20);
    EXPECT_EQ(PhysicsFixture_FilterOf(BodyOfInstance(floor)->GetFixtureList())->category, 1u << 30);
    Frames(90);
    EXPECT_NEAR(top->y, 180, 1.0) << "the top box rests on the floor";
}

TEST_F(PhysicsContactTest, ObjectsWithoutPairsPassThroughEverything) {
    MakeWorld();
    Declare(0, "ghost");
    Declare(1, "floor");
    Complete();
    CInstance *top = nullptr, *floor = nullptr;
    Stack(&top, &floor, 0, 1);
    Frames(90);
    // The floor's lower edge is at 210, so a box past 250 has fallen right through it.
    EXPECT_GT(top->y, 250);
}

TEST_F(PhysicsContactTest, TheFilterRuleOnThirtyTwoBitsWithGroups) {
    struct Case {
        PhysicsFixtureFilter a, b;
        bool collide;
    };
    // In order: both masks agree; only one side accepts; a shared positive group overrides empty
    // masks; a shared negative group overrides matching ones; different groups fall back to the
    // masks.
    const Case cases[] = {
        {{1u << 20, 1u << 30, 0}, {1u << 30, 1u << 20, 0}, true},
        {{1u << 20, 1u << 30, 0}, {1u << 30, 0, 0}, false},
        {{0, 0, 3}, {0, 0, 3}, true},
        {{1, 1, -3}, {1, 1, -3}, false},
        {{1, 1, 2}, {1, 1, 3}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(PhysicsFilter_ShouldCollide(c.a, c.b), c.collide);
}

TEST_F(PhysicsContactTest, AChildWithOnlyItsParentsPairsSharesTheParentsCategory) {
    CPhysicsWorld* world = MakeWorld();
    Declare(0, "wall");
    Declare(1, "enemy")->AddEvent(EVENT_COLLISION, 0, 0);
    // Adds no event of its own, so its partner count equals its parent's and the climb ends at the
    // parent.
    Declare(2, "small enemy", 1);
    // The pair with itself gives the boss one partner more than its parent, which stops the climb
    // at once and earns it a separate entry.
    Declare(3, "boss", 1)->AddEvent(EVENT_COLLISION, 3, 0);
    Complete();
    const int32_t parent = world->AssignCategory(1);
    EXPECT_EQ(world->AssignCategory(2), parent);
    EXPECT_NE(world->AssignCategory(3), parent);
    EXPECT_EQ(world->Category(parent).objectIndex, 1);
}

TEST_F(PhysicsContactTest, RestingBodiesRaiseOneEventOnEachInstancePerFrame) {
    MakeWorld();
    Declare(0, "box")->AddEvent(EVENT_COLLISION, 1, 0);
    Declare(1, "floor")->AddEvent(EVENT_COLLISION, 0, 1);
    Complete();
    int boxEvents = 0, floorEvents = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) { ++boxEvents; };
    BodyOf(1) = [&](CInstance*, CInstance*) { ++floorEvents; };
    CInstance *top = nullptr, *floor = nullptr;
    Stack(&top, &floor, 0, 1);
    Frames(90);
    // Drops the events of the fall and landing, so that only resting contact is counted.
    boxEvents = floorEvents = 0;
    Frames(10, 30);  // two steps per frame
    // Twenty steps but ten events: the second step of a frame adds its manifold to the pair's
    // record instead of making another.
    EXPECT_EQ(boxEvents, 10);
    EXPECT_EQ(floorEvents, 10);
}

TEST_F(PhysicsContactTest, ManyRestingBodiesEachRaiseOneEventPerFrameOverTwoSteps) {
    MakeWorld();
    Declare(0, "box")->AddEvent(EVENT_COLLISION, 1, 0);
    Declare(1, "floor")->AddEvent(EVENT_COLLISION, 0, 1);
    Complete();
    std::map<CInstance*, int> boxEvents;
    int floorEvents = 0;
    BodyOf(0) = [&](CInstance* self, CInstance*) { ++boxEvents[self]; };
    BodyOf(1) = [&](CInstance*, CInstance*) { ++floorEvents; };
    // 150 boxes side by side on one long floor: far more fixture pairs than the first table holds.
    constexpr int kBoxes = 150;
    // Reaches from -50 to 4550, enough for boxes centred from 0 to 4470. Their spacing of 30
    // leaves gaps of 10 pixels, so boxes touch the floor but not each other.
    CInstance* floor = PlaceAt(1, 2250, 200);
    BindBox(floor, 2300, 10, 0);
    for (int i = 0; i < kBoxes; ++i) {
        CInstance* box = PlaceAt(0, 30.0f * static_cast<float>(i), 179);
        // The lower edge starts at 189, one pixel above the floor, so all boxes settle quickly.
        BindBox(box, 10, 10, 1);
        BodyOfInstance(box)->SetSleepingAllowed(false);
    }
    // With 150 pairs in a frame the slot table grows at the 33rd, 65th and 129th record, from 64
    // to 512 slots, so entries must survive being placed anew.
    Frames(60);
    boxEvents.clear();
    floorEvents = 0;
    Frames(3, 30);  // two steps per frame: each pair's second step merges into its record
    EXPECT_EQ(floorEvents, 3 * kBoxes);
    ASSERT_EQ(boxEvents.size(), static_cast<size_t>(kBoxes));
    // Checked per box, because a lost pair and a doubled one could cancel out in the floor's
    // total.
    for (const auto& [box, events] : boxEvents) EXPECT_EQ(events, 3);
    // The dispatch must use up every record, or old contacts would be raised again in the next
    // frame.
    EXPECT_EQ(Physics_CurrentWorld()->ContactCount(), 0);
}

TEST_F(PhysicsContactTest, TheCollisionVariablesGiveTheManifoldPointsInPixels) {
    MakeWorld();
    Declare(0, "box")->AddEvent(EVENT_COLLISION, 1, 0);
    Declare(1, "floor");
    Complete();
    CInstance *top = nullptr, *floor = nullptr;
    Stack(&top, &floor, 0, 1);
    Frames(90);
    double points = -1, x0 = 0, x1 = 0, y0 = 0, normalY = 0;
    // The variables are read inside the event because the current contact exists only while it
    // runs.
    BodyOf(0) = [&](CInstance* self, CInstance*) {
        g_PhysicsVariableHost.get(self, PhysicsVariable::CollisionPoints, 0, &points);
        g_PhysicsVariableHost.get(self, PhysicsVariable::CollisionX, 0, &x0);
        g_PhysicsVariableHost.get(self, PhysicsVariable::CollisionX, 1, &x1);
        g_PhysicsVariableHost.get(self, PhysicsVariable::CollisionY, 0, &y0);
        g_PhysicsVariableHost.get(self, PhysicsVariable::ColNormalY, 1, &normalY);
        double beyond = 0;
        // A box lying flat gives two points, so index 2 is the first one out of range.
        EXPECT_FALSE(g_PhysicsVariableHost.get(self, PhysicsVariable::CollisionX, 2, &beyond));
    };
    Frames(1);
    EXPECT_EQ(points, 2);
    // The contact spans the box's width, 100 ± 10. Minimum and maximum are used because the order
    // of the two points is not fixed.
    EXPECT_NEAR(std::min(x0, x1), 90, 0.5);
    EXPECT_NEAR(std::max(x0, x1), 110, 0.5);
    EXPECT_NEAR(y0, 190, 0.5);
    // The sign depends on which fixture Box2D calls A, so only the length along y is checked.
    EXPECT_NEAR(std::fabs(normalY), 1, 1e-4);
    double outside = -1;
    g_PhysicsVariableHost.get(top, PhysicsVariable::CollisionPoints, 0, &outside);
    EXPECT_EQ(outside, 0) << "outside the dispatch there is no current contact";
}

TEST_F(PhysicsContactTest, AFixtureRemovedBeforeTheDispatchRaisesNoEvent) {
    CPhysicsWorld* world = MakeWorld();
    Declare(0, "box")->AddEvent(EVENT_COLLISION, 1, 0);
    Declare(1, "floor");
    Complete();
    int events = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) { ++events; };
    CInstance *top = nullptr, *floor = nullptr;
    Stack(&top, &floor, 0, 1);
    Frames(90);
    // Record one step's contacts by hand, then remove the floor's fixture before they are raised.
    world->World()->Step(1.0f / 60, 10, 10);
    // Stepping the Box2D world directly records contacts without dispatching them. The check makes
    // sure there is something to skip; otherwise the test would pass for nothing.
    ASSERT_GT(world->ContactCount(), 0);
    // The settling frames have already raised events, which must not count here.
    events = 0;
    PhysicsObject_Of(floor)->RemoveFixture(0);
    world->RaiseCollisionEvents();
    EXPECT_EQ(events, 0);
}

TEST_F(PhysicsContactTest, SensorsAreRecordedWhenTheyBeginToTouch) {
    MakeWorld(0.1f, 60, 0, 0);
    Declare(0, "probe")->AddEvent(EVENT_COLLISION, 1, 0);
    Declare(1, "zone");
    Complete();
    int events = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) { ++events; };
    CInstance* zone = PlaceAt(1, 100, 100);
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetBoxShape(5, 5);
    fixture->sensor = true;
    // The zone and the probe share a centre, so they overlap from the first step.
    Physics_CurrentWorld()->CreateBody(fixture, zone, 0, 0);
    CInstance* probe = PlaceAt(0, 100, 100);
    BindBox(probe, 1, 1, 1);
    Frames(5);
    // One event over five frames, because a sensor contact is recorded when it begins and not
    // again while the overlap lasts.
    EXPECT_EQ(events, 1);
}

}  // namespace

// The world's stepping, bodies of instances and fixture definitions.

#include <cmath>

#include "Files/Physics/PhysicsTestWorld.h"
#include "Files/Variable/Variable_PhysicsGroup.h"
#include "tests/support/ExitCatcher.h"

namespace {

using ::testing::HasSubstr;

// A function-local static, because RecordStep is installed as a plain function pointer and cannot
// capture a test's own vector. It outlives a single test, so SetUp empties it.
std::vector<float>& Steps() {
    static std::vector<float> steps;
    return steps;
}
// Notes the time step and then runs the library's real step, so bodies still move and tests that
// drop or push things work with the recorder in place. The iteration count is passed on but not
// recorded.
void RecordStep(b2World* world, float timeStep, int32_t iterations) {
    Steps().push_back(timeStep);
    PhysicsWorld_LibraryStep(world, timeStep, iterations);
}

class PhysicsWorldTest : public PhysicsRoom {
protected:
    // The base set-up runs first and the recorder goes in last, so nothing the base does to
    // g_PhysicsStep can replace it.
    void SetUp() override {
        PhysicsRoom::SetUp();
        Steps().clear();
        g_PhysicsStep = RecordStep;
    }
};

// A frame advances the world by 1/frameRate seconds, cut into steps of 1/updateSpeed with a
// shorter one for the remainder. At 45 and 30 that is 45/30 = 1.5 steps: a full 1/45 and then
// 0.5/45, together 1/30 s. At 30 and 60 just half a step of 1/30 is due. A zero on either side
// gives no step, which also keeps the division by it out of play.
TEST_F(PhysicsWorldTest, EachFrameTakesTheStepsItsUpdateSpeedAsksForAtTheFrameRate) {
    struct Case {
        int32_t updateSpeed, frameRate;
        std::vector<float> steps;
    };
    const Case cases[] = {
        {60, 60, {1.0f / 60}},
        {30, 60, {0.5f / 30}},
        {60, 30, {1.0f / 60, 1.0f / 60}},
        {45, 30, {1.0f / 45, 0.5f / 45}},
        {0, 60, {}},
        {60, 0, {}},
    };
    for (const Case& c : cases) {
        CPhysicsWorld* world = MakeWorld(0.1f, c.updateSpeed);
        // Emptied after the world is made, so that what is counted below comes from this one
        // Update.
        Steps().clear();
        world->Update(c.frameRate, false);
        // An assertion rather than an expectation, because the loop below indexes Steps() up to
        // the expected size.
        ASSERT_EQ(Steps().size(), c.steps.size()) << c.updateSpeed << " at " << c.frameRate;
        for (size_t i = 0; i < c.steps.size(); ++i) EXPECT_FLOAT_EQ(Steps()[i], c.steps[i]) << c.updateSpeed;
        // The world goes before the next case makes its own, and the room's pointer is cleared by
        // hand so that it does not keep pointing at a destroyed world.
        g_RoomServices.destroyPhysicsWorld(world);
        m_croom->physicsWorld = nullptr;
    }
}

// Stepping and copying back are separate parts of Update: an update speed of 0 drops the first and
// keeps the second, while pausing drops both.
TEST_F(PhysicsWorldTest, SpeedZeroStillCopiesBackAndPausedWorldsNeitherStepNorCopy) {
    CPhysicsWorld* world = MakeWorld(0.1f, 0);
    CObject* ball = Declare(0, "ball");
    Complete();
    CInstance* instance = PlaceAt(0, 100, 50);
    BindCircle(instance, 8, 1);
    // Moves the body without touching the instance, so the instance can reach the new place only
    // through the copy back. At scale 0.1 the body's (20, 30) is (200, 300) in the room.
    BodyOfInstance(instance)->SetTransform(b2Vec2(20, 30), 0);
    world->Update(60, false);
    EXPECT_TRUE(Steps().empty());
    EXPECT_NEAR(instance->x, 200, 1e-3);
    EXPECT_NEAR(instance->y, 300, 1e-3);

    world->SetUpdateSpeed(60);
    world->SetPaused(true);
    // If this position were copied, the instance would land at (10, 10); staying at 200 shows that
    // the pause stopped the copy and not just the step.
    BodyOfInstance(instance)->SetTransform(b2Vec2(1, 1), 0);
    world->Update(60, false);
    EXPECT_TRUE(Steps().empty());
    EXPECT_NEAR(instance->x, 200, 1e-3) << "a paused world copies nothing back";
    (void)ball;
}

// Two different failures are told apart: a current room without a world, and no current room at
// all. The second is reported in the same words by the update-speed and the create built-ins.
TEST_F(PhysicsWorldTest, WorldBuiltinsNameWhatIsMissing) {
    Call("physics_world_gravity", {0, 5});
    EXPECT_THAT(g_LastError, HasSubstr("The current room does not have a physics world representation"));
    Call("physics_pause_enable", {1});
    EXPECT_THAT(g_LastError, HasSubstr("physics_pause_enable() The current room does not have a physics world"));
    // Takes the current room away for the next two calls; it is put back below, because
    // physics_world_create needs a room to hold the new world.
    Room_SetCurrent(nullptr, -1);
    Call("physics_world_update_speed", {30});
    EXPECT_THAT(g_LastError, HasSubstr("No room is available to create a physics world for"));
    Call("physics_world_create", {0.1});
    EXPECT_THAT(g_LastError, HasSubstr("No room is available to create a physics world for"));
    Room_SetCurrent(m_croom, 0);

    // Created once; a second call only changes scale and update speed and keeps the bodies.
    Call("physics_world_create", {0.1});
    CPhysicsWorld* world = Physics_CurrentWorld();
    ASSERT_NE(world, nullptr);
    Declare(0, "thing");
    Complete();
    CInstance* instance = PlaceAt(0, 10, 10);
    BindCircle(instance, 4, 1);
    // The same pointer, the new scale and a physics object still on the instance together show
    // that the existing world was changed in place and not replaced.
    Call("physics_world_create", {0.5});
    EXPECT_EQ(Physics_CurrentWorld(), world);
    EXPECT_FLOAT_EQ(world->Scale(), 0.5f);
    EXPECT_NE(PhysicsObject_Of(instance), nullptr);
}

// Box2D does not apply gravity to a sleeping body, so without the wake-up a resting body would
// ignore the new gravity until something else disturbed it.
TEST_F(PhysicsWorldTest, NonZeroGravityWakesSleepingDynamicBodiesAndZeroDoesNot) {
    CPhysicsWorld* world = MakeWorld(0.1f, 60, 0, 0);
    Declare(0, "thing");
    Complete();
    CInstance* instance = PlaceAt(0, 10, 10);
    BindCircle(instance, 4, 1);
    b2Body* body = BodyOfInstance(instance);
    // Put to sleep by hand, so the test need not wait for the body to settle. The world starts
    // with zero gravity, which makes the first SetGravity a call that changes nothing.
    body->SetAwake(false);
    world->SetGravity(0, 0);
    EXPECT_FALSE(body->IsAwake());
    world->SetGravity(0, 3);
    EXPECT_TRUE(body->IsAwake());
}

TEST_F(PhysicsWorldTest, ACopiedWorldHasTheSettingsAndNoBodies) {
    CPhysicsWorld* world = MakeWorld(0.25f, 45, 1, 2);
    world->SetIterations(4);
    Declare(0, "thing");
    Complete();
    BindCircle(PlaceAt(0, 10, 10), 4, 1);
    // The room hook's result is cast back to the world type. The copy is not attached to the room
    // here, so the test has to destroy it itself.
    auto* copy = static_cast<CPhysicsWorld*>(g_RoomServices.copyPhysicsWorld(world));
    EXPECT_FLOAT_EQ(copy->Scale(), 0.25f);
    EXPECT_EQ(copy->UpdateSpeed(), 45);
    EXPECT_EQ(copy->Iterations(), 4);
    // Gravity reads back from the library's world as the (1, 2) it was given, not multiplied by
    // the scale of 0.25.
    EXPECT_EQ(copy->World()->GetGravity(), b2Vec2(1, 2));
    EXPECT_EQ(copy->World()->GetBodyCount(), 0);
    g_RoomServices.destroyPhysicsWorld(copy);
    EXPECT_FALSE(PhysicsWorld_IsLive(copy));
    // A handle that is no longer a world is ignored.
    g_RoomServices.destroyPhysicsWorld(copy);
}

// ---- bodies ----

TEST_F(PhysicsWorldTest, ABodyStartsAtTheRotatedOffsetAndCopiesBackToTheInstance) {
    MakeWorld(0.1f, 60, 0, 0);
    Declare(0, "thing");
    Complete();
    CInstance* instance = PlaceAt(0, 100, 50);
    instance->SetImageAngle(90);
    // The result is the fixture's index on the body, 0 for the first. At an image angle of 90 the
    // offset (10, 0) becomes (0, 10), so the body starts at room position (100, 60), which is (10,
    // 6) at scale 0.1.
    EXPECT_EQ(BindBox(instance, 5, 5, 0, 10, 0), 0);
    b2Body* body = BodyOfInstance(instance);
    EXPECT_NEAR(body->GetPosition().x, 10, 1e-4);
    EXPECT_NEAR(body->GetPosition().y, 6, 1e-4);
    // Image angles are in degrees and run the other way from body angles, so 90 becomes minus a
    // quarter turn in radians.
    EXPECT_NEAR(body->GetAngle(), -kPhysicsPi / 2, 1e-6);
    // Copying back has to undo the offset as well as the scale. Without that the instance would
    // jump from y 50 to the body's 60 on the first frame.
    Frames(1);
    EXPECT_NEAR(instance->x, 100, 1e-3);
    EXPECT_NEAR(instance->y, 50, 1e-3);
    EXPECT_NEAR(instance->imageAngle, 90, 1e-3);
    // The copy writes a new position, so the cached bounding box has to be marked for rebuilding.
    EXPECT_TRUE(instance->instanceFlags & INSTANCE_BBOX_DIRTY);
    // A second fixture joins the same body without moving it.
    EXPECT_EQ(BindBox(instance, 2, 2, 0, 50, 50), 1);
    EXPECT_EQ(BodyOfInstance(instance), body);
    EXPECT_NEAR(body->GetPosition().x, 10, 1e-4);
}

// Density is looked at first: above zero the body is dynamic, even with the kinematic flag set.
// With zero density the flag chooses between kinematic and static.
TEST_F(PhysicsWorldTest, TheFixtureDecidesTheBodyKindAndVelocityMakesAStaticBodyKinematic) {
    MakeWorld();
    Declare(0, "thing");
    Complete();
    struct Case {
        float density;
        bool kinematic;
        b2BodyType kind;
    };
    for (const Case& c : {Case{0, true, b2_kinematicBody}, Case{0.5f, true, b2_dynamicBody},
                          Case{0.5f, false, b2_dynamicBody}, Case{0, false, b2_staticBody}}) {
        CInstance* instance = PlaceAt(0, 10, 10);
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        fixture->SetCircleShape(1);
        fixture->density = c.density;
        fixture->kinematic = c.kinematic;
        Physics_CurrentWorld()->CreateBody(fixture, instance, 0, 0);
        EXPECT_EQ(BodyOfInstance(instance)->GetType(), c.kind) << c.density << " " << c.kinematic;
    }
    CInstance* still = PlaceAt(0, 10, 10);
    BindBox(still, 4, 4, 0);
    // Writing a velocity of zero must leave the static body as it is; only the non-zero write
    // below changes its kind.
    g_PhysicsVariableHost.set(still, PhysicsVariable::LinearVelocityX, 0);
    EXPECT_EQ(BodyOfInstance(still)->GetType(), b2_staticBody);
    // Box2D ignores a velocity set on a static body, so the body has to become kinematic before
    // the value can take hold. The 20 room units arrive as 2 in the library's units.
    g_PhysicsVariableHost.set(still, PhysicsVariable::LinearVelocityX, 20);
    EXPECT_EQ(BodyOfInstance(still)->GetType(), b2_kinematicBody);
    EXPECT_NEAR(BodyOfInstance(still)->GetLinearVelocity().x, 2, 1e-5);
}

TEST_F(PhysicsWorldTest, PhysicsVariablesReadAndWriteTheBodyInRoomUnits) {
    MakeWorld(0.1f, 30, 0, 0);
    m_croom->speed = 30;
    Declare(0, "thing");
    Complete();
    CInstance* instance = PlaceAt(0, 10, 10);
    BindCircle(instance, 4, 1);
    double value = 0;
    // Rotation is in degrees but keeps the body's direction: 180 is stored as plus pi, whereas an
    // image angle changes sign on its way to the body.
    g_PhysicsVariableHost.set(instance, PhysicsVariable::Rotation, 180);
    EXPECT_FLOAT_EQ(BodyOfInstance(instance)->GetAngle(), 3.1415927f);
    ASSERT_TRUE(g_PhysicsVariableHost.get(instance, PhysicsVariable::Rotation, 0, &value));
    EXPECT_NEAR(value, 180, 1e-4);
    // 320 room units at scale 0.1 are 32 in the library's units, and reading divides by the scale
    // again.
    g_PhysicsVariableHost.set(instance, PhysicsVariable::PositionX, 320);
    EXPECT_NEAR(BodyOfInstance(instance)->GetPosition().x, 32, 1e-4);
    ASSERT_TRUE(g_PhysicsVariableHost.get(instance, PhysicsVariable::PositionX, 0, &value));
    EXPECT_NEAR(value, 320, 1e-3);
    // The read still succeeds outside a collision and answers 0, so scripts may ask at such a
    // time.
    ASSERT_TRUE(g_PhysicsVariableHost.get(instance, PhysicsVariable::CollisionPoints, 0, &value));
    EXPECT_EQ(value, 0) << "no contact is being reported";
}

// The instance's own body from its object's physics properties, and the hook start-up installs.
TEST_F(PhysicsWorldTest, AnObjectsPolygonBecomesTheInstancesBody) {
    CPhysicsWorld* world = MakeWorld();
    CObject* crate = Declare(0, "crate");
    crate->usesPhysics = true;
    crate->physicsShape = 1;
    // The square's corners in room units, clockwise on screen with y growing downwards. Ten units
    // at scale 0.1 make a side of 1 m.
    crate->physicsPoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A density above zero is what makes the resulting body dynamic.
    crate->physicsDensity = 0.5f;
    Complete();
    // Answers one frame whatever the sprite index, so the test needs no loaded sprite.
    g_InstanceHooks.spriteFrameCount = [](int32_t) { return 1; };
    CInstance* instance = PlaceAt(0, 30, 40);
    g_InstanceHooks.createPhysicsBody(instance, world);
    b2Body* body = BodyOfInstance(instance);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_NEAR(body->GetMass(), 0.5f * 1.0f, 1e-4);  // 1 m² at scale 0.1
    // Both sides of the link must go: the instance's pointer to its physics object, and the body
    // in the library's world.
    g_InstanceHooks.destroyPhysics(instance);
    EXPECT_EQ(instance->physicsObject, nullptr);
    EXPECT_EQ(world->World()->GetBodyCount(), 0);
}

// ---- fixtures ----

TEST_F(PhysicsWorldTest, FixtureIdsStartAtOneAndAreNeverReused) {
    EXPECT_EQ(Call("physics_fixture_create", {}), 1);
    EXPECT_EQ(Call("physics_fixture_create", {}), 2);
    Call("physics_fixture_delete", {2});
    Call("physics_fixture_delete", {77});  // unknown: ignored silently
    EXPECT_TRUE(g_LastError.empty());
    // Number 2 was freed but 3 is handed out, so a script still holding 2 gets an error instead of
    // changing somebody else's fixture.
    EXPECT_EQ(Call("physics_fixture_create", {}), 3);
    Call("physics_fixture_set_density", {2, 1});
    EXPECT_THAT(g_LastError, HasSubstr("The physics fixture does not exist"));
}

TEST_F(PhysicsWorldTest, PolygonPointsMustRunClockwiseAndConvexUpToEight) {
    MakeWorld(1.0f);
    const double id = Call("physics_fixture_create", {});
    Call("physics_fixture_set_polygon_shape", {id});
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}})
        Call("physics_fixture_add_point", {id, double(x), double(y)});
    EXPECT_TRUE(g_LastError.empty()) << g_LastError;
    EXPECT_EQ(PhysicsFixture_Find(int32_t(id))->points.size(), 4u);

    // Eight is the most; a ninth is refused with a report.
    const double octagon = Call("physics_fixture_create", {});
    Call("physics_fixture_set_polygon_shape", {octagon});
    // The ninth point, at i = 8, is a full turn round and falls on the first one again. It is
    // refused with a message but does not end the game, and the eight points already there stay.
    for (int i = 0; i < 9; ++i) {
        const double a = i * 2 * 3.14159265 / 8;  // clockwise on screen (y grows downwards)
        Call("physics_fixture_add_point", {octagon, 100 * std::cos(a), 100 * std::sin(a)});
    }
    EXPECT_THAT(
        g_LastError,
        HasSubstr("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points"));
    EXPECT_EQ(PhysicsFixture_Find(int32_t(octagon))->points.size(), 8u);

    // (0,10) before (10,10) turns the square anti-clockwise: a fatal error naming the fixture.
    const double bad = Call("physics_fixture_create", {});
    Call("physics_fixture_set_polygon_shape", {bad});
    Call("physics_fixture_add_point", {bad, 0, 0});
    Call("physics_fixture_add_point", {bad, 10, 0});
    // Still accepted, as (0,0), (10,0), (0,10) is a clockwise triangle. The next point breaks the
    // order: from (0,10) to (10,10) the outline turns the other way, with a cross product of -10*0
    // - 10*10 = -100, where the corner before it gave +100.
    Call("physics_fixture_add_point", {bad, 0, 10});
    ExitCatcher catcher;
    // The fatal error asks the game to exit; the catcher turns that into a value, so the test goes
    // on and can read the message.
    const auto exit = ExitCatcher::Run([&] { Call("physics_fixture_add_point", {bad, 10, 10}); });
    ASSERT_TRUE(exit.has_value());
    // Number 3 because this is the third fixture created in the test, after the square and the
    // octagon.
    EXPECT_THAT(g_LastError, HasSubstr("ERROR: The polygon shape for fixture 3 is concave or ordered anti-clockwise"));
}

// The limit of eight belongs to polygons; a chain takes all twenty points.
TEST_F(PhysicsWorldTest, ChainsGrowPastEightPointsAndShapeSettersStartEmpty) {
    MakeWorld(1.0f);
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetChainShape(false);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(fixture->AddPoint(float(i), 0));
    // Goes from the chain through an edge to a polygon. A point left over from an earlier shape
    // would become a corner of the new one.
    fixture->SetEdgeShape(0, 0, 1, 1);
    fixture->SetPolygonShape();
    EXPECT_TRUE(fixture->points.empty());
    fixture->SetCircleShape(1);
    EXPECT_FALSE(fixture->AddPoint(1, 1)) << "circles take no points";
    CPhysicsFixture* none = PhysicsFixture_Create();
    ExitCatcher catcher;
    // A fixture without a shape is a fatal error, unlike the circle above, which merely refuses
    // the point and returns false.
    EXPECT_TRUE(ExitCatcher::Run([&] { none->AddPoint(1, 1); }).has_value());
    EXPECT_THAT(g_LastError, HasSubstr("physics_fixture_add_point called without shape having been set"));
}

// Goes through the reasons for refusal one after another, mending the last one before trying the
// next. Each refused bind returns -1, which cannot be mistaken for a fixture index, as those start
// at 0.
TEST_F(PhysicsWorldTest, BindingNeedsAFixtureAWorldAndAPolygonOfThreePoints) {
    Declare(0, "wall");
    Complete();
    CInstance* instance = PlaceAt(0, 10, 10);
    EXPECT_EQ(Call("physics_fixture_bind", {42, -1}, instance), -1);
    EXPECT_THAT(g_LastError, HasSubstr("The physics fixture does not exist"));
    const double id = Call("physics_fixture_create", {});
    EXPECT_EQ(Call("physics_fixture_bind", {id, -1}, instance), -1);
    EXPECT_THAT(g_LastError, HasSubstr("Cannot bind a fixture if no physics world exists for the current room"));

    MakeWorld();
    Call("physics_fixture_set_polygon_shape", {id});
    Call("physics_fixture_add_point", {id, 0, 0});
    Call("physics_fixture_add_point", {id, 10, 0});
    // Two points are one short of a polygon. The message names the instance's object, and the
    // refused bind must not leave a half-made physics object behind.
    EXPECT_EQ(Call("physics_fixture_bind", {id, -1}, instance), -1);
    EXPECT_THAT(g_LastError, HasSubstr("Too few vertices in polygon shape fixture for wall"));
    EXPECT_EQ(instance->physicsObject, nullptr);
}

TEST_F(PhysicsWorldTest, DegenerateShapesBindWithoutUpsettingTheLibrary) {
    MakeWorld(1.0f);
    Declare(0, "thing");
    Complete();
    // Three points on a line pass the winding check; the body takes the library's fallback box.
    CPhysicsFixture* line = PhysicsFixture_Create();
    line->SetPolygonShape();
    // The cross product of three points on a line is zero, so no turn in the wrong direction is
    // found.
    for (float x : {0.0f, 1.0f, 2.0f}) line->AddPoint(x, 0);
    line->density = 1;
    EXPECT_EQ(Physics_CurrentWorld()->CreateBody(line, PlaceAt(0, 0, 0), 0, 0), 0);
    // A box of no size and dynamic: the mass stays finite.
    CPhysicsFixture* flat = PhysicsFixture_Create();
    flat->SetBoxShape(0, 0);
    flat->density = 1;
    CInstance* instance = PlaceAt(0, 0, 0);
    EXPECT_EQ(Physics_CurrentWorld()->CreateBody(flat, instance, 0, 0), 0);
    // A box of no size has zero area, and dividing by such an area or mass would give a NaN or an
    // infinity that spreads into the body's position.
    EXPECT_TRUE(std::isfinite(BodyOfInstance(instance)->GetMass()));
    // Inertia below the centre's share: the body turns without inertia instead of failing.
    BodyOfInstance(instance)->SetFixedRotation(false);
    // Box2D takes inertia about the body's origin and subtracts mass times the squared distance of
    // the centre: 1 - 2 * (25 + 25) = -99. A negative inertia has no usable inverse. The rotation
    // must not be fixed, or the library would skip this calculation.
    PhysicsObject_Of(instance)->SetMassData(2, 5, 5, 1);
    EXPECT_TRUE(std::isfinite(BodyOfInstance(instance)->GetInertia()));
}

TEST_F(PhysicsWorldTest, AnOpenChainStopsACircleDroppedOnEitherSide) {
    Declare(0, "floor");
    CObject* ball = Declare(1, "ball");
    ball->AddEvent(EVENT_COLLISION, 0, 0);
    Complete();
    // Positive gravity drops the circle from above the chain and negative gravity lifts it from
    // below, so both sides of the line are tried.
    for (float gravity : {10.0f, -10.0f}) {
        CPhysicsWorld* world = MakeWorld(0.1f, 60, 0, gravity);
        CInstance* chain = PlaceAt(0, 0, 200);
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        fixture->SetChainShape(false);
        // Points given straight to the fixture are in the library's units, so the scale is applied
        // here by hand: 0, 10, 20 and 30 for a chain 300 room units long.
        for (float x : {0.0f, 100.0f, 200.0f, 300.0f}) fixture->AddPoint(x * 0.1f, 0);
        world->CreateBody(fixture, chain, 0, 0);
        CInstance* circle = PlaceAt(1, 150, gravity > 0 ? 150.0f : 250.0f);
        BindCircle(circle, 5, 1);
        // The circle has 45 units, or 4.5 m, to go; at 10 m/s² that takes about 0.95 s, some 57
        // steps at 60 a second, which leaves ample time to settle.
        Frames(180);
        // At rest the centre is one radius from the chain: 200 - 5 = 195 above it and 200 + 5 =
        // 205 below.
        EXPECT_NEAR(circle->y, gravity > 0 ? 195 : 205, 1.5) << "gravity " << gravity;
        g_RoomServices.destroyPhysicsWorld(world);
        m_croom->physicsWorld = nullptr;
        EXPECT_EQ(circle->physicsObject, nullptr) << "the world took its bodies with it";
    }
}

TEST_F(PhysicsWorldTest, RemovingAndReadingFixturesOfABody) {
    MakeWorld();
    Declare(0, "thing");
    Complete();
    CInstance* instance = PlaceAt(0, 10, 10);
    BindBox(instance, 4, 4, 2);
    EXPECT_EQ(Call("physics_get_density", {0}, instance), 2);
    // A negative friction is stored as 0.
    Call("physics_set_friction", {0, -1}, instance);
    EXPECT_EQ(Call("physics_get_friction", {0}, instance), 0);
    // The result counts as an answer in three ways: 0 when the body has no fixture at that index,
    // 1 when one was removed, and -1 when the target matches no instance.
    EXPECT_EQ(Call("physics_remove_fixture", {-1, 5}, instance), 0);
    EXPECT_EQ(Call("physics_remove_fixture", {-1, 0}, instance), 1);
    // Removing the last fixture leaves the body in place with an empty list.
    EXPECT_EQ(BodyOfInstance(instance)->GetFixtureList(), nullptr);
    EXPECT_EQ(Call("physics_remove_fixture", {7, 0}, instance), -1) << "no instance of the target";
    CInstance* bare = PlaceAt(0, 0, 0);
    // Without a body the getter reports an error and returns -1 instead of failing.
    EXPECT_EQ(Call("physics_get_density", {0}, bare), -1);
    EXPECT_THAT(g_LastError, HasSubstr("The instance does not have an associated physics representation"));
}

}  // namespace

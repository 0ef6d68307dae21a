// test-runs: parts
// The doors: when the room changes after a touch or an examine, where the player then stands, what
// each variant adds (sounds, its own animation, no move, a path), the elements that keep in front
// of or behind the player, the nexus door picture and the lantern-revealed ink doors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

constexpr int kReverseBeginning = 24, kInkHallway = 30;
constexpr int kCheckProbe = obj::object_check;

class Doors : public FirstWorldTest {
protected:
    // A door in the closed room leading to the reverse underground's first room at (200, 300).
    CInstance* MakeDoor(int object, double x = 600, double y = 400) {
        CInstance* door = Make(object, x, y);
        Slot(door, VAR_targetroom) = Real(kReverseBeginning);
        Slot(door, VAR_targetX) = Real(200);
        Slot(door, VAR_targetY) = Real(300);
        return door;
    }
};

// How a door is set off, how many sub-images its animation has and how many frames then pass
// before the room changes.
struct TimingCase {
    const char* name;
    int object;
    bool examined;          // by the probe; else the player walks onto it
    int oneFrameFade;       // the departure sprite is given a single sub-image
    int framesToSwitch;     // after the frame of the touch
    double lastDrawnImage;  // the sub-image shown in the frame before the switch; -1: none
};

class DoorTiming : public Doors, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(DoorTiming, TheRoomChangesWhenTheAnimationReachesItsLastSubImage) {
    DrawNoPixels();
    const TimingCase& c = GetParam();
    StartIn(kClosedRoom);
    if (c.oneFrameFade) {
        Call("sprite_assign", {Real(44), Real(41)});
        ASSERT_EQ(Call("sprite_get_number", {Real(44)}), 1);
    }
    CInstance* door = MakeDoor(c.object);
    // A character that would outlive the switch if the door did not destroy it.
    CInstance* npc = Make(obj::npc, 900, 100);
    Set(npc, "persistent", 1);

    // Frame c: the touch.
    if (c.examined) {
        Collide(door, kCheckProbe);
    } else {
        PlacePlayer(610, 410);
        ASSERT_FALSE(Step(1)) << Console();
    }
    ASSERT_EQ(Var(door, VAR_transition_play), 1) << c.name;
    EXPECT_EQ(Global(VAR_still), 1);
    EXPECT_EQ(Global(VAR_doTransitionPlay), 1);

    if (c.framesToSwitch > 1) ASSERT_FALSE(Step(c.framesToSwitch - 1)) << Console();
    ASSERT_EQ(Room(), kClosedRoom) << c.name;
    if (c.lastDrawnImage >= 0) {
        EXPECT_EQ(std::floor(Var(door, VAR_transition_frame)), c.lastDrawnImage) << c.name;
        EXPECT_LT(Var(door, VAR_transition_frame), Var(door, VAR_transition_length)) << c.name;
    }
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Room(), kReverseBeginning) << c.name;
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 200) << c.name;
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 300) << c.name;
    // The player's room end wrote its own, new position after the door wrote the door's.
    EXPECT_EQ(Global(VAR_lastX), 200) << c.name;
    EXPECT_EQ(Global(VAR_lastY), 300) << c.name;
    EXPECT_EQ(Count(obj::npc), 0) << c.name;
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Sprite 44 has 68 sub-images, four steps each; sprite 46 has 8, one step each.
const TimingCase kTimings[] = {
    {"walked_into_plain_door", obj::object_door, false, 0, 4 * 67, 66},
    {"plain_door_with_a_one_frame_fade", obj::object_door, false, 1, 1, -1},
    {"examined_check_door", obj::object_CheckDoor, true, 0, 4 * 67, 66},
    {"examined_literal_door", obj::object_literalDoor, true, 0, 4 * 67, 66},
    {"examined_instant_door", obj::object_instantCheckdoor, true, 0, 4 * 67, 66},
    {"examined_nexus_door", obj::object_nexusDoor, true, 0, 7, 6},
};

INSTANTIATE_TEST_SUITE_P(Doors, DoorTiming, ::testing::ValuesIn(kTimings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Doors, AStandingPlayerStartsOneTransitionAndCannotWalkOff) {
    DrawNoPixels();
    StartIn(kClosedRoom);
    CInstance* door = MakeDoor(obj::object_door);
    PlacePlayer(610, 410);
    KeyDown(39);
    ASSERT_FALSE(Step(40)) << Console();
    KeyUp(39);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 611);  // the step of the touch came before it
    EXPECT_EQ(Var(door, VAR_transition_sprite), 44);
    EXPECT_EQ(Var(door, VAR_transition_length), 67);
    EXPECT_EQ(Var(door, VAR_transition_frame), 39 * 0.25);
}

TEST_F(Doors, WalkingIntoAnExamineDoorDoesNothing) {
    DrawNoPixels();
    StartIn(kClosedRoom);
    for (int object : {obj::object_CheckDoor, obj::object_literalDoor, obj::object_nexusDoor,
                       obj::object_instantCheckdoor, obj::object_elevatorCheckDoor}) {
        CInstance* door = MakeDoor(object);
        PlacePlayer(610, 410);
        ASSERT_FALSE(Step(20)) << Console();
        EXPECT_EQ(Var(door, VAR_transition_play), 0) << object;
        EXPECT_EQ(Global(VAR_still), 0) << object;
        EXPECT_EQ(Room(), kClosedRoom) << object;
        Call("instance_destroy", {Real(Get(door, "id"))});
        PlacePlayer(1100, 600);
        ASSERT_FALSE(Step(1)) << Console();
    }
}

// The sound starts in the step after the examine and is played once by the door, however often it
// is examined.
TEST_F(Doors, TheLiteralAndNexusDoorsPlayTheirSoundOnce) {
    DrawNoPixels();
    struct SoundDoor {
        int object;
        int sound;
    };
    StartIn(kClosedRoom);
    for (SoundDoor d : {SoundDoor{obj::object_literalDoor, 1}, SoundDoor{obj::object_nexusDoor, 4}}) {
        CInstance* door = MakeDoor(d.object);
        Collide(door, kCheckProbe);
        EXPECT_EQ(Playing(d.sound), 0) << d.object;
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Playing(d.sound), 1) << d.object;
        EXPECT_EQ(Var(door, VAR_canPlaySound), 0) << d.object;
        Collide(door, kCheckProbe);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Playing(d.sound), 1) << d.object;
        Call("instance_destroy", {Real(Get(door, "id"))});
    }
}

TEST_F(Doors, TheNexusDoorShowsSprite46AtOneSubImageAStep) {
    DrawNoPixels();
    StartIn(kClosedRoom);
    CInstance* door = MakeDoor(obj::object_nexusDoor);
    Collide(door, kCheckProbe);
    EXPECT_EQ(Var(door, VAR_transition_sprite), 46);
    EXPECT_EQ(Var(door, VAR_transition_length), 7);
    for (int k = 1; k <= 6; ++k) {
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Var(door, VAR_transition_frame), k);
    }
}

// The elevator's door leaves the player where it stands, and free to walk while it waits.
TEST_F(Doors, TheElevatorDoorChangesRoomWithoutMovingThePlayer) {
    DrawNoPixels();
    StartIn(kClosedRoom, 700, 500);
    CInstance* door = Make(obj::object_elevatorCheckDoor, 600, 400);
    EXPECT_EQ(Var(door, VAR_transition_length), 1);
    Slot(door, VAR_targetroom) = Real(kReverseBeginning);
    Collide(door, kCheckProbe);
    EXPECT_EQ(Global(VAR_still), 0);
    KeyDown(40);
    ASSERT_FALSE(Step(10)) << Console();
    KeyUp(40);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 510);
    ASSERT_FALSE(Step(4 * 67 - 10)) << Console();
    EXPECT_EQ(Room(), kReverseBeginning);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 700);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 510);
    EXPECT_EQ(Global(VAR_lastX), 700);  // the player's room end comes after the door's record
}

// The escalator holds the player and restarts path 3 from the player's position while they overlap;
// once off the door the player follows the path at one pixel a step.
TEST_F(Doors, TheEscalatorWalksThePlayerAlongItsPathRelatively) {
    DrawNoPixels();
    StartIn(kClosedRoom);
    Make(obj::object_escalatorDoor, 600, 400);
    PlacePlayer(595, 410);  // the player's box reaches over the door's left edge
    ASSERT_FALSE(Step(1)) << Console();
    CInstance* player = Player();
    EXPECT_EQ(Global(VAR_still), 1);
    EXPECT_EQ(Get(player, "path_index"), 3);
    EXPECT_EQ(Get(player, "path_speed"), 1);
    EXPECT_EQ(Get(player, "path_endaction"), 0);
    int steps = 0;
    // Restarted in every step of the overlap, the path stays at its start until the player is off.
    while (Get(player, "path_position") == 0 && steps < 200) {
        ASSERT_FALSE(Step(1)) << Console();
        ++steps;
    }
    ASSERT_LT(steps, 200);
    EXPECT_GT(Get(player, "bbox_left"), 631);  // it left by the door's right side, carried by the path
    // Path 3 starts (0, 0) to (32, 16): off the door the player goes on down it a pixel a step.
    const double startX = Get(player, "x"), startY = Get(player, "y");
    ASSERT_FALSE(Step(10)) << Console();
    const double dx = Get(player, "x") - startX, dy = Get(player, "y") - startY;
    EXPECT_NEAR(std::hypot(dx, dy), 10, 0.01);
    EXPECT_NEAR(dx, 2 * dy, 0.01);
    EXPECT_EQ(Global(VAR_still), 1);
}

// The player-relative depth rule, for both elements that keep it.
struct DoorDepthCase {
    const char* name;
    double elementY;
    double depthAfter;  // relative to the player's depth, or the placed depth
    bool keeps;
};

TEST_F(Doors, ElementsStandBehindThePlayerAboveItAndInFrontBelowIt) {
    DrawNoPixels();
    const DoorDepthCase cases[] = {
        {"above", 0, 1, false},
        {"below", 2, -1, false},
        {"level", 1, 0, true},
        {"level within the epsilon", 1.000005, 0, true},
        {"just beyond the epsilon", 1.00002, -1, false},
    };
    StartIn(kClosedRoom, 300, 1);
    const double playerDepth = Get(Player(), "depth");
    for (int object : {obj::doorDepth, obj::elmnt_forestEntranceElevator}) {
        for (const DoorDepthCase& c : cases) {
            CInstance* element = Make(object, 900, c.elementY);
            Set(element, "depth", 77);
            ASSERT_FALSE(Step(1)) << Console();
            EXPECT_EQ(Get(element, "depth"), c.keeps ? 77 : playerDepth + c.depthAfter) << c.name << " " << object;
            Call("instance_destroy", {Real(Get(element, "id"))});
        }
    }
    EXPECT_EQ(Get(Player(), "depth"), playerDepth);
}

TEST_F(Doors, DoorDepthLeavesTheDrawColourAtTheLow24BitsOfItsColour) {
    DrawNoPixels();
    StartIn(kClosedRoom, 300, 400);
    Make(obj::doorDepth, 900, 300);
    Call("draw_set_colour", {Real(255)});
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Call("draw_get_colour", {}), 8643828);
    EXPECT_EQ(8643828, 193193204 & 0xFFFFFF);
}

class NexusPicture : public Doors {};

// Closed until examined; then it runs, and stays on sub-image 2 once it reaches it. An image speed
// that does not land on 2 plays to its end and closes again.
TEST_F(NexusPicture, OpensOnlyWhenExaminedAndStaysOpenOnFrame2) {
    DrawNoPixels();
    StartIn(kClosedRoom);
    CInstance* picture = Make(obj::obj_nexusDoorSprite, 600, 200);
    CInstance* slow = Make(obj::obj_nexusDoorSprite, 900, 200);
    Set(slow, "image_speed", 0.3);
    ASSERT_FALSE(Step(10)) << Console();
    EXPECT_EQ(Get(picture, "image_index"), 0);
    EXPECT_EQ(Get(slow, "image_index"), 0);
    Collide(picture, kCheckProbe);
    Collide(slow, kCheckProbe);
    ASSERT_FALSE(Step(40)) << Console();
    EXPECT_EQ(Get(picture, "image_index"), 2);
    EXPECT_EQ(Var(picture, VAR_open), 1);
    EXPECT_EQ(Var(picture, VAR_doAnimationPlay), 0);
    EXPECT_EQ(Get(slow, "image_index"), 0);
    EXPECT_EQ(Var(slow, VAR_open), 0);
}

TEST_F(NexusPicture, TheOverlayFollowsTheNearestPicture) {
    DrawNoPixels();
    StartIn(kClosedRoom);
    CInstance* open = Make(obj::obj_nexusDoorSprite, 600, 200);
    Make(obj::obj_nexusDoorSprite, 900, 200);
    CInstance* nearOpen = Make(obj::nexusDoorOverlay, 620, 200);
    CInstance* nearClosed = Make(obj::nexusDoorOverlay, 880, 200);
    Collide(open, kCheckProbe);
    ASSERT_FALSE(Step(10)) << Console();
    EXPECT_EQ(Get(nearOpen, "image_index"), 2);
    EXPECT_EQ(Get(nearClosed, "image_index"), 0);
}

class InkDoors : public Doors {
protected:
    // No ink door case reads the screen back: the set-up's settling frames draw no pixels either.
    void SetUp() override {
        Doors::SetUp();
        DrawNoPixels();
        StartIn(kInkHallway);
    }
    // The hallway is dark: the player carries the Lantern's darkness there, showing `sprite`.
    CInstance* Darkness(double x, double y, int sprite) {
        PlacePlayer(x, y);
        CInstance* darkness = Instance_Find(obj::lntrnEffectDark);
        EXPECT_NE(darkness, nullptr) << "the hallway's darkness";
        if (!darkness) return Make(obj::lntrnEffectDark, x, y);
        Set(darkness, "x", x);
        Set(darkness, "y", y);
        Set(darkness, "sprite_index", sprite);
        return darkness;
    }
};

TEST_F(InkDoors, AreHiddenUntilTheLanternIsUsedBesideThem) {
    DrawNoPixels();
    CInstance* door = Instance_Find(obj::inkHallwayDoor);
    ASSERT_NE(door, nullptr);
    for (int object : {obj::inkHallwayDoor, obj::inkClosedDoor}) {
        EXPECT_EQ(Get(Instance_Find(object), "visible"), 0) << object;
        EXPECT_GE(Call("sprite_get_number", {Real(Get(Instance_Find(object), "sprite_index"))}), 23) << object;
    }
    Call("instance_destroy", {Real(Get(Instance_Find(obj::inkClosedDoor), "id"))});  // it stands beside it
    CInstance* walkIn = Instance_Find(obj::object_inkHwDoor);
    const double placedX = Get(walkIn, "x"), placedY = Get(walkIn, "y");

    CInstance* darkness = Darkness(476, 40, 523);  // the lantern put away
    ASSERT_FALSE(Step(30)) << Console();
    EXPECT_EQ(Get(door, "visible"), 0);
    EXPECT_EQ(Get(door, "image_index"), 0);
    EXPECT_EQ(Get(walkIn, "x"), placedX);

    Set(darkness, "sprite_index", 522);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(door, "visible"), 1);
    Set(darkness, "sprite_index", 523);  // put away again: the door goes on opening
    ASSERT_FALSE(Step(20)) << Console();
    EXPECT_EQ(Get(walkIn, "x"), placedX);
    EXPECT_EQ(Get(walkIn, "y"), placedY);
    ASSERT_FALSE(Step(10)) << Console();
    EXPECT_EQ(Get(door, "image_index"), 22);
    EXPECT_EQ(Var(door, VAR_animationStop), 1);
    EXPECT_EQ(Get(walkIn, "x"), 460);
    EXPECT_EQ(Get(walkIn, "y"), 19);
    ASSERT_FALSE(Step(30)) << Console();
    EXPECT_EQ(Get(door, "image_index"), 22);
}

TEST_F(InkDoors, TheClosedDoorSendsThePassivePictureAwayAndPlacesTheWalkInDoorAtTheTop) {
    DrawNoPixels();
    CInstance* door = Instance_Find(obj::inkClosedDoor);
    ASSERT_NE(door, nullptr);
    Call("instance_destroy", {Real(Get(Instance_Find(obj::inkHallwayDoor), "id"))});
    CInstance* extra = Make(obj::inkDoorPassive, 200, 600);
    Darkness(Get(door, "x") + 16, Get(door, "y") + 24, 522);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(door, "visible"), 1);
    EXPECT_EQ(Get(extra, "y"), -100);
    EXPECT_EQ(Get(Instance_Find(obj::inkDoorPassive), "y"), -100);
    ASSERT_FALSE(Step(40)) << Console();
    EXPECT_EQ(Builtin(obj::object_inkHwDoor, BV_x), 456);
    EXPECT_EQ(Builtin(obj::object_inkHwDoor, BV_y), 0);
}

// The walk-in door of the ink hallway leads on without writing the saved position itself, and its
// animation covers camera 0's view.
TEST_F(InkDoors, TheWalkInDoorLeadsToTheInkWorldEntrance) {
    DrawNoPixels();
    CInstance* walkIn = Instance_Find(obj::object_inkHwDoor);
    firstgame::Global(VAR_lastX) = Real(-5);
    Set(walkIn, "x", 460);
    Set(walkIn, "y", 200);
    PlacePlayer(470, 210);
    ASSERT_FALSE(Step(4 * 67)) << Console();
    EXPECT_EQ(Global(VAR_lastX), -5);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Room(), 31);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 505.5);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 757);
}

// Every door the rooms place gets its target from its own creation code: a door without one would
// keep the empty target and end the game when touched.
TEST(DoorPlacement, EveryPlacedDoorHasCreationCode) {
    const char* const doors[] = {"object_door",      "object_CheckDoor",        "object_literalDoor",
                                 "object_nexusDoor", "object_instantCheckdoor", "object_elevatorCheckDoor",
                                 "object_inkHwDoor"};
    auto isDoor = [&](const char* object) {
        for (const char* door : doors) {
            if (std::strcmp(door, object) == 0) return true;
        }
        return false;
    };
    int withCode = 0;
#define FIRST_PLACED(room, object, x, y) EXPECT_FALSE(isDoor(#object)) << #room << " places " #object " without code";
#define FIRST_INSTANCE(room, n, object, x, y) withCode += isDoor(#object) ? 1 : 0;
#include "games/first/FirstGame.def"
    EXPECT_GT(withCode, 100);
}

}  // namespace

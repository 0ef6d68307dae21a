// test-runs: parts
// The non-player characters: the depth rule they share, the wandering figure, the underground
// walkers and clock people, the crows, and the dog of the train station.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "games/first/testing/CharacterTesting.h"

using namespace firstgame;

namespace {

using Characters = CharacterTest;

// A character a little above, below or level with the player: behind it, in front of it, or left at
// the depth it had. The player stands at depth 50, the character starts at 777.
struct DepthCase {
    const char* name;
    int object;
    double dy;
    double depth;
};

class DepthRuleTest : public CharacterTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DepthRuleTest, FollowsWhoStandsLower) {
    DrawNoPixels();
    const DepthCase& c = GetParam();
    StartQuiet();
    PlacePlayer(300, 300);
    Set(obj::velmari, BV_depth, 50);
    const int32_t id = Create(600, 300 + c.dy, c.object);
    Set(id, BV_depth, 777);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(id, BV_depth), c.depth) << c.name;
    EXPECT_EQ(Errors(), 0) << Console();
}

const DepthCase kDepths[] = {
    {"npc_above", obj::npc, -10, 51},
    {"npc_below", obj::npc, 10, 49},
    {"npc_level_within_the_epsilon", obj::npc, 0.000005, 777},
    {"parent_child_above", obj::door_Smile, -0.5, 51},
    {"parent_child_below", obj::npc_tear, 0.5, 49},
    {"parent_child_level", obj::npc_entranceCrow, -0.000005, 777},
    {"crow_calling_the_parent_below", obj::npc_cyberCrow, 3, 49},
    {"umbrella_ghost_above", obj::ghostUmbrella, -200, 51},
    {"umbrella_ghost_level", obj::ghostUmbrella, 0, 777},
};

INSTANTIATE_TEST_SUITE_P(Cases, DepthRuleTest, ::testing::ValuesIn(kDepths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Characters, TheWanderingFigureTurnsEveryThirtyStepsAndBouncesAtTheRoomsEdge) {
    DrawNoPixels();
    StartQuiet();
    const int32_t walker = Create(600, 400, obj::npc);
    ASSERT_FALSE(Step(29)) << Console();
    EXPECT_NEAR(Get(walker, BV_direction), 315, 1e-5) << "no turn before the alarm";
    std::set<double> directions;
    for (int turn = 0; turn < 6; ++turn) {
        ASSERT_FALSE(Step(1)) << Console();
        const double direction = Get(walker, BV_direction);
        EXPECT_TRUE(direction == 0 || direction == 90 || direction == 180 || direction == 270) << direction;
        EXPECT_NEAR(Get(walker, BV_speed), std::sqrt(2.0), 1e-5);
        directions.insert(direction);
        // Far from the room's edges, which would turn it back.
        Set(walker, BV_x, 600);
        Set(walker, BV_y, 400);
        if (turn < 5) {
            ASSERT_FALSE(Step(29)) << Console();
            EXPECT_EQ(Get(walker, BV_direction), direction) << "the direction holds between the alarms";
        }
    }
    EXPECT_GT(directions.size(), 1u);

    // Over the right edge: straight back.
    const int32_t edge = Create(1276, 300, obj::npc);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(edge, BV_hspeed), -1);
    EXPECT_EQ(Get(edge, BV_vspeed), -1);
    EXPECT_EQ(Errors(), 0) << Console();
}

// A wall one pixel beside the figure: the new direction never points at it.
TEST_F(Characters, TheWanderingFigureTurnsAwayFromAWall) {
    DrawNoPixels();
    StartQuiet();
    struct WallCase {
        const char* side;
        double forbidden;
        std::set<double> allowed;
    };
    const WallCase cases[] = {{"left", 180, {90, 0, 270}},
                              {"right", 0, {90, 180, 270}},
                              {"below", 270, {180, 0, 90}},
                              {"above", 90, {270, 180, 0}}};
    int row = 0;
    for (const WallCase& c : cases) {
        for (int n = 0; n < 6; ++n) {
            const double x = 100 + 150 * n, y = 100 + 150 * row;
            const int32_t walker = Create(x, y, obj::npc);
            const double left = Get(walker, BV_bbox_left), right = Get(walker, BV_bbox_right);
            const double top = Get(walker, BV_bbox_top), bottom = Get(walker, BV_bbox_bottom);
            const std::string side = c.side;
            if (side == "left") Create(left - 17, y, obj::object_solid);
            if (side == "right") Create(right + 2, y, obj::object_solid);
            if (side == "below") Create(x, bottom + 2, obj::object_solid);
            if (side == "above") Create(x, top - 17, obj::object_solid);
        }
        ++row;
    }
    std::vector<int32_t> walkers = Instances(obj::npc);
    ASSERT_EQ(walkers.size(), 24u);
    ASSERT_FALSE(Step(1)) << Console();
    for (size_t i = 0; i < walkers.size(); ++i) {
        const WallCase& c = cases[i / 6];
        EXPECT_EQ(c.allowed.count(Get(walkers[i], BV_direction)), 1u) << c.side << " " << Get(walkers[i], BV_direction);
    }
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(Characters, AnUndergroundWalkerWalksFromItsDrawnDelayUntilItsNextPause) {
    DrawNoPixels();
    StartQuiet();
    const int32_t walker = Create(600, 360, obj::underGroundNpc);
    SetSlot(walker, VAR_alarmLenght, 75);
    Set(walker, BV_hspeed, 1);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Slot(walker, VAR_alarmIsPlaying), 1) << "the first alarm comes in the first step";
    for (int cycle = 0; cycle < 2; ++cycle) {
        // Alarm 1 counts its first step in the frame alarm 0 set it; 30 steps of pause are left.
        SetAlarm(walker, 1, 30);
        // Keep it in the middle of the room whichever way it set off.
        Set(walker, BV_x, 600);
        Set(walker, BV_y, 360);
        int walked = 0;
        for (int step = 0; step < 75; ++step) {
            const double x = Get(walker, BV_x), y = Get(walker, BV_y);
            ASSERT_FALSE(Step(1)) << Console();
            if (Get(walker, BV_x) != x || Get(walker, BV_y) != y) ++walked;
        }
        EXPECT_EQ(walked, 45) << "cycle " << cycle;
        EXPECT_EQ(Slot(walker, VAR_alarmIsPlaying), 1) << "paused again after 75 steps";
    }

    // With no creation code its pause never ends: alarm 0 fires every step and sets alarm 1 afresh.
    const int32_t still = Create(300, 500, obj::underGroundNpc);
    Set(still, BV_hspeed, 1);
    for (int step = 0; step < 150; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(Get(still, BV_x), 300) << "step " << step;
    }
    EXPECT_EQ(Errors(), 0) << Console();
}

// A walker whose box crosses the room's edge turns straight back; one inside the room keeps its way.
TEST_F(Characters, AnUndergroundWalkerAtTheRoomsEdgeTurnsBack) {
    DrawNoPixels();
    StartQuiet();
    const int32_t atEdge = Create(-8, 360, obj::underGroundNpc);
    const int32_t inside = Create(600, 360, obj::underGroundNpc);
    for (int32_t walker : {atEdge, inside}) {
        SetAlarm(walker, 0, -1);  // no new direction drawn in this step
        Set(walker, BV_hspeed, -1);
        Set(walker, BV_vspeed, 0.5);
    }
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(atEdge, BV_hspeed), 1);
    EXPECT_EQ(Get(atEdge, BV_vspeed), -0.5);
    EXPECT_EQ(Get(inside, BV_hspeed), -1);
    EXPECT_EQ(Get(inside, BV_vspeed), 0.5);
    EXPECT_EQ(Errors(), 0) << Console();
}

// Walls met in one step each turn a walker half round.
TEST_F(Characters, WallsMetInOneStepTurnAWalkerHalfRoundEach) {
    DrawNoPixels();
    StartQuiet();
    struct TurnCase {
        bool left, right, below, above;
        double direction;
    };
    const TurnCase cases[] = {{false, false, false, false, 315},
                              {true, false, false, false, 135},
                              {true, false, true, false, 315},
                              {false, true, false, true, 315},
                              {true, true, true, false, 135}};
    std::vector<int32_t> walkers;
    int n = 0;
    for (const TurnCase& c : cases) {
        const double x = 150 + 200 * n++, y = 300;
        const int32_t walker = Create(x, y, obj::clockPeople);
        walkers.push_back(walker);
        const double left = Get(walker, BV_bbox_left), right = Get(walker, BV_bbox_right);
        const double top = Get(walker, BV_bbox_top), bottom = Get(walker, BV_bbox_bottom);
        if (c.left) Create(left - 17, y, obj::object_solid);
        if (c.right) Create(right + 2, y, obj::object_solid);
        if (c.below) Create(x - 8, bottom + 2, obj::object_solid);
        if (c.above) Create(x - 8, top - 17, obj::object_solid);
    }
    ASSERT_FALSE(Step(1)) << Console();
    for (size_t i = 0; i < walkers.size(); ++i) {
        EXPECT_NEAR(Get(walkers[i], BV_direction), cases[i].direction, 1e-5) << "case " << i;
    }
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(Characters, AClockPersonStandsWhileItsAlarmRings) {
    DrawNoPixels();
    StartQuiet();
    struct FrameCase {
        double frame;
        bool walks;
    };
    for (const FrameCase& c :
         {FrameCase{0, true}, FrameCase{11.5, true}, FrameCase{12, false}, FrameCase{12.9, false}}) {
        const int32_t person = Create(640, 360, obj::clockPeople);
        Set(person, BV_image_speed, 0);
        Set(person, BV_image_index, c.frame);
        ASSERT_FALSE(Step(3)) << Console();
        EXPECT_EQ(Get(person, BV_x) != 640, c.walks) << "frame " << c.frame;
        EXPECT_EQ(Slot(person, VAR_alarmIsPlaying), c.walks ? 0 : 1) << "frame " << c.frame;
        CallBuiltin("instance_destroy", {Real(person)});
    }
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(Characters, CrowsHopOnTheirPathsAndAFreshCrowFollowsTheLongAnimation) {
    DrawNoPixels();
    StartQuiet();
    std::vector<int32_t> crows;
    for (int n = 0; n < 16; ++n) crows.push_back(Create(100 + 60 * n, 400, obj::npcCrow));
    EXPECT_NEAR(Get(crows[0], BV_image_xscale), 0.4, 1e-5);
    ASSERT_FALSE(Step(75)) << Console();
    // Each crow drew in its alarm: a hop to the right on path 16, or the long animation in place.
    int hops = 0;
    for (int n = 0; n < 16; ++n) {
        const int32_t crow = crows[n];
        if (!Exists(crow)) continue;  // its long animation already ended
        const double sprite = Get(crow, BV_sprite_index), x = Get(crow, BV_x);
        if (sprite == 355) {
            ++hops;
            EXPECT_GT(x, 100 + 60 * n) << "crow " << n;
            EXPECT_LT(Get(crow, BV_y), 400) << "crow " << n << " is in the air";
        } else {
            EXPECT_EQ(sprite, 357) << "crow " << n;
            EXPECT_EQ(x, 100 + 60 * n) << "crow " << n;
        }
    }
    EXPECT_GT(hops, 0);
    ASSERT_FALSE(Step(10)) << Console();
    EXPECT_EQ(Count(obj::npcCrow), 16) << "every crow whose long animation ended was replaced";
    int replaced = 0;
    for (int32_t crow : crows) replaced += Exists(crow) ? 0 : 1;
    EXPECT_EQ(replaced, 16 - hops);

    // The second hop, to the left on path 17, comes 245 steps after creation.
    const int32_t late = Create(700, 600, obj::npcCrow);
    SetAlarm(late, 0, -1);
    ASSERT_FALSE(Step(245 + 3)) << Console();
    EXPECT_EQ(Get(late, BV_sprite_index), 355);
    EXPECT_LT(Get(late, BV_x), 700);
    EXPECT_EQ(Errors(), 0) << Console();
}

// The examine probe over a character: the walkers and the cyber crow answer with their sounds, and
// an underground walker darkens for good.
TEST_F(Characters, ExaminedCharactersAnswer) {
    DrawNoPixels();
    StartQuiet();
    struct ExamineCase {
        int object;
        double sound;
    };
    const ExamineCase cases[] = {{obj::underGroundNpc, 64}, {obj::clockPeople, 65}, {obj::npc_cyberCrow, 68}};
    for (const ExamineCase& c : cases) {
        const int32_t character = Create(800, 500, c.object);
        Set(character, BV_image_speed, 0);
        EXPECT_FALSE(Playing(c.sound));
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_FALSE(Playing(c.sound)) << "not examined yet";
        // The player over the character and the probe's pulse as Enter starts it.
        PlacePlayer(Get(character, BV_x), Get(character, BV_y));
        SetSlotOn(obj::object_check, VAR_checkCount, Real(1));
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_TRUE(Playing(c.sound)) << c.sound;
        EXPECT_EQ(Get(character, BV_image_blend),
                  c.object == obj::underGroundNpc ? 13 + 4 * 256 + 4 * 65536 : 0xFFFFFF);
        CallBuiltin("instance_destroy", {Real(character)});
        ASSERT_FALSE(Step(1)) << Console();
    }
    EXPECT_EQ(Errors(), 0) << Console();
}

// In the dream bedroom the swarm stays only for an insect roll of 15 or less; elsewhere it always
// stays. It drifts toward its attractor.
struct SwarmCase {
    const char* name;
    int room;
    double insect;
    int left;
};

class Swarm : public CharacterTest, public ::testing::WithParamInterface<SwarmCase> {};

TEST_P(Swarm, StaysForASmallRollOrOutsideTheDreamBedroom) {
    DrawNoPixels();
    const SwarmCase& c = GetParam();
    StartQuiet();
    SetGlobal(VAR_komeroLastTime, 1);  // the bedroom rolls no new numbers
    SetGlobal(VAR_insect, c.insect);
    if (c.room != kQuietRoom) {
        GotoRoom(c.room);
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(Room(), c.room);
    } else {
        Create(600, 300, obj::spriteNPC_attract);
        for (double x : {560, 660, 620}) Create(x, 280, obj::spriteNpc);
    }
    ASSERT_EQ(Count(obj::spriteNpc), 3) << c.name;
    const int32_t member = Instances(obj::spriteNpc)[0];
    const int32_t attractor = Instances(obj::spriteNPC_attract)[0];
    const double mx = Get(member, BV_x), my = Get(member, BV_y);
    const double ax = Get(attractor, BV_x), ay = Get(attractor, BV_y);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Count(obj::spriteNpc), c.left) << c.name;
    if (c.left > 0) {
        // Toward where the attractor stood in the member's step, at the member's own speed.
        const double toward = std::fmod(std::atan2(my - ay, ax - mx) * 180 / M_PI + 360, 360);
        EXPECT_NEAR(Get(member, BV_direction), toward, 0.01) << c.name;
        EXPECT_NEAR(Get(member, BV_speed), Slot(member, VAR_speedVar), 1e-5) << c.name;
        EXPECT_GE(Slot(member, VAR_speedVar), 0.01);
        EXPECT_LT(Slot(member, VAR_speedVar), 0.1);
    }
    EXPECT_EQ(Errors(), 0) << Console();
}

const SwarmCase kSwarms[] = {
    {"bedroom_roll_40", 7, 40, 0},
    {"bedroom_roll_15", 7, 15, 3},
    {"elsewhere_roll_40", CharacterTest::kQuietRoom, 40, 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, Swarm, ::testing::ValuesIn(kSwarms),
                         [](const auto& info) { return std::string(info.param.name); });

// A falling figure that leaves the room through the bottom starts again above its top on the
// "angels" layer; above the room it is left to fall in.
TEST_F(Characters, AFallingFigureComesBackAtTheTop) {
    DrawNoPixels();
    StartQuiet();
    GotoRoom(97);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Count(obj::textureNpc), 1);
    const int32_t first = Instances(obj::textureNpc)[0];
    const double x = Get(first, BV_x);
    ASSERT_FALSE(Step(10)) << Console();
    EXPECT_GT(Get(first, BV_y), 200) << "it falls";
    Set(first, BV_y, ScriptValue_ToReal(GetBuiltin(nullptr, BV_room_height)) + 70);  // below the bottom
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Count(obj::textureNpc), 1);
    EXPECT_FALSE(Exists(first));
    const int32_t second = Instances(obj::textureNpc)[0];
    EXPECT_EQ(Get(second, BV_x), x);
    EXPECT_NEAR(Get(second, BV_y), -21, 0.05);
    ScriptValue angels = CallBuiltin("layer_get_id", {Text("angels")});
    EXPECT_EQ(Get(second, BV_layer), ScriptValue_ToReal(angels));
    ASSERT_FALSE(Step(60)) << Console();
    EXPECT_EQ(Count(obj::textureNpc), 1);
    EXPECT_TRUE(Exists(second)) << "above the room it is left alone";
    EXPECT_GT(Get(second, BV_y), -21);
    EXPECT_EQ(Errors(), 0) << Console();
}

// The dog stays for a roll of 15 or less and is gone in its first step above.
TEST_F(Characters, TheDogComesOnlyForARollOfFifteenOrLess) {
    DrawNoPixels();
    StartQuiet();
    struct RollCase {
        double roll;
        bool stays;
    };
    for (const RollCase& c :
         {RollCase{0, true}, RollCase{15, true}, RollCase{15.000004, true}, RollCase{15.5, false}}) {
        SetGlobal(VAR_dogEvent, c.roll);
        const int32_t dog = Create(1200, 600, obj::dogNpc);
        EXPECT_EQ(Global(VAR_dogEventSeen), 0);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Exists(dog), c.stays) << "roll " << c.roll;
        if (Exists(dog)) CallBuiltin("instance_destroy", {Real(dog)});
    }
    EXPECT_EQ(Errors(), 0) << Console();
}

TEST_F(Characters, TheDogFriesForOneHundredNinetyStepsThenHoldsTheLastPictureOfItsDeath) {
    DrawNoPixels();
    StartQuiet();
    SetGlobal(VAR_dogEvent, 3);
    // Out of the view, so that it does not set off on its path.
    const int32_t dog = Create(1200, 600, obj::dogNpc);
    Create(1200, 600, obj::dogControl);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Slot(dog, VAR_frying), 1);
    EXPECT_EQ(Count(obj::dogControl), 0) << "the trigger goes after the first touch";
    EXPECT_TRUE(Playing(70));
    EXPECT_TRUE(Playing(71));
    EXPECT_EQ(Get(dog, BV_x), 1200) << "the dog waits until the view reaches it";

    ASSERT_FALSE(Step(189)) << Console();
    EXPECT_EQ(Slot(dog, VAR_fryValue), 5.5);
    EXPECT_EQ(Slot(dog, VAR_fryEnd), 0);
    EXPECT_LE(std::abs(Get(dog, BV_image_angle)), 3) << "twitching";
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Slot(dog, VAR_fryValue), 5);
    EXPECT_EQ(Slot(dog, VAR_fryEnd), 1);
    EXPECT_EQ(Get(dog, BV_sprite_index), 375);
    EXPECT_TRUE(Playing(72));
    EXPECT_EQ(Global(VAR_dogEventSeen), 1);

    ASSERT_FALSE(Step(60)) << Console();
    EXPECT_EQ(Slot(dog, VAR_animationStop), 1);
    EXPECT_EQ(Get(dog, BV_sprite_index), 375);
    EXPECT_EQ(Get(dog, BV_image_index), 36);
    EXPECT_EQ(Slot(dog, VAR_fryValue), 5);
    EXPECT_LE(Get(dog, BV_image_angle), -10);
    EXPECT_GT(Get(dog, BV_image_angle), -10.3) << "the tilt stops at the first angle not above -10";
    ASSERT_FALSE(Step(30)) << Console();
    EXPECT_EQ(Get(dog, BV_image_index), 36) << "held";
    EXPECT_EQ(Errors(), 0) << Console();
}

// Leaving after the death keeps the dog away; leaving while it fries keeps the roll. Either way the
// scene's sounds stop.
class DogLeaving : public CharacterTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DogLeaving, SetsTheRollTo80OnlyAfterTheDeath) {
    DrawNoPixels();
    const bool died = GetParam();
    StartQuiet();
    SetGlobal(VAR_dogEvent, 15);
    Create(1200, 600, obj::dogNpc);
    Create(1200, 600, obj::dogControl);
    ASSERT_FALSE(Step(died ? 200 : 10)) << Console();
    EXPECT_TRUE(died ? Playing(72) : Playing(70) || Playing(71));
    GotoRoom(21);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Global(VAR_dogEvent), died ? 80 : 15);
    for (double sound : {70, 71, 72}) EXPECT_FALSE(Playing(sound)) << sound;
    EXPECT_EQ(Errors(), 0) << Console();
}

INSTANTIATE_TEST_SUITE_P(Cases, DogLeaving, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "AfterTheDeath" : "WhileFrying"); });

}  // namespace

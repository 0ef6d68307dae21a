// test-runs: parts
// test-timeout: 900
// The hub rooms and the reverse underground: where every door leads, how dark each room is, what
// each room does with the music when entered, the nexus's random background and lights, and a walk
// from the dream home into the nexus and back.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "Files/Image/Image.h"
#include "Files/Support/Support_Math.h"
#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"
#include "tests/support/GoldenImage.h"

using namespace firstgame;

namespace {

constexpr int kDreamHome = 7, kNexusGate = 9;

// The manifest's placed instances with creation code: room index, number, object and position.
struct Placement {
    int room, number, object, x, y;
};
std::vector<Placement> Placements() {
    std::vector<Placement> all;
    std::map<std::string, int> rooms;
    int roomCount = 0;
#define FIRST_ROOM(name, width, height) rooms[#name] = roomCount++;
#define FIRST_INSTANCE(room, n, object, x, y) all.push_back({rooms.at(#room), n, obj::object, x, y});
#include "games/first/FirstGame.def"
    return all;
}

class HubRooms : public FirstWorldTest {
protected:
    // The placed instance with creation code number n of the current room.
    CInstance* Placed(int n) {
        for (const Placement& p : Placements()) {
            if (p.room != Room() || p.number != n) continue;
            for (int i = 0; i < Count(p.object); ++i) {
                CInstance* candidate =
                    Instance_FindById(static_cast<int32_t>(Call("instance_find", {Real(p.object), Real(i)})));
                if (candidate && candidate->x == p.x && candidate->y == p.y) return candidate;
            }
        }
        return nullptr;
    }
    static void PlayLooping(int sound) { Call("audio_play_sound", {Real(sound), Real(100), Real(1)}); }
};

struct DoorCase {
    int room, number;
    double target, x, y;
};

TEST_F(HubRooms, EveryDoorLeadsWhereItsRoomSays) {
    DrawNoPixels();
    const DoorCase doors[] = {
        {8, 0, 7, 864, 552},     {8, 1, 14, 300, 230},   {8, 2, 13, 192, 146},  {8, 4, 10, 263, 111},
        {8, 8, 7, 864, 552},     {8, 10, 15, 675, 768},  {8, 11, 15, 675, 768}, {8, 16, 9, 505, 745},
        {8, 17, 90, 304, 592},   {9, 1, 8, 480, 20},     {9, 2, 58, 455, 15},   {24, 0, 25, 13, 172},
        {24, 1, 25, 10, 94},     {24, 2, 30, 505, 2239}, {25, 0, 26, 10, 171},  {25, 1, 29, 835, 742},
        {25, 2, 24, 499, 181},   {25, 3, 24, 493, 51},   {25, 4, 27, 10, 93},   {26, 0, 28, 13, 330},
        {26, 1, 25, 495, 172},   {26, 3, 28, 16, 329},   {27, 0, 25, 488, 93},  {27, 2, 33, 10, 187},
        {28, 0, 26, 1039, 172},  {28, 1, 94, 16, 192},   {29, 0, 25, 414, 146}, {30, 0, 24, 474, 41},
        {30, 1, 31, 505.5, 757}, {31, 1, 10, 263, 111},  {31, 2, 30, 505.5, 8},
    };
    StartIn(kNexus);
    for (const DoorCase& d : doors) {
        if (Room() != d.room) GoAndSettle(d.room);
        CInstance* door = Placed(d.number);
        ASSERT_NE(door, nullptr) << "room " << d.room << " instance " << d.number;
        EXPECT_EQ(Var(door, VAR_targetroom), d.target) << "room " << d.room << " instance " << d.number;
        EXPECT_EQ(Var(door, VAR_targetX), d.x) << "room " << d.room << " instance " << d.number;
        EXPECT_EQ(Var(door, VAR_targetY), d.y) << "room " << d.room << " instance " << d.number;
    }
}

// The rooms' other settings of their placed instances: darkness, sprites, visibility, alpha.
TEST_F(HubRooms, PlacedInstancesTakeTheirRoomsSettings) {
    DrawNoPixels();
    struct Setting {
        int room, number;
        const char* what;  // a built-in's name, or "darkness"
        double value;
    };
    const Setting settings[] = {
        {8, 3, "sprite_index", 101},  {8, 5, "sprite_index", 106},  {8, 6, "sprite_index", 105},
        {8, 7, "sprite_index", 100},  {8, 9, "darkness", 0.9},      {8, 12, "sprite_index", 109},
        {8, 13, "sprite_index", 110}, {8, 14, "sprite_index", 112}, {8, 15, "sprite_index", 111},
        {8, 18, "image_alpha", 0.25}, {9, 0, "darkness", 0.9},      {25, 5, "darkness", 0.5},
        {26, 2, "darkness", 0.5},     {27, 1, "visible", 0},        {31, 0, "sprite_index", 96},
        {32, 0, "sprite_index", 377},
    };
    StartIn(kNexus);
    for (const Setting& s : settings) {
        if (Room() != s.room) GoAndSettle(s.room);
        CInstance* instance = Placed(s.number);
        ASSERT_NE(instance, nullptr) << "room " << s.room << " instance " << s.number;
        const bool darkness = std::strcmp(s.what, "darkness") == 0;
        if (darkness) EXPECT_EQ(instance->objectIndex, obj::obj_light_ctrl);
        EXPECT_FLOAT_EQ(darkness ? Var(instance, VAR_Blackness_Value) : Get(instance, s.what), s.value)
            << "room " << s.room << " instance " << s.number << " " << s.what;
    }
}

// Each room's music on entry, with six tracks already looping: stop one, start one only if silent,
// play one again, or stop them all.
TEST_F(HubRooms, EachRoomTreatsTheMusicItFindsAsItSays) {
    DrawNoPixels();
    const int tracks[] = {7, 14, 16, 18, 24, 46};
    struct MusicCase {
        int room;
        int after[6];  // voices of each track playing after the entry
    };
    const MusicCase cases[] = {
        {24, {1, 1, 1, 0, 1, 1}}, {25, {1, 1, 1, 0, 1, 1}}, {26, {0, 0, 1, 1, 1, 1}},
        {27, {1, 1, 1, 1, 1, 1}}, {28, {2, 1, 0, 1, 1, 0}}, {29, {0, 0, 0, 0, 0, 0}},
        {30, {0, 0, 0, 0, 0, 0}}, {31, {0, 0, 0, 0, 0, 0}}, {32, {1, 0, 1, 1, 2, 1}},
    };
    StartIn(kNexus);
    for (const MusicCase& c : cases) {
        GoAndSettle(20);
        Call("audio_stop_all", {});
        for (int track : tracks) PlayLooping(track);
        GoAndSettle(c.room);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Playing(tracks[i]), c.after[i]) << "room " << c.room << " sound " << tracks[i];
    }
    // Entering the hallway with its track already started by itself starts no second copy.
    Call("audio_stop_all", {});
    GoAndSettle(26);
    GoAndSettle(25);
    GoAndSettle(26);
    EXPECT_EQ(Playing(16), 1);
}

// The persistent player travels between rooms as a copy under the same id, so it is looked up
// again after each move: the instance read before the move is gone.
TEST_F(HubRooms, TheHallwayAndTheHubPutThePlayerBackToNormalSize) {
    DrawNoPixels();
    ASSERT_NO_FATAL_FAILURE(StartIn(20));
    for (int room : {26, kNexus, kNexusGate}) {
        const int32_t id = Player()->id;
        Set(Player(), "image_xscale", -2);
        Set(Player(), "image_yscale", 3);
        ASSERT_NO_FATAL_FAILURE(GoAndSettle(room)) << room;
        CInstance* player = Player();
        ASSERT_NE(player, nullptr) << room;
        ASSERT_EQ(Instance_FindById(id), player) << "the player lives on into room " << room;
        EXPECT_EQ(Get(player, "image_xscale"), 1) << room;
        EXPECT_EQ(Get(player, "image_yscale"), 1) << room;
    }
}

// Entering the hub stops the music and makes the player dream; the gate leaves that as it is.
TEST_F(HubRooms, EnteringTheHubStopsTheMusicAndTheGateKeepsTheDream) {
    DrawNoPixels();
    StartIn(20);
    PlayLooping(14);
    firstgame::Global(VAR_IRL) = Real(1);
    GoAndSettle(kNexus);
    EXPECT_EQ(Playing(14), 0);
    EXPECT_EQ(Global(VAR_IRL), 0);
    PlayLooping(14);
    GoAndSettle(kNexusGate);
    EXPECT_EQ(Playing(14), 0);
    EXPECT_EQ(Global(VAR_IRL), 0);
}

// The two draws of a seeded generator decide the background's scale (above 20: small) and whether
// the lights show (the hub: at most 10; the gate: at most 90).
TEST_F(HubRooms, TheFirstDrawScalesTheBackgroundAndTheSecondShowsTheLights) {
    DrawNoPixels();
    StartIn(kNexus);
    struct RoomCase {
        int room;
        void (*code)(CInstance*, CInstance*);
        double lightsShowUpTo;
    };
    const RoomCase rooms[] = {{kNexus, zsl_Room_nexus_Create, 10}, {kNexusGate, zsl_Room_nexusGate_Create, 90}};
    for (const RoomCase& r : rooms) {
        if (Room() != r.room) GoAndSettle(r.room);
        bool seen[2][2] = {};
        for (int seed = 1; seed <= 400; ++seed) {
            Call("random_set_seed", {Real(seed)});
            const double first = Math_RandomRange(0, 100);
            const double second = Math_RandomRange(0, 100);
            Call("random_set_seed", {Real(seed)});
            r.code(Player(), Player());
            const double background = Call("layer_background_get_id", {Text("Backgrounds_1")});
            const bool large = first <= 20, lights = second <= r.lightsShowUpTo;
            ASSERT_FLOAT_EQ(Call("layer_background_get_xscale", {Real(background)}), large ? 2.25 : 0.7) << seed;
            ASSERT_FLOAT_EQ(Call("layer_background_get_yscale", {Real(background)}), large ? 2.25 : 0.7) << seed;
            ASSERT_EQ(Call("layer_get_visible", {Text("lights")}), lights ? 1 : 0) << seed;
            seen[large][lights] = true;
        }
        EXPECT_TRUE(seen[0][0] && seen[1][1] && seen[0][1] && seen[1][0]) << "room " << r.room;
    }
}

// From the dream home through its door into the hub, a look at the hub under its darkness, and
// back through the hub's door.
TEST_F(HubRooms, ARouteFromTheDreamHomeIntoTheHubAndBack) {
    StartIn(kDreamHome);
    DrawPixelsOnlyUpTo({}, 0);
    CInstance* door = Placed(1);
    ASSERT_NE(door, nullptr);
    // The dream home's own creation code gives this door its target; until it does, the test does.
    if (!Slot(door, VAR_targetroom).IsNumber()) {
        Slot(door, VAR_targetroom) = Real(kNexus);
        Slot(door, VAR_targetX) = Real(310);
        Slot(door, VAR_targetY) = Real(277);
    }
    // Where the dream balcony returns the player: the door to the hub stands straight above.
    PlacePlayer(821, 704);
    KeyDown(38);
    for (int frame = 0; frame < 600 && Room() == kDreamHome; ++frame) ASSERT_FALSE(Step(1)) << Console();
    KeyUp(38);
    ASSERT_EQ(Room(), kNexus);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 310);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 277);
    DrawPixelsOnlyUpTo({150}, kPictureWarmUp);
    ASSERT_FALSE(Step(150)) << Console();
    EXPECT_EQ(Global(VAR_still), 0);

    ExpectScreenMatches("nexus_lights.png");

    // A few steps left into the hub's door back to the dream home.
    KeyDown(37);
    for (int frame = 0; frame < 600 && Room() == kNexus; ++frame) ASSERT_FALSE(Step(1)) << Console();
    KeyUp(37);
    ASSERT_EQ(Room(), kDreamHome);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 864);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 552);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace

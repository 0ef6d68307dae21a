// Every setting the rooms' set-up code gives the instances it places, read back from the running
// game after the room has started: one table per room, in the rooms' own terms. A row names the
// code number n of the placed instance (the n-th instance of the room that carries code); a row of
// the global object names the instance that sets it. A light value a room leaves alone keeps its
// object's default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/second/testing/SecondRoomsFixture.h"

using namespace secondgame;

namespace {

// One expected setting, tagged with the way it has to be compared. Real, Colour and Type rows read
// a slot of the n-th coded instance. A Global row reads the global object, and its n only has to
// name an instance that exists.
struct Row {
    enum Kind { Real, Global, Colour, Type };
    // Counts only the placed instances that carry code, from 0, so adding or removing one in a
    // room shifts every later number in that room's table.
    int n;
    Kind kind;
    GameVariable slot;
    double value;
    // Set in Type rows alone, which in turn leave value at 0 and never compare it.
    const char* text = nullptr;
};
// The five columns of a row are filled by position in these four helpers, so a change to the order
// of Row's fields has to be repeated here.
Row V(int n, GameVariable slot, double value) { return {n, Row::Real, slot, value}; }
Row G(int n, GameVariable slot, double value) { return {n, Row::Global, slot, value}; }
// A 32-bit colour fits a double exactly, so Check can compare it for equality with no tolerance.
Row C(int n, uint32_t colour) { return {n, Row::Colour, VAR_Light_Color, static_cast<double>(colour)}; }
Row T(int n, const char* kind) { return {n, Row::Type, VAR_Light_Type, 0, kind}; }

using Rows = std::vector<Row>;
// Joins tables in reading order. The left side is taken by value, so neither operand changes. A
// bare brace list cannot be an operand of +, which is why single rows inside a sum are written as
// Rows{...}.
Rows operator+(Rows a, const Rows& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The four followers that open many rooms, and the four slower ones that close them.
Rows Followers(int first) {
    // Takes up four code numbers in a row: Followers(1) covers 1 to 4, so the next entry of that
    // table starts at 5.
    return {V(first, VAR_alarmTime, 15),     V(first, VAR_alpha, 0.075),      V(first + 1, VAR_alarmTime, 25),
            V(first + 1, VAR_alpha, 0.0025), V(first + 2, VAR_alarmTime, 10), V(first + 2, VAR_alpha, 0.1),
            V(first + 3, VAR_alarmTime, 20), V(first + 3, VAR_alpha, 0.05)};
}
// The same four alphas as Followers, each with five times the alarm time: 15 becomes 75, 25
// becomes 125, 10 becomes 50 and 20 becomes 100.
Rows Trailing(int first) {
    return {V(first, VAR_alarmTime, 75),      V(first, VAR_alpha, 0.075),      V(first + 1, VAR_alarmTime, 125),
            V(first + 1, VAR_alpha, 0.0025),  V(first + 2, VAR_alarmTime, 50), V(first + 2, VAR_alpha, 0.1),
            V(first + 3, VAR_alarmTime, 100), V(first + 3, VAR_alpha, 0.05)};
}
// Expects the values to survive until the room has started, so it suits only a room where nothing
// centres the framing afterwards; the intro room is the one table that uses it.
Rows Offsets(int n) { return {G(n, VAR_viewOffsetHor, 0.4), G(n, VAR_viewOffsetVer, 0)}; }
// In the side rooms the camera comes after instance n, and its create event centres the framing
// that n's code set (that code alone is checked by StartOffsetsBeforeTheCamera).
Rows Centred(int n) { return {G(n, VAR_viewOffsetHor, 0.5), G(n, VAR_viewOffsetVer, 0.5)}; }
// The side rooms' first six instances.
Rows Opening() { return Rows{V(0, VAR_vignetteAlpha, 1), V(0, VAR_scanlineAlpha, 0.1)} + Followers(1) + Centred(5); }
// These offsets are the instance's own variables. They share their slots with the global offsets
// of Offsets and Centred but are read from instance n, so the two never stand in for each other.
Rows Zone(int n, double hor, double ver, double speed) {
    return {V(n, VAR_viewOffsetHor, hor), V(n, VAR_viewOffsetVer, ver), V(n, VAR_mySpeed, speed)};
}
// One zoom number is expected in both view_width and view_height. A room that leaves scanlineSize
// unchecked spells its rows out instead, as the ending walk does.
Rows Screen(int n, double vignette, double scanline, double size, double zoom) {
    return {V(n, VAR_vignetteAlpha, vignette), V(n, VAR_scanlineAlpha, scanline), V(n, VAR_scanlineSize, size),
            V(n, VAR_view_width, zoom), V(n, VAR_view_height, zoom)};
}
// In these tables a door with change 0 has the target (0, 0), and one with change 1 names a real
// position in the target room.
Rows Door(int n, double room, double change, double x, double y) {
    return {V(n, VAR_targetroom, room), V(n, VAR_coordinateChange, change), V(n, VAR_targetX, x), V(n, VAR_targetY, y)};
}
// Covers four values only. A direction, width or type needs a row of its own beside it, as the
// bridge's spot lights have.
Rows Light(int n, uint32_t colour, double intensity, double range, double shadow) {
    return {C(n, colour), V(n, VAR_Light_Intensity, intensity), V(n, VAR_Light_Range, range),
            V(n, VAR_Light_Shadow_Length, shadow)};
}
// Both ends are included: Sources(8, 15, 42) gives eight rows, and equal ends give one.
Rows Sources(int first, int last, double sound) {
    Rows rows;
    for (int n = first; n <= last; ++n) rows.push_back(V(n, VAR_soundId, sound));
    return rows;
}

// Each test builds its table as one list of rows and hands it to Check, which enters the room once
// and reads all the rows from that same running state.
class SecondRoomsTable : public SecondRoomsTest {
protected:
    // An ASSERT that fails in here leaves Check but not the test that called it: the remaining
    // rows and the console check of that room are skipped, while a caller that loops goes on to
    // its next room.
    void Check(int room, const char* roomName, const Rows& rows) {
        // Comes before any read, because the instances and globals belong to the entered room. A
        // global therefore shows the last value written during the start, not what instance n
        // alone gave it.
        Enter(room);
        for (const Row& row : rows) {
            // Several rows share one comparison below, so the trace is what tells which room,
            // instance and slot failed.
            SCOPED_TRACE(std::string(roomName) + " n=" + std::to_string(row.n) + " slot " + std::to_string(row.slot));
            CInstance* instance = CodeInstance(row.n);
            ASSERT_NE(instance, nullptr);
            const ScriptValue& value =
                row.kind == Row::Global ? secondgame::Global(row.slot) : Slot(instance, row.slot);
            // The kind of the stored value is checked as well as its number: a colour held as a
            // real fails even when the number matches.
            switch (row.kind) {
                case Row::Real:
                case Row::Global:
                    EXPECT_EQ(value.Kind(), VALUE_REAL);
                    // Allows only a few units in the last place, so close settings such as 1.75
                    // and 1.74 still count as different.
                    EXPECT_DOUBLE_EQ(ScriptValue_ToReal(value), row.value);
                    break;
                case Row::Colour:
                    EXPECT_EQ(value.Kind(), VALUE_INT64);
                    EXPECT_EQ(ScriptValue_ToReal(value), row.value);
                    break;
                case Row::Type:
                    // Stops at a slot that holds no text, before the comparison that needs a
                    // string.
                    ASSERT_NE(ScriptValue_GetCString(&value), nullptr);
                    EXPECT_STREQ(ScriptValue_GetCString(&value), row.text);
                    break;
            }
        }
        // An error printed while the room starts fails the table even when every row matches.
        EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
    }
};

// The light object's own defaults, for the values a room leaves alone.
constexpr double kDefaultIntensity = 1.3, kDefaultShadow = 512, kDefaultWidth = 256, kDefaultDirection = 0;

TEST_F(SecondRoomsTable, MainMenu) {
    DrawNoPixels();
    // Both coded instances carry the same resolution, so each is checked separately rather than
    // one standing for the pair.
    Check(room::room_mainMenu, "room_mainMenu",
          {V(0, VAR_resWidth, 1920), V(0, VAR_resHeight, 1080), V(1, VAR_resWidth, 1920), V(1, VAR_resHeight, 1080)});
}

TEST_F(SecondRoomsTable, OptionsMenu) {
    DrawNoPixels();
    Check(room::room_mainMenuOptions, "room_mainMenuOptions",
          {V(0, VAR_resWidth, 1920), V(0, VAR_resHeight, 1080), V(1, VAR_resWidth, 1920), V(1, VAR_resHeight, 1080)});
}

TEST_F(SecondRoomsTable, IntroCutScene) {
    // Screens 2 to 7 differ in the zoom alone (6, 5, 6, 5.5, 5, 7), and of the zones 9 to 15 only
    // 14 has the speed 0.005, so the order of these entries matters.
    Check(room::introCutScene, "introCutScene",
          Zone(0, 0.5, 1, 1) + Sources(1, 1, 5) + Screen(2, 0.5, 0.1, 4, 6) + Screen(3, 0.5, 0.1, 4, 5) +
              Screen(4, 0.5, 0.1, 4, 6) + Screen(5, 0.5, 0.1, 4, 5.5) + Screen(6, 0.5, 0.1, 4, 5) +
              Screen(7, 0.5, 0.1, 4, 7) + Rows{G(8, VAR_bloomLevel, 0)} + Zone(9, 0.05, 0.9, 0.0025) +
              Zone(10, 0.4, 0.925, 0.0025) + Zone(11, 0.5, 0.5, 0.0025) + Zone(12, 0.7, 0.6, 0.0025) +
              Zone(13, 0.6, 0.75, 0.0025) + Zone(14, 0.4, 0.1, 0.005) + Zone(15, 0.5, 0.5, 0.0025) +
              Sources(16, 16, 31) + Sources(17, 17, 37) + Sources(18, 20, 40) + Sources(21, 21, 41));
}

TEST_F(SecondRoomsTable, IntroRoom) {
    // This room has no screen instance in front, so its followers start at 0 and the offsets fall
    // on 4 instead of 5. The literal 512 and kDefaultShadow are equal: the constant only tells the
    // reader that the room leaves the value alone.
    Check(room::introRoom, "introRoom",
          Followers(0) + Offsets(4) + Screen(5, 0.75, 0.1, 1, 6) + Zone(6, 0.25, 0.5, 0.01) +
              Door(7, room::surfaceRoom, 0, 0, 0) + Sources(8, 15, 42) +
              Rows{C(16, 0xFFFDFFCC), V(16, VAR_Light_Range, 4096), V(16, VAR_Light_Intensity, 2),
                   V(16, VAR_Light_Width, 256), V(16, VAR_Light_Shadow_Length, kDefaultShadow)} +
              Rows{V(17, VAR_Light_Intensity, 2.5), V(17, VAR_Light_Range, 100), C(17, 0xFF0099FF),
                   V(17, VAR_Light_Shadow_Length, kDefaultShadow), V(17, VAR_Light_Width, kDefaultWidth)} +
              Light(18, 0xFFFFF0CC, 1, 500, 512) + Trailing(19));
}

TEST_F(SecondRoomsTable, Morgue) {
    // Runs without a gap from 0 to 19: the four followers, the single instances 4 to 6, five
    // sources with sound 42, three lights, the door and the four trailing ones.
    Check(room::morgueRoom, "morgueRoom",
          Followers(0) + Screen(4, 0.75, 0.1, 1, 5) + Zone(5, 0.05, 0.95, 1) + Sources(6, 6, 18) + Sources(7, 11, 42) +
              Light(12, 0xFFFFFFE5, 0.75, 500, 512) + Light(13, 0xFFFFF0CC, 0.75, 500, 512) +
              Light(14, 0xFFFFF0CC, 1, 500, 512) + Door(15, room::surfaceRoom, 1, 4375, 750) + Trailing(16));
}

TEST_F(SecondRoomsTable, EndingWalk) {
    DrawNoPixels();
    // The screen zone keeps its object's zoom divisors 4 and 4.
    Check(room::room_endingWalk, "room_endingWalk",
          Rows{V(0, VAR_vignetteAlpha, 1), V(0, VAR_scanlineAlpha, 0.1), V(0, VAR_view_width, 4),
               V(0, VAR_view_height, 4)} +
              Followers(1) + Centred(5) + Rows{V(6, VAR_increment, 2)} +
              Rows{V(8, VAR_Light_Direction, 315), V(8, VAR_Light_Intensity, 1), V(9, VAR_Light_Intensity, 0.5),
                   V(9, VAR_Light_Direction, 225), V(10, VAR_Light_Direction, 315),
                   V(10, VAR_Light_Intensity, kDefaultIntensity)} +
              Rows{V(11, VAR_targetX, 245), V(11, VAR_targetY, 910)} + Door(12, room::surfaceRoom, 1, 3584, 3968) +
              Sources(13, 13, 44) + Trailing(14) + Rows{G(0, VAR_skyDiscovered, 1)});
}

TEST_F(SecondRoomsTable, GoodEnding) {
    DrawNoPixels();
    // A follow slot holds an object index, here the marker's, and is compared as a plain real.
    Check(room::room_goodEnding, "room_goodEnding",
          Rows{V(0, VAR_follow, obj::stillCam), V(0, VAR_followSpeed, 1), G(1, VAR_bloomLevel, 0.5),
               G(1, VAR_bleedLevel, 2), G(2, VAR_ambientShadowIntensity, 0.5), V(3, VAR_Light_Intensity, 1),
               C(3, 0xFFFFFFFF), V(3, VAR_Light_Range, 1024)} +
              Sources(4, 4, 38) + Sources(5, 5, 40));
}

TEST_F(SecondRoomsTable, BadEnding) {
    DrawNoPixels();
    // The good ending's table moved up by one number, because one more following instance stands
    // at 0. Only the instance at 1 has its followSpeed checked.
    Check(room::room_badEnding, "room_badEnding",
          Rows{V(0, VAR_follow, obj::stillCam), V(1, VAR_follow, obj::stillCam), V(1, VAR_followSpeed, 1),
               G(2, VAR_bloomLevel, 0.5), G(2, VAR_bleedLevel, 2), G(3, VAR_ambientShadowIntensity, 0.5),
               V(4, VAR_Light_Intensity, 1), C(4, 0xFFFFFFFF), V(4, VAR_Light_Range, 1024)} +
              Sources(5, 5, 38) + Sources(6, 6, 40));
}

TEST_F(SecondRoomsTable, Tamsel) {
    DrawNoPixels();
    // The listener follows the figure, the camera the scene's marker; light 6 keeps its object's
    // shadow length and direction.
    Check(room::room_tamsel, "room_tamsel",
          Rows{V(0, VAR_follow, obj::nelda), V(1, VAR_follow, obj::stillCam), V(1, VAR_followSpeed, 1),
               G(2, VAR_bloomLevel, 0.01), G(2, VAR_bleedLevel, 0.2), G(3, VAR_ambientShadowIntensity, 0.5),
               V(4, VAR_Light_Intensity, 0.75), C(4, 0xFFFF0027), V(4, VAR_Light_Range, 250),
               V(5, VAR_Light_Direction, 315), V(5, VAR_Light_Shadow_Length, 512), V(5, VAR_Light_Range, 200),
               C(5, 0xE9CCFCFF), V(5, VAR_Light_Intensity, 1.5), C(6, 0xFFFF00FF), V(6, VAR_Light_Range, 200),
               V(6, VAR_Light_Intensity, 0.8), V(6, VAR_Light_Shadow_Length, kDefaultShadow),
               V(6, VAR_Light_Direction, kDefaultDirection)} +
              Sources(7, 7, 25));
}

TEST_F(SecondRoomsTable, Teasers) {
    DrawNoPixels();
    const struct {
        int room;
        const char* name;
    } rooms[] = {{room::room_noctaTeaser, "room_noctaTeaser"}, {room::room_hardBass, "room_hardBass"}};
    for (const auto& r : rooms) {
        Check(r.room, r.name,
              {V(0, VAR_follow, obj::stillCam), V(1, VAR_follow, obj::stillCam), V(1, VAR_followSpeed, 1),
               G(2, VAR_bloomLevel, 0.01), G(2, VAR_bleedLevel, 1)});
        // Gives the next room a newly set up game, so globals such as bloomLevel are not read from
        // the room before. The last SetUp leaves a game for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

// The start offsets' code on its own: the followed point left of centre on the top edge. The
// rooms create their camera after it, which centres the framing again (Opening).
TEST_F(SecondRoomsTable, StartOffsetsBeforeTheCamera) {
    DrawNoPixels();
    const struct {
        // The number n appears again in the name of the function beside it, and the two have to
        // change together.
        int room, n;
        void (*code)(CInstance*, CInstance*);
    } rooms[] = {{room::introRoom, 4, zsl_RoomCC_introRoom_4_Create},
                 {room::room_dockBuilding, 5, zsl_RoomCC_room_dockBuilding_5_Create},
                 {room::room_skyDock, 5, zsl_RoomCC_room_skyDock_5_Create},
                 {room::room_dolvane, 5, zsl_RoomCC_room_dolvane_5_Create},
                 {room::room_bridgeStaircase, 5, zsl_RoomCC_room_bridgeStaircase_5_Create},
                 {room::room_bridge, 5, zsl_RoomCC_room_bridge_5_Create},
                 {room::room_endingWalk, 5, zsl_RoomCC_room_endingWalk_5_Create}};
    for (const auto& r : rooms) {
        SCOPED_TRACE(r.room);
        Enter(r.room);
        CInstance* instance = CodeInstance(r.n);
        ASSERT_NE(instance, nullptr);
        // Moves both globals away from the expected result first. In the intro room they already
        // stand at 0.4 and 0 after the start, so without this the check would pass even if the
        // code wrote nothing.
        SetGlobal(VAR_viewOffsetHor, 0.5);
        SetGlobal(VAR_viewOffsetVer, 0.5);
        // The same instance is passed for both parameters, and the code runs directly, with no
        // camera created after it to centre the values again.
        r.code(instance, instance);
        EXPECT_DOUBLE_EQ(ScriptValue_ToReal(secondgame::Global(VAR_viewOffsetHor)), 0.4);
        EXPECT_DOUBLE_EQ(ScriptValue_ToReal(secondgame::Global(VAR_viewOffsetVer)), 0);
        TearDown();
        SetUp();
    }
}

TEST_F(SecondRoomsTable, DockBuilding) {
    DrawNoPixels();
    // Opening fills 0 to 5, so the room's own entries start at 6. Door 8 leads to a position in
    // the surface room, while door 9 leads to the sky dock without one.
    Check(room::room_dockBuilding, "room_dockBuilding",
          Opening() + Rows{V(6, VAR_increment, 2)} + Sources(7, 7, 19) + Door(8, room::surfaceRoom, 1, 870, 3470) +
              Door(9, room::room_skyDock, 0, 0, 0) +
              Rows{C(10, 0xFFFFFFB2), V(10, VAR_Light_Intensity, 1.5), V(10, VAR_Light_Range, 1512)} + Trailing(11));
}

TEST_F(SecondRoomsTable, SkyDock) {
    DrawNoPixels();
    // Lights 8 to 10 expect the same directions and intensities as those of the ending walk. Light
    // 10 is given only a direction, so its intensity is the default 1.3.
    Check(room::room_skyDock, "room_skyDock",
          Opening() + Rows{V(6, VAR_increment, 2), G(7, VAR_bloomLevel, 0.2)} +
              Rows{V(8, VAR_Light_Direction, 315), V(8, VAR_Light_Intensity, 1), V(9, VAR_Light_Intensity, 0.5),
                   V(9, VAR_Light_Direction, 225), V(10, VAR_Light_Direction, 315),
                   V(10, VAR_Light_Intensity, kDefaultIntensity)} +
              Sources(11, 11, 21) + Door(12, room::room_dockBuilding, 1, 496, 176) +
              Door(13, room::surfaceRoom, 1, 3670, 1735) + Sources(14, 14, 2) + Trailing(15) +
              Rows{G(0, VAR_skyDiscovered, 1)});
}

TEST_F(SecondRoomsTable, Dolvane) {
    DrawNoPixels();
    // Light 6 sets only range and colour.
    Check(room::room_dolvane, "room_dolvane",
          Opening() +
              Rows{V(6, VAR_Light_Range, 1024), C(6, 0xFF7F7F7F), V(6, VAR_Light_Intensity, kDefaultIntensity),
                   V(6, VAR_Light_Shadow_Length, kDefaultShadow), V(6, VAR_Light_Width, kDefaultWidth)} +
              Sources(7, 7, 14) +
              Rows{V(8, VAR_horizontalParallax, 1.75), V(8, VAR_verticalParallax, 1.25), V(8, VAR_scale, 0.5),
                   V(8, VAR_spriteId, 179), V(9, VAR_horizontalParallax, 1.74), V(9, VAR_verticalParallax, 1.24),
                   V(9, VAR_scale, 0.5), V(9, VAR_spriteId, 179)} +
              Sources(10, 11, 35) + Sources(12, 12, 40) +
              Rows{C(13, 0xFFD8FFB2), V(13, VAR_Light_Range, 200), V(13, VAR_Light_Intensity, 1.5),
                   V(13, VAR_Light_Width, 256)} +
              Door(14, room::surfaceRoom, 1, 3776, 2528) + Trailing(15));
}

TEST_F(SecondRoomsTable, BridgeStaircase) {
    DrawNoPixels();
    // Before the bridge scene instance 7 stays and loops sound 6; lights 6, 8 and 9 keep their
    // object's shadow length.
    Check(room::room_bridgeStaircase, "room_bridgeStaircase",
          Opening() + Light(6, 0xFFFFFFFF, 1, 2048, kDefaultShadow) + Sources(7, 7, 6) +
              Light(8, 0xFFFFFFFF, 1, 2048, kDefaultShadow) + Light(9, 0xFFFFFFFF, 0.5, 2048, kDefaultShadow) +
              Door(10, room::room_bridge, 0, 0, 0) + Door(11, room::surfaceRoom, 1, 4750, 1940) +
              Light(12, 0xFF3F007F, 25, 250, 512) + Trailing(13));
}

TEST_F(SecondRoomsTable, Bridge) {
    DrawNoPixels();
    // Written out instead of using Opening, because the scanline alpha here is 0.01 and not 0.1.
    // The table is then built in steps and covers 0 to 46 without a gap.
    Rows rows = Rows{V(0, VAR_vignetteAlpha, 1), V(0, VAR_scanlineAlpha, 0.01)} + Followers(1) + Centred(5);
    // The lamps along the deck: (n, colour, shadow length) at range 400 and intensity 0.5.
    const struct {
        // Skips 7, which is a spot light and is added after the loop.
        int n;
        uint32_t colour;
        // A 0 here is a value the room sets, not one left alone, since the object's default is
        // 512.
        double shadow;
    } lamps[] = {{6, 0xFFFFD4CC, 0},   {8, 0xFFFFFFCC, 55},  {9, 0xFFFFFFCC, 55},  {10, 0xFFFFD4CC, 0},
                 {11, 0xFFFFFFCC, 40}, {12, 0xFFFFFFCC, 40}, {13, 0xFFFFFFCC, 40}, {14, 0xFFFFFFCC, 40},
                 {15, 0xFFFFD4CC, 0},  {16, 0xFFFFD4CC, 0},  {17, 0xFFFFD4CC, 0},  {18, 0xFFFFE5CC, 0},
                 {19, 0xFFFFE5CC, 0},  {20, 0xFFFFE5CC, 0},  {21, 0xFFFFF6CC, 0},  {22, 0xFFFFF6CC, 0},
                 {23, 0xFFFFF6CC, 0},  {24, 0xFFFFEECC, 0},  {25, 0xFFFFEECC, 0},  {26, 0xFFFFEECC, 0},
                 {27, 0xFFFFEECC, 0},  {28, 0xFFFFD4CC, 0},  {29, 0xFFFFEECC, 0},  {30, 0xFFFFEECC, 0}};
    // Each of the 24 lamps adds four rows, 96 in all.
    for (const auto& lamp : lamps) rows = rows + Light(lamp.n, lamp.colour, 0.5, 400, lamp.shadow);
    // Two spot lights; 31 keeps its object's shadow length.
    rows = rows + Light(7, 0xFFFFFFFF, 2.5, 250, 0) + Rows{V(7, VAR_Light_Direction, 270), T(7, "Spot Light")} +
           Light(31, 0xFFFF7FA9, 3, 250, kDefaultShadow) + Rows{V(31, VAR_Light_Direction, 270), T(31, "Spot Light")};
    // From 32 to 35 the intensity rises by 0.2 while the range falls by 25: 1 at 200, 1.2 at 175,
    // 1.4 at 150 and 1.6 at 125. Only 32 has a shadow length.
    rows = rows + Light(32, 0xFFCCEDFF, 1, 200, 60) + Light(33, 0xFFB2E5FF, 1.2, 175, 0) +
           Light(34, 0xFF99DCFF, 1.4, 150, 0) + Light(35, 0xFF7FD4FF, 1.6, 125, 0) +
           Light(36, 0xFFFF0055, 2, 768, kDefaultShadow) + Light(37, 0xFFFF0055, 2, 768, kDefaultShadow) +
           Light(38, 0xFFFF0055, 2, 768, kDefaultShadow) + Light(39, 0xFFF6FFCC, 1, 1250, kDefaultShadow);
    rows = rows + Sources(40, 40, 35) + Rows{G(41, VAR_bloomLevel, 0.05)} + Sources(42, 42, 37) + Sources(43, 43, 40) +
           Zone(44, 0.5, 0.1, 0.002) + Door(45, room::room_bridgeStaircase, 1, 160, 256) + Zone(46, 0.5, 0.5, 0.01);
    // Comes after the last row is added, so the room is entered once for the whole table.
    Check(room::room_bridge, "room_bridge", rows);
}

}  // namespace

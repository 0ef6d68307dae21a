// test-timeout: 7200
// test-runs: apart
// The level's six doors as a player uses them: from a save in the level on a door's side of the
// middle wall, the player walks through the door into its room, through that room's door back into
// the level, and Escape saves where the player stands, which must be beside the place the room's
// door gives (on the same side of the wall as the door). Four pictures along the way are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "games/second/tests/routes/SecondRoutes.h"

namespace {

using namespace secondgame::routes;

// The level's wall across the middle: doors north of it and south of it.
constexpr double kWallTop = 1976, kWallBottom = 2008;

struct Leg {
    const char* recording;  // tests/routes/NAME.txt
    double saveX, saveY;    // where the seeded save puts the player in the level
    double doorY;           // the level's door (its top edge), north or south of the wall
    const char* room;       // the room behind the door
    double backX, backY;    // where that room's door puts the player in the level
    int escape;             // the recording's Escape frame
    std::vector<Shot> shots;
};

// How far from the door's place the player may stand after letting go on arrival.
constexpr double kNear = 100;

// The pictures: the level's south-west and middle on the way to a door, the sky dock, and the
// level's north-east back from the morgue.
// clang-format off
const Leg kLegs[] = {
    // recording                 save         door  room behind the door     back         Escape
    {"surface-walk-dock",        870, 3300,   3430, "room_dockBuilding",     870, 3470,   600,
     {{400, "surface-walk-dock.png", true}}},
    {"surface-walk-dolvane",     3650, 2528,  2480, "room_dolvane",          3776, 2528,  960,
     {{200, "surface-walk-dolvane.png", true}}},
    {"surface-walk-staircase",   4600, 1930,  1880, "room_bridgeStaircase",  4750, 1940,  960, {}},
    {"surface-walk-sky-dock",    3530, 1720,  1680, "room_skyDock",          3670, 1735,  2030,
     {{1200, "surface-walk-sky-dock.png", true}}},
    {"surface-walk-morgue",      4250, 740,   700,  "morgueRoom",            4375, 750,   1100,
     {{1095, "surface-walk-morgue.png", true}}},
    {"surface-walk-ending-walk", 3450, 3930,  3900, "room_endingWalk",       3584, 3968,  3910, {}},
};
// clang-format on

Route LegRoute(const Leg& leg) {
    Route route;
    route.name = leg.recording;
    route.recording = leg.recording;
    char place[128];
    std::snprintf(place, sizeof place, "z=\"%f\"\r\nt=\"%f\"\r\n", leg.saveX, leg.saveY);
    route.save = std::string("[2]\r\nR=\"5.000000\"\r\n") + place +
                 "[1]\r\nA=\"1.000000\"\r\nC=\"0.000000\"\r\nD=\"1.000000\"\r\n" + kSmallWindow;
    route.frames = leg.escape + 40;
    route.endsBefore = leg.escape + 11;  // the game ends ten steps after Escape
    route.timeoutSeconds = 2400;
    route.shots = leg.shots;
    route.rooms = {"surfaceRoom", leg.room, "surfaceRoom"};
    // Saved on Escape: the level, and a place near the door's and on the door's side of the wall.
    route.saved = {{"2.R", 5}};
    const bool north = leg.doorY < kWallTop;
    route.savedWithin = {{"2.z", {leg.backX - kNear, leg.backX + kNear}},
                         {"2.t",
                          {north ? leg.backY - kNear : std::max(kWallBottom, leg.backY - kNear),
                           north ? std::min(kWallTop, leg.backY + kNear) : leg.backY + kNear}}};
    return route;
}

class SecondRoutesLevelWalk : public SecondRouteTest {
protected:
    void CheckLeg(const Leg& leg) { Check(LegRoute(leg)); }
};

TEST_P(SecondRoutesLevelWalk, ThroughTheDockBuildingAndBack) { CheckLeg(kLegs[0]); }
TEST_P(SecondRoutesLevelWalk, ThroughTheDolvaneRoomAndBack) { CheckLeg(kLegs[1]); }
TEST_P(SecondRoutesLevelWalk, ThroughTheStaircaseAndBack) { CheckLeg(kLegs[2]); }
TEST_P(SecondRoutesLevelWalk, ThroughTheSkyDockAndBack) { CheckLeg(kLegs[3]); }
TEST_P(SecondRoutesLevelWalk, ThroughTheMorgueAndBack) { CheckLeg(kLegs[4]); }
TEST_P(SecondRoutesLevelWalk, ThroughTheEndingWalkAndBack) { CheckLeg(kLegs[5]); }

SECOND_ROUTE_MODES(SecondRoutesLevelWalk);

}  // namespace

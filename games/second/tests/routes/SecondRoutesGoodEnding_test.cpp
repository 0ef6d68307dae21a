// test-timeout: 4800
// test-runs: apart
// The good ending as a player reaches it: from a save at the foot of the bridge staircase that
// never began the bridge scene, down the staircase's other door, across the level (walking fast
// with the developer's key) to the ending walk and its end, into the good ending and back to the
// menu, which then offers "Leave". And the same ending on the shipped data file at the player's own
// pace, from a save in the level that the first route's own run leaves.
#include <gtest/gtest.h>

#include "games/second/tests/routes/SecondRoutes.h"

namespace {

using namespace secondgame::routes;

Route GoodEnding() {
    Route route;
    route.name = "good-ending";
    route.recording = "good-ending";
    route.save =
        "[2]\r\nR=\"9.000000\"\r\n[1]\r\nA=\"1.000000\"\r\nC=\"1.000000\"\r\nD=\"1.000000\"\r\n" + kSmallWindow;
    route.developerKeys = true;
    route.frames = 2341;
    route.timeoutSeconds = 2400;
    route.saved = {{"1.B", 1}, {"1.G", 0}};
    route.rooms = {"room_bridgeStaircase", "surfaceRoom", "room_endingWalk", "room_goodEnding", "room_mainMenu"};
    route.shots = {{2021, "good-ending-room.png", true}, {2321, "good-ending-leave.png", true}};
    return route;
}

// The save the route above leaves when its run is stopped at frame 1250, in the level south of the
// opened gates (the game saves the player's place when it ends): from there the shipped data file
// and the normal walk reach the ending in fewer frames than a whole crossing of the level would take.
Route GoodEndingOnFoot() {
    Route route;
    route.name = "good-ending-on-foot";
    route.recording = "good-ending-on-foot";
    route.save =
        "[2]\r\nR=\"5.000000\"\r\nz=\"3732.745117\"\r\nt=\"3238.500244\"\r\n[1]\r\nA=\"1.000000\"\r\n"
        "C=\"1.000000\"\r\nD=\"1.000000\"\r\nB=\"0.000000\"\r\nE=\"1.000000\"\r\nF=\"0.000000\"\r\n"
        "G=\"0.000000\"\r\n[settings]\r\nresWidth=\"854.000000\"\r\nresHeight=\"480.000000\"\r\n"
        "lightDelay=\"3.000000\"\r\n[special]\r\nquenmar=\"0.000000\"\r\n";
    route.frames = 1740;
    route.timeoutSeconds = 2000;
    route.saved = {{"1.B", 1}, {"1.G", 0}};
    route.rooms = {"surfaceRoom", "room_endingWalk", "room_goodEnding", "room_mainMenu"};
    route.shots = {{650, "good-ending-on-foot-level.png", true},
                   {1430, "good-ending-on-foot-room.png", true},
                   {1727, "good-ending-on-foot-menu.png", true}};
    return route;
}

using SecondRoutesGoodEnding = SecondRouteTest;

TEST_P(SecondRoutesGoodEnding, FromTheBridgeRoomsUntouched) { Check(GoodEnding()); }

TEST_P(SecondRoutesGoodEnding, OnFootFromASaveInTheLevel) { Check(GoodEndingOnFoot()); }

SECOND_ROUTE_MODES(SecondRoutesGoodEnding);

}  // namespace

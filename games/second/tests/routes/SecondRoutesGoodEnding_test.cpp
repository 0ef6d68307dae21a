// test-timeout: 4800
// test-runs: apart
// The good ending as a player reaches it: from a save at the foot of the bridge staircase that
// never began the bridge scene, down the staircase's other door, across the level (walking fast
// with the developer's key) to the ending walk and its end, into the good ending and back to the
// menu, which then offers "Leave".
#include <gtest/gtest.h>

#include "games/second/tests/routes/SecondRoutes.h"

namespace {

using namespace second_routes;

Route GoodEnding() {
    Route route;
    route.name = "good-ending";
    route.recording = "good-ending";
    route.save =
        "[2]\r\nR=\"9.000000\"\r\n[1]\r\nA=\"1.000000\"\r\nC=\"1.000000\"\r\nD=\"1.000000\"\r\n" + kSmallWindow;
    route.developerKeys = true;
    route.frames = 2320;
    route.timeoutSeconds = 2400;
    route.saved = {{"1.B", 1}, {"1.G", 0}};
    route.rooms = {"room_bridgeStaircase", "surfaceRoom", "room_endingWalk", "room_goodEnding", "room_mainMenu"};
    route.shots = {{2000, "good-ending-room.png", true}, {2300, "good-ending-leave.png", true}};
    return route;
}

using SecondRoutesGoodEnding = SecondRouteTest;

TEST_P(SecondRoutesGoodEnding, FromTheBridgeRoomsUntouched) { Check(GoodEnding()); }

SECOND_ROUTE_MODES(SecondRoutesGoodEnding);

}  // namespace

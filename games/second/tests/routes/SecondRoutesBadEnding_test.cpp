// test-timeout: 7200
// test-runs: apart
// The bad ending as a player reaches it: from a save at the foot of the bridge staircase, up to the
// bridge and into the figure, whose fall ends with its landing sound, back down the staircase,
// across the level (walking fast with the developer's key) to the ending walk and its end, into
// the bad ending and back to the menu, which then offers "Leave".
#include <gtest/gtest.h>

#include "games/second/tests/routes/SecondRoutes.h"

namespace {

using namespace secondgame::routes;

Route BadEnding() {
    Route route;
    route.name = "bad-ending";
    route.recording = "bad-ending";
    route.save =
        "[2]\r\nR=\"9.000000\"\r\n[1]\r\nA=\"1.000000\"\r\nC=\"1.000000\"\r\nD=\"1.000000\"\r\n" + kSmallWindow;
    route.developerKeys = true;
    route.frames = 4028;
    route.timeoutSeconds = 3000;
    route.saved = {{"1.B", 1}, {"1.F", 1}, {"1.G", 1}};
    route.rooms = {"room_bridgeStaircase", "room_bridge",    "room_bridgeStaircase", "surfaceRoom",
                   "room_endingWalk",      "room_badEnding", "room_mainMenu"};
    // The figure falling under the bridge's lights, the bad ending's picture, and the menu 399
    // steps after the ending began, which offers "Leave".
    route.shots = {
        {1110, "bad-ending-fall.png", true}, {3728, "bad-ending-room.png", true}, {4018, "bad-ending-leave.png", true}};
    return route;
}

using SecondRoutesBadEnding = SecondRouteTest;

TEST_P(SecondRoutesBadEnding, FromTheBridgeWithTheFigureTouched) { Check(BadEnding()); }

SECOND_ROUTE_MODES(SecondRoutesBadEnding);

}  // namespace

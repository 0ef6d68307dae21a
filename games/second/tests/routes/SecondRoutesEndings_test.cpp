// test-timeout: 2400
// The endings as a player reaches them: the ending walk into the ending the bridge decided and back
// to the menu, which then offers "Leave"; and the whole way from the bridge rooms, once with the
// figure on the bridge touched (the bad ending) and once without (the good ending).
#include <gtest/gtest.h>

#include "games/second/tests/routes/SecondRoutes.h"

namespace {

using namespace second_routes;

// From a save in the ending walk after the jump: "Continue", right held into the walk's end, whose
// fade leads into the bad ending and that ending's fade back to the menu.
Route EndingWalk() {
    Route route;
    route.name = "ending-walk";
    route.recording = "ending-walk";
    route.save = "[2]\r\nR=\"12.000000\"\r\n[1]\r\nA=\"1.000000\"\r\nG=\"1.000000\"\r\n" + kSmallWindow;
    route.frames = 1100;
    route.timeoutSeconds = 1200;
    route.shots = {{520, "ending-walk-fade.png", true}, {1050, "ending-back-at-menu.png", true}};
    route.saved = {{"1.B", 1}, {"1.G", 1}};
    route.rooms = {"room_endingWalk", "room_badEnding", "room_mainMenu"};
    return route;
}

// From a save at the foot of the staircase: up to the bridge, (with touch) into the figure and
// through its fall, back down the staircase, across the level (walking fast with the developer's
// key) to the ending walk and its end, into the ending the bridge decided and back to the menu.
Route FromTheBridge(bool touch) {
    Route route;
    route.name = touch ? "bad-ending" : "good-ending";
    route.recording = touch ? "bad-ending" : "good-ending";
    route.save =
        "[2]\r\nR=\"9.000000\"\r\n[1]\r\nA=\"1.000000\"\r\nC=\"1.000000\"\r\nD=\"1.000000\"\r\n" + kSmallWindow;
    route.developerKeys = true;
    route.timeoutSeconds = 1800;
    if (touch) {
        route.frames = 4000;
        route.saved = {{"1.B", 1}, {"1.F", 1}, {"1.G", 1}};
        route.rooms = {"room_bridgeStaircase", "room_bridge",    "room_bridgeStaircase", "surfaceRoom",
                       "room_endingWalk",      "room_badEnding", "room_mainMenu"};
        // The figure falling (the lit bridge may still draw dark), the bad ending's picture, and the
        // menu 399 steps after the ending began, which offers "Leave".
        route.shots = {{1110, "bad-ending-fall.png", false},
                       {3700, "bad-ending-room.png", true},
                       {3990, "bad-ending-leave.png", true}};
    } else {
        route.frames = 2320;
        route.saved = {{"1.B", 1}, {"1.G", 0}};
        route.rooms = {"room_bridgeStaircase", "surfaceRoom", "room_endingWalk", "room_goodEnding", "room_mainMenu"};
        route.shots = {{2000, "good-ending-room.png", true}, {2300, "good-ending-leave.png", true}};
    }
    return route;
}

using SecondRoutesEndings = SecondRouteTest;

TEST_P(SecondRoutesEndings, TheEndingWalkLeadsIntoTheEndingAndBack) { Check(EndingWalk()); }

TEST_P(SecondRoutesEndings, FromTheBridgeWithTheFigureTouchedToTheBadEnding) { Check(FromTheBridge(true)); }

TEST_P(SecondRoutesEndings, FromTheBridgeRoomsUntouchedToTheGoodEnding) { Check(FromTheBridge(false)); }

SECOND_ROUTE_MODES(SecondRoutesEndings);

}  // namespace

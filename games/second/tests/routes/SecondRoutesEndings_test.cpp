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
// through its fall, back down and through the level to the ending walk and its end.
Route FromTheBridge(bool touch) {
    Route route;
    route.name = touch ? "bad-ending" : "good-ending";
    route.recording = touch ? "bad-ending" : "good-ending";
    route.save =
        "[2]\r\nR=\"9.000000\"\r\n[1]\r\nA=\"1.000000\"\r\nC=\"1.000000\"\r\nD=\"1.000000\"\r\n" + kSmallWindow;
    route.frames = 6000;
    route.timeoutSeconds = 1800;
    if (touch) {
        route.saved = {{"1.B", 1}, {"1.F", 1}, {"1.G", 1}};
        route.rooms = {"room_bridgeStaircase", "room_bridge",    "room_bridgeStaircase", "surfaceRoom",
                       "room_endingWalk",      "room_badEnding", "room_mainMenu"};
    } else {
        route.saved = {{"1.B", 1}, {"1.G", 0}};
        route.rooms = {"room_bridgeStaircase", "surfaceRoom", "room_endingWalk", "room_goodEnding", "room_mainMenu"};
    }
    // 399 steps after the ending room is entered the menu offers "Leave".
    route.shots = {{5900, touch ? "bad-ending-leave.png" : "good-ending-leave.png", true}};
    return route;
}

using SecondRoutesEndings = SecondRouteTest;

TEST_P(SecondRoutesEndings, TheEndingWalkLeadsIntoTheEndingAndBack) { Check(EndingWalk()); }

TEST_P(SecondRoutesEndings, FromTheBridgeToEitherEnding) {
    // The way back from the bridge to the ending walk crosses the level; its keys are recorded only
    // as far as the bridge so far.
    GTEST_SKIP() << "the walk back through the level is not recorded yet";
    for (bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "bad ending" : "good ending");
        Check(FromTheBridge(touch));
    }
}

SECOND_ROUTE_MODES(SecondRoutesEndings);

}  // namespace

// test-timeout: 2400
// test-runs: apart
// The ending walk as a player reaches it: into the ending the bridge decided and back to the menu,
// which then offers "Leave" (the whole way from the bridge rooms has its own routes).
#include <gtest/gtest.h>

#include "games/second/tests/routes/SecondRoutes.h"

namespace {

using namespace secondgame::routes;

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

using SecondRoutesEndings = SecondRouteTest;

TEST_P(SecondRoutesEndings, TheEndingWalkLeadsIntoTheEndingAndBack) { Check(EndingWalk()); }

SECOND_ROUTE_MODES(SecondRoutesEndings);

}  // namespace

// test-timeout: 1200
// test-runs: apart
// The level's north-west as a player walks it, on the data file with the developer's keys: the
// stair, the grid, the static noise, the nexus door picture and the transition door beside it, the
// listener's zone, then a central gate touched from above, which only holds half open and closes
// again, and the developer's keys D, F4, X, Z and Escape, which ends the game at once.
#include <gtest/gtest.h>

#include "games/second/tests/routes/SecondRoutes.h"

namespace {

using namespace secondgame::routes;

Route NorthWest() {
    Route route;
    route.name = "north-west";
    route.recording = "north-west";
    route.save =
        "[2]\r\nR=\"5.000000\"\r\nz=\"600.000000\"\r\nt=\"1650.000000\"\r\n[1]\r\nA=\"1.000000\"\r\n"
        "D=\"1.000000\"\r\n" +
        kSmallWindow;
    route.developerKeys = true;
    route.frames = 2260;
    route.endsBefore = 2202;  // the developer's Escape ends the game with the frame it is pressed in
    route.timeoutSeconds = 1200;
    route.rooms = {"surfaceRoom"};
    // The player at the transition door, beside the opened door picture, under the static noise.
    route.shots = {{960, "north-west-doors.png", true}};
    // Saved on Escape: the player north of the west-most gate (x 2720 to 2784, from y 1880), which
    // was touched from above only and so never opened.
    route.saved = {{"2.R", 5}, {"1.E", 0}};
    route.savedWithin = {{"2.z", {2720, 2784}}, {"2.t", {1800, 1864}}};
    return route;
}

using SecondRoutesNorthWest = SecondRouteTest;

TEST_P(SecondRoutesNorthWest, TheOldQuarterAndAGateTouchedFromAbove) { Check(NorthWest()); }

SECOND_ROUTE_MODES(SecondRoutesNorthWest);

}  // namespace

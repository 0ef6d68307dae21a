// test-timeout: 1200
// test-runs: apart
// A central gate as a player opens it: walked into from the north it opens and takes its own piece
// of the middle wall with it, and the wall beside the gap it leaves still holds the player.
#include <gtest/gtest.h>

#include "games/second/tests/routes/SecondRoutes.h"

namespace {

using namespace secondgame::routes;

// The east-most gate stands over x 2976 to 3040; the long wall east of it runs from 3040 along
// y 1976 to 2008, and the player's origin, the middle of its body, stops 16 pixels below a wall's
// bottom edge.
constexpr double kWallBottom = 2008, kHalfBody = 16;

Route GateHolds() {
    Route route;
    route.name = "gate-holds";
    route.recording = "gate-holds";
    route.save =
        "[2]\r\nR=\"5.000000\"\r\nz=\"3008.000000\"\r\nt=\"1800.000000\"\r\n[1]\r\nA=\"1.000000\"\r\n"
        "D=\"1.000000\"\r\n" +
        kSmallWindow;
    route.frames = 820;
    route.endsBefore = 791;  // ten steps after Escape
    route.timeoutSeconds = 1200;
    route.rooms = {"surfaceRoom"};
    // The gate was opened (it stands lower than y = 1800), and the player, pushing north under the
    // long wall, stands where the wall stops it.
    route.saved = {{"2.R", 5}, {"1.E", 1}};
    route.savedWithin = {{"2.z", {3060, 3200}}, {"2.t", {kWallBottom + kHalfBody - 1, kWallBottom + kHalfBody + 1}}};
    return route;
}

using SecondRoutesGate = SecondRouteTest;

TEST_P(SecondRoutesGate, TheWallBesideAnOpenedGateHoldsThePlayer) { Check(GateHolds()); }

SECOND_ROUTE_MODES(SecondRoutesGate);

}  // namespace

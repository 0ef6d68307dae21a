// test-timeout: 3600
// test-runs: apart
// A new game from a first start: "New game" plays the intro (the player rises while the lightning
// timeline runs) into the first room, the player walks through its door into the level, whose save
// point records the first visit; Escape saves the room, the place and the started game.
#include <gtest/gtest.h>

#include "games/second/tests/routes/SecondRoutes.h"

namespace {

using namespace secondgame::routes;

Route NewGame() {
    Route route;
    route.name = "new-game";
    route.recording = "new-game";
    route.save = kSmallWindow;
    route.frames = 3400;
    route.endsBefore = 3351;  // Escape at frame 3340
    route.timeoutSeconds = 1200;
    route.shots = {{150, "intro-cut-scene.png", true}, {300, "intro-room.png", true}};
    // Where the level's door puts the player, and the steps walked on from there.
    route.saved = {{"2.R", 5}, {"1.A", 1}, {"1.D", 1}, {"2.z", 873}, {"2.t", 3470}};
    route.rooms = {"room_mainMenu", "introCutScene", "introRoom", "surfaceRoom"};
    return route;
}

using SecondRoutesNewGame = SecondRouteTest;

TEST_P(SecondRoutesNewGame, ThroughTheIntroIntoTheLevel) { Check(NewGame()); }

SECOND_ROUTE_MODES(SecondRoutesNewGame);

}  // namespace

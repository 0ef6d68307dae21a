// test-timeout: 1800
// test-runs: apart
// The teaser rooms after an ending, as a player plays them with the route's fixed seed: the menu's
// empty entry, the light switch until it calls vorsk, the encounter, and the teaser end that
// saves the progress and ends the game by itself once its sound has played out. The first time it
// is room_noctaTeaser; started again from the file that leaves (with an ending reached again), it
// is room_hardBass.
#include <gtest/gtest.h>

#include "games/second/tests/routes/SecondRoutes.h"

namespace {

using namespace secondgame::routes;

// What the first teaser end saves over a file that held A and B alone (newest first, as the
// runner's ini file keeps a fresh file's keys).
const char kAfterFirstTeaser[] =
    "[settings]\r\nlightDelay=\"3.000000\"\r\nresHeight=\"1080.000000\"\r\nresWidth=\"1920.000000\"\r\n"
    "[special]\r\nquenmar=\"1.000000\"\r\n[2]\r\nt=\"348.000000\"\r\nz=\"5421.000000\"\r\nR=\"4.000000\"\r\n"
    "[1]\r\nG=\"0.000000\"\r\nF=\"0.000000\"\r\nE=\"0.000000\"\r\nD=\"0.000000\"\r\nC=\"1.000000\"\r\n"
    "B=\"0.000000\"\r\nA=\"1.000000\"\r\n";

std::string WithEndingReached(std::string save) {
    const std::string notFinished = "B=\"0.000000\"";
    save.replace(save.find(notFinished), notFinished.size(), "B=\"1.000000\"");
    return save;
}

Route Teaser(const char* name, std::string save, const char* end) {
    Route route;
    route.name = name;
    route.recording = "teaser";
    route.save = std::move(save);
    route.seed = 5;
    route.frames = 900;
    route.endsBefore = 800;
    route.timeoutSeconds = 1200;
    route.saved = {{"special.quenmar", 1}, {"2.z", 5421}, {"2.t", 348}, {"1.B", 0}, {"1.C", 1}};
    route.rooms = {"room_mainMenu", "room_tamsel", end};
    return route;
}

struct TeaserCase {
    const char* name;
    Route (*route)();
};

const TeaserCase kTeasers[] = {
    // At the game's own 1920 x 1080: the save holds no settings.
    {"First",
     [] {
         Route route = Teaser("teaser-first", "[1]\r\nA=\"1.000000\"\r\nB=\"1.000000\"\r\n", "room_noctaTeaser");
         route.savedBytes = kAfterFirstTeaser;
         return route;
     }},
    {"Again", [] { return Teaser("teaser-again", WithEndingReached(kAfterFirstTeaser), "room_hardBass"); }},
};

class SecondRoutesTeasers : public SecondRouteTest {};

TEST_P(SecondRoutesTeasers, FirstVisitThenAgain) {
    for (const TeaserCase& teaser : kTeasers) {
        SCOPED_TRACE(teaser.name);
        Check(teaser.route());
    }
}

SECOND_ROUTE_MODES(SecondRoutesTeasers);

}  // namespace

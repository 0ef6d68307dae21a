// test-runs: parts
// Layers that follow the view: every parallax object's offsets at two view positions, the back
// alley's moons that stop at 630, the castle's back that moves itself, and the create events that
// scale the maze corridor's sky and place the aurora.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"
#include "games/first/tests/ParallaxFixture.h"

using namespace firstgame;

namespace {

// ---- the view-only parallax objects --------------------------------------------------------------

// offset x = vx * fx + cx; offset y = vy * fy + cy, or unchanged when the row has none.
struct Row {
    // The room's layer name, used for every lookup and printed in failure messages.
    const char* layer;
    // Neither has a default, so a row spells out both. For example {"treeLayer2", 0.5, 800, ...}
    // at view x 100 expects 100 * 0.5 + 800 = 850.
    double fx, cx;
    // An empty value is not the same as 0: empty means the object must leave the layer's y alone,
    // while 0 would expect y to be set to cy at every view.
    std::optional<double> fy;
    // Read only when fy is present.
    double cy = 0;
};
// One parallax object, the room that places it and the layers it moves. The name becomes the
// suffix of the generated test's name, so it must be unique and hold only letters, digits or
// underscores.
struct ParallaxCase {
    const char* name;
    int object, room;
    std::vector<Row> rows;
};

// Adds the table parameter to the shared fixture; the single tests further down use Parallax
// directly and take no parameter.
class ParallaxTable : public Parallax, public ::testing::WithParamInterface<ParallaxCase> {};

// Steps the placed object by hand at two view positions and compares each layer of its row list
// with the row's formula.
TEST_P(ParallaxTable, EveryLayerIsItsFactorTimesTheViewPlusItsConstant) {
    DrawNoPixels();
    const ParallaxCase& c = GetParam();
    StartIn(c.room, 640, 360);
    // The room itself must place the object; nothing here creates it, so a missing placement ends
    // the case before the null pointer is used.
    CInstance* object = Instance_Find(c.object);
    ASSERT_NE(object, nullptr) << "placed in its room";
    for (const Row& row : c.rows) {
        // Both lookups are asserted before anything moves, so a row with a wrong layer name stops
        // here under that name instead of failing later as a wrong offset.
        ASSERT_GE(Call("layer_get_id", {Text(row.layer)}), 0) << row.layer << " is a layer of the room";
        ASSERT_GE(Call("layer_background_get_id", {Text(row.layer)}), 0) << row.layer << " has its background";
        // 37 is a marker that a row without fy must still show after both steps. It is set once,
        // before the loop, so a write to y at either view is caught.
        if (!row.fy) Call("layer_y", {Text(row.layer), Real(37)});
    }
    struct View {
        double x, y;
    };
    // The view at (0, 0) leaves just the constants, and the one at (100, 50) adds the factors. For
    // the castle's Backgrounds_4 the expected x is 350, then 100 * 0.6 + 350 = 410.
    for (View view : {View{0, 0}, View{100, 50}}) {
        SetView(view.x, view.y);
        // The view must be set first, because the step event reads its position. Just this
        // object's step is performed here, not a whole game step.
        RunStep(object);
        for (const Row& row : c.rows) {
            // The expected value is rounded to float before comparing, and the tolerance absorbs
            // the small rounding differences left at offsets such as -1700 + 30 = -1670.
            EXPECT_NEAR(LayerX(row.layer), Single(view.x * row.fx + row.cx), 1e-3)
                << row.layer << " x at view (" << view.x << ", " << view.y << ")";
            // fy is dereferenced only when the row has one; otherwise the marker set above is
            // expected.
            EXPECT_NEAR(LayerY(row.layer), row.fy ? Single(view.y * *row.fy + row.cy) : 37, 1e-3)
                << row.layer << " y at view (" << view.x << ", " << view.y << ")";
        }
    }
}

// Builds the castle field's nine rows, whose factors fall evenly and are the same for x and y.
std::vector<Row> Field() {
    std::vector<Row> rows;
    // The rows keep plain pointers to these names; string literals live for the whole program, so
    // the pointers outlast this function.
    static const char* const names[] = {"Backgrounds_1", "Backgrounds_2", "Backgrounds_3",
                                        "Backgrounds_4", "Backgrounds_5", "Backgrounds_6",
                                        "Backgrounds_7", "Backgrounds_8", "Backgrounds_9"};
    // i = 0 gives Backgrounds_1 the factor 0.9 and i = 8 gives Backgrounds_9 0.1. Dividing by 10.0
    // matters: integer division would make every factor 0.
    for (int i = 0; i < 9; ++i) rows.push_back({names[i], (9 - i) / 10.0, 0, (9 - i) / 10.0});
    return rows;
}

// An empty {} in fourth place means y stays untouched, and a negative factor moves a layer against
// the view. ForestEntrance and Thorn name the same layers but are not interchangeable:
// ForestEntrance also moves y at half the x factor, and treeLayer5 is 0.2 in one and -0.2 in the
// other, so 1270 against 1230 at view x 100. The back alley's rows hold only because both view
// heights, 0 and 50, lie under its cap.
INSTANTIATE_TEST_SUITE_P(
    Objects, ParallaxTable,
    ::testing::Values(
        ParallaxCase{"ClockMist",
                     obj::clockMistParallax,
                     kClockWorld,
                     {{"mist", -0.1, 0, -0.1}, {"grid", -0.25, 0, -0.25}, {"mist1", -0.5, 0, -0.5}}},
        ParallaxCase{"Castle",
                     obj::castleParallax,
                     kCastleGarden,
                     {{"Backgrounds_4", 0.6, 350, {}},
                      {"Backgrounds_3", 0.4, 500, {}},
                      {"Backgrounds_2", 0.9, 150, {}},
                      {"treeParallax0", -0.05, 0, {}},
                      {"treeParallax1", -0.15, 0, {}},
                      {"treeParallax2", -0.25, 0, {}}}},
        ParallaxCase{"CastleHall", obj::castleHallParallax, kCastleHallway, {{"Backgrounds_1", 0.5, 0, {}}}},
        ParallaxCase{"CastleField", obj::castleFieldParallax, kCastleField, Field()},
        ParallaxCase{"CityBackground",
                     obj::cityBackgroundParallax,
                     kRainMoonHallway,
                     {{"Backgrounds_1", 0.5, 0, {}},
                      {"Backgrounds_2", 0.4, 0, {}},
                      {"Backgrounds_3", 0.3, 0, {}},
                      {"Backgrounds_4", 0.2, 0, {}},
                      {"Backgrounds_5", 0.1, 0, {}},
                      {"lights", -0.26, 0, {}},
                      {"lightsMiddle", -0.19, 0, {}},
                      {"lightsDeeper", -0.12, 0, {}},
                      {"fogLight", -0.33, 0, {}},
                      {"fogLightLower", 0.05, 0, {}}}},
        ParallaxCase{"BackAlleyAboveTheCap",
                     obj::backAlleyParallax,
                     kBackAlley,
                     {{"moonElevator", 1, 0, 1},
                      {"rainMoon", 1, 0, 1},
                      {"cityBackGround", 1, 0, 1},
                      {"cityScape", 1, 0, 1},
                      {"cityLights", 1, 0, 1}}},
        ParallaxCase{"MazeCorridor", obj::mazeCorridorParallax, kCityMazeCorridor, {{"skyBackground_1", 0.9, 0, 0.9}}},
        ParallaxCase{"Aurora",
                     obj::auroraParallax,
                     kAuroraRoom,
                     {{"auroraBackgroundLower", 0.9, 0, 0.9},
                      {"auroraBackgroundUpper", 0.8, 0, 0.8},
                      {"auroraBackgroundUpper1", 0.7, 0, 0.7}}},
        ParallaxCase{"Tower", obj::towerParallax, kCityTowerView, {{"cityLights", 0.5, 0, 0.5}}},
        ParallaxCase{"Nexus", obj::backgroundParallaxNexus, kNexus, {{"Backgrounds_1", 0.5, 0, 0.5}}},
        ParallaxCase{"Sea", obj::backgroundParallaxSea, kDarkBeach, {{"Backgrounds_1", 0.98, 0, {}}}},
        ParallaxCase{"ForestPath",
                     obj::foregroundParallaxForestPath,
                     kForestPath,
                     {{"parallaxShade", -0.25, 0, {}},
                      {"parallaxShade1", -0.5, 0, {}},
                      {"parallaxShade2", -0.75, 0, {}},
                      {"statue", -0.3, 500, {}}}},
        ParallaxCase{"ForestEntrance",
                     obj::forestEntranceParallax,
                     kForestEntrance,
                     {{"Background", 0.95, 0, 0.475},
                      {"cloudLayer1", 0.9, 0, 0.45},
                      {"cloudLayer2", 0.85, 0, 0.425},
                      {"cloudLayer3", 0.8, 0, 0.4},
                      {"treeLayer1", 0.6, 0, 0.3},
                      {"treeLayer2", 0.5, 800, 0.25},
                      {"treeLayer3", 0.4, -300, 0.2},
                      {"treeLayer4", 0.3, -1700, 0.15},
                      {"treeLayer5", 0.2, 1250, 0.1},
                      {"treeLayer6", 0.1, 2700, 0.05}}},
        ParallaxCase{"Thorn",
                     obj::thornParallax,
                     kMoonFarm,
                     {{"Background", 0.95, 0, {}},
                      {"cloudLayer1", 0.9, 0, {}},
                      {"cloudLayer2", 0.85, 0, {}},
                      {"cloudLayer3", 0.8, 0, {}},
                      {"treeLayer1", 0.6, 0, {}},
                      {"treeLayer2", 0.5, 800, {}},
                      {"treeLayer3", 0.4, -300, {}},
                      {"treeLayer4", 0.3, -1700, {}},
                      {"treeLayer5", -0.2, 1250, {}},
                      {"treeLayer6", -0.1, 2700, {}}}},
        ParallaxCase{"HomeTrain",
                     obj::homeTrainParallax,
                     kHomeTrainStation,
                     {{"groundBackground", 0.025, 0, {}},
                      {"fence", -0.01, 0, {}},
                      {"groundBackgroundFence", -0.01, 0, {}},
                      {"groundBackgroundFront", -0.015, 0, {}}}}),
    [](const ::testing::TestParamInfo<ParallaxCase>& info) { return std::string(info.param.name); });

// The two moon layers follow the view down to 630 and stay there; the other three go on.
TEST_F(Parallax, TheBackAlleysMoonLayersStopAt630) {
    DrawNoPixels();
    StartIn(kBackAlley, 640, 360);
    CInstance* alley = Instance_Find(obj::backAlleyParallax);
    ASSERT_NE(alley, nullptr);
    // Past the limit, exactly on it, then back above it. Coming last, 200 shows that the cap is
    // worked out anew each step: a moon layer held at 630 earlier must return to 200.
    for (double vy : {700.0, 630.0, 200.0}) {
        SetView(0, vy);
        RunStep(alley);
        // At 700 the minimum gives 630, at 200 it gives 200. These are whole numbers that a float
        // holds exactly, so no tolerance is needed.
        for (const char* moon : {"moonElevator", "rainMoon"}) EXPECT_EQ(LayerY(moon), std::min(vy, 630.0)) << vy;
        for (const char* other : {"cityBackGround", "cityScape", "cityLights"}) EXPECT_EQ(LayerY(other), vy) << vy;
    }
}

// The castle's back stands 213 right of the view's left edge, whatever its y.
TEST_F(Parallax, TheCastleBackFollowsTheViewItself) {
    DrawNoPixels();
    StartIn(kCastleHallway, 640, 360);
    CInstance* back = Instance_Find(obj::castleBackParallax);
    ASSERT_NE(back, nullptr);
    // The view's y of 30 differs from the expected 200, so an object that copied the view's y
    // would fail.
    SetView(100, 30);
    RunStep(back);
    // This object moves its own instance, so its position is read rather than a layer's: 100 + 213
    // = 313.
    EXPECT_EQ(Get(back, "x"), 313);
    EXPECT_EQ(Get(back, "y"), 200);
}

// The maze corridor's sky is drawn at three quarters; the aurora's two lower layers start at the view.
TEST_F(Parallax, TheCreateEventsScaleTheSkyAndPlaceTheAurora) {
    DrawNoPixels();
    StartIn(kCityMazeCorridor, 640, 360);
    // The scale belongs to the background element on the layer, so its id is looked up first and
    // passed to both getters.
    const double sky = Call("layer_background_get_id", {Text("skyBackground_1")});
    EXPECT_EQ(Call("layer_background_get_xscale", {Real(sky)}), 0.75);
    EXPECT_EQ(Call("layer_background_get_yscale", {Real(sky)}), 0.75);
    GoAndSettle(kAuroraRoom, 640, 360);
    // The view is placed before the object is made, because the create event reads it at that
    // moment.
    SetView(120, 40);
    // No step follows: the step's factors would move the layers to 120 * 0.9 = 108 and 120 * 0.8 =
    // 96, hiding what the create event set.
    Make(obj::auroraParallax, 0, 0);
    for (const char* layer : {"auroraBackgroundLower", "auroraBackgroundUpper"}) {
        EXPECT_EQ(LayerX(layer), 120) << layer;
        EXPECT_EQ(LayerY(layer), 40) << layer;
    }
}

}  // namespace

// Parallax: background layers set from the view's position each step, each by a factor and a
// constant, so that a layer crosses the screen at (1 - factor) times the speed of the room. A layer
// the room lacks is left alone by the layer calls; the others still move.
#include <cmath>
#include <vector>

#include "games/first/effects/SceneryCode.h"

using namespace firstgame;

namespace {

// offset x = vx * fx + cx, and when the row moves it vertically, offset y = vy * fy + cy.
struct ParallaxRow {
    const char* layer;
    // A factor of 1 pins the layer to the screen and 0 leaves it still in the room. A negative one
    // moves it against the view: with -0.5, a view going 10 right sends the layer 5 left, so it
    // crosses the screen by 15.
    double fx, cx;
    // False leaves the layer's y untouched, which differs from fy = 0: that would set y to cy.
    bool vertical;
    double fy, cy;
};

ParallaxRow H(const char* layer, double fx, double cx = 0) { return {layer, fx, cx, false, 0, 0}; }
// Both factors come before both constants here, unlike the field order of the struct, so
// HV("treeLayer2", 0.5, 0.25, 800) has fy = 0.25 and cx = 800.
ParallaxRow HV(const char* layer, double fx, double fy, double cx = 0, double cy = 0) {
    return {layer, fx, cx, true, fy, cy};
}

// Offsets are worked out afresh from the view and not added to the last ones, so they can't drift,
// and a repeated call with the same view gives the same result.
void ApplyRows(CInstance* self, CInstance* other, DebugFrameGuard& frame, const std::vector<ParallaxRow>& rows) {
    frame.SetLine(1);
    const ViewRect view = ViewZeroRect(self, other);
    int line = 2;
    for (const ParallaxRow& row : rows) {
        frame.SetLine(line++);
        // With the view's left at 1000, a row of factor 0.4 and constant -300 gives 1000 * 0.4 -
        // 300 = 100.
        LayerX(self, other, row.layer, view.left * row.fx + row.cx);
        if (row.vertical) LayerY(self, other, row.layer, view.top * row.fy + row.cy);
    }
}

// Each vertical factor is half the horizontal one, so these layers follow the view less closely up
// and down than sideways.
const std::vector<ParallaxRow>& ForestRows() {
    static const std::vector<ParallaxRow> rows = {HV("Background", 0.95, 0.475),    HV("cloudLayer1", 0.9, 0.45),
                                                  HV("cloudLayer2", 0.85, 0.425),   HV("cloudLayer3", 0.8, 0.4),
                                                  HV("treeLayer1", 0.6, 0.3),       HV("treeLayer2", 0.5, 0.25, 800),
                                                  HV("treeLayer3", 0.4, 0.2, -300), HV("treeLayer4", 0.3, 0.15, -1700),
                                                  HV("treeLayer5", 0.2, 0.1, 1250), HV("treeLayer6", 0.1, 0.05, 2700)};
    return rows;
}

// Horizontal only. The last two factors are negative, so those layers move against the view: at
// view left 1000, treeLayer5 sits at -200 + 1250 = 1050.
const std::vector<ParallaxRow>& ThornRows() {
    static const std::vector<ParallaxRow> rows = {H("Background", 0.95),       H("cloudLayer1", 0.9),
                                                  H("cloudLayer2", 0.85),      H("cloudLayer3", 0.8),
                                                  H("treeLayer1", 0.6),        H("treeLayer2", 0.5, 800),
                                                  H("treeLayer3", 0.4, -300),  H("treeLayer4", 0.3, -1700),
                                                  H("treeLayer5", -0.2, 1250), H("treeLayer6", -0.1, 2700)};
    return rows;
}

std::vector<ParallaxRow> CastleFieldRows() {
    std::vector<ParallaxRow> rows;
    static const char* const names[] = {"Backgrounds_1", "Backgrounds_2", "Backgrounds_3",
                                        "Backgrounds_4", "Backgrounds_5", "Backgrounds_6",
                                        "Backgrounds_7", "Backgrounds_8", "Backgrounds_9"};
    for (int i = 0; i < 9; ++i) {
        // Runs from 0.9 for the first name down to 0.1 for the ninth. The divisor must stay a
        // double, since whole-number division would make every factor 0.
        const double f = (9 - i) / 10.0;
        rows.push_back(HV(names[i], f, f));
    }
    return rows;
}

constexpr double kMoonFloor = 630;

}  // namespace

// The table is variadic because the commas inside its braces would otherwise split it into several
// macro arguments. Being static, it is built on the object's first step and reused by all its
// instances.
#define PARALLAX_STEP(object, ...)                                         \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");            \
        static const std::vector<ParallaxRow> rows = __VA_ARGS__;          \
        ApplyRows(self, other, frame, rows);                               \
    }

PARALLAX_STEP(clockMistParallax, {HV("mist", -0.1, -0.1), HV("grid", -0.25, -0.25), HV("mist1", -0.5, -0.5)})
PARALLAX_STEP(castleParallax, {H("Backgrounds_4", 0.6, 350), H("Backgrounds_3", 0.4, 500), H("Backgrounds_2", 0.9, 150),
                               H("treeParallax0", -0.05), H("treeParallax1", -0.15), H("treeParallax2", -0.25)})
PARALLAX_STEP(castleHallParallax, {H("Backgrounds_1", 0.5)})
PARALLAX_STEP(castleFieldParallax, CastleFieldRows())
PARALLAX_STEP(cityBackgroundParallax,
              {H("Backgrounds_1", 0.5), H("Backgrounds_2", 0.4), H("Backgrounds_3", 0.3), H("Backgrounds_4", 0.2),
               H("Backgrounds_5", 0.1), H("lights", -0.26), H("lightsMiddle", -0.19), H("lightsDeeper", -0.12),
               H("fogLight", -0.33), H("fogLightLower", 0.05)})
PARALLAX_STEP(mazeCorridorParallax, {HV("skyBackground_1", 0.9, 0.9)})
PARALLAX_STEP(auroraParallax, {HV("auroraBackgroundLower", 0.9, 0.9), HV("auroraBackgroundUpper", 0.8, 0.8),
                               HV("auroraBackgroundUpper1", 0.7, 0.7)})
PARALLAX_STEP(towerParallax, {HV("cityLights", 0.5, 0.5)})
PARALLAX_STEP(backgroundParallaxNexus, {HV("Backgrounds_1", 0.5, 0.5)})
PARALLAX_STEP(backgroundParallaxSea, {H("Backgrounds_1", 0.98)})
PARALLAX_STEP(foregroundParallaxForestPath, {H("parallaxShade", -0.25), H("parallaxShade1", -0.5),
                                             H("parallaxShade2", -0.75), H("statue", -0.3, 500)})
PARALLAX_STEP(forestEntranceParallax, ForestRows())
PARALLAX_STEP(thornParallax, ThornRows())
PARALLAX_STEP(homeTrainParallax, {H("groundBackground", 0.025), H("fence", -0.01), H("groundBackgroundFence", -0.01),
                                  H("groundBackgroundFront", -0.015)})

// The five layers follow the view one to one; the two moon layers then stop at 630.
void zsl_Object_backAlleyParallax_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_backAlleyParallax_Step_0");
    static const std::vector<ParallaxRow> rows = {HV("moonElevator", 1, 1), HV("rainMoon", 1, 1),
                                                  HV("cityBackGround", 1, 1), HV("cityScape", 1, 1),
                                                  HV("cityLights", 1, 1)};
    // Must come before the loop below, which reads back the y set here. Otherwise the rows would
    // overwrite the limit.
    ApplyRows(self, other, frame, rows);
    int line = 7;
    for (const char* moon : {"moonElevator", "rainMoon"}) {
        frame.SetLine(line++);
        // With the view's top at 700 the moon layers are pulled back from 700 to 630; at 500 they
        // stay at 500. Their x keeps following the view.
        if (Less(Real(kMoonFloor), Real(LayerGetY(self, other, moon)))) LayerY(self, other, moon, kMoonFloor);
    }
}

// The sky's background drawn at three quarters of its size.
void zsl_Object_mazeCorridorParallax_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mazeCorridorParallax_Create_0");
    frame.SetLine(1);
    // The scale calls below take the background element held by the layer, not the layer itself.
    const double element = LayerBackground(self, other, "skyBackground_1");
    frame.SetLine(2);
    CallReal(self, other, FN_layer_background_xscale, {element, 0.75});
    frame.SetLine(3);
    CallReal(self, other, FN_layer_background_yscale, {element, 0.75});
}

// The two lower aurora layers start at the view's corner.
void zsl_Object_auroraParallax_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_auroraParallax_Create_0");
    // Factor 1 without a constant equals the view's corner. The step's factors of 0.9 and 0.8 then
    // replace these offsets.
    static const std::vector<ParallaxRow> rows = {HV("auroraBackgroundLower", 1, 1), HV("auroraBackgroundUpper", 1, 1)};
    ApplyRows(self, other, frame, rows);
}

// x = vx + 213;
void zsl_Object_castleBackParallax_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_castleBackParallax_Step_0");
    frame.SetLine(1);
    Local camera = ViewZeroCamera(self);
    // Moves the instance itself, not a layer, and leaves its y alone. It stays 213 right of the
    // view's left edge, so a view at 1000 puts it at 1213.
    Set(self, BV_x, CameraGet(self, other, FN_camera_get_view_x, camera) + 213);
}

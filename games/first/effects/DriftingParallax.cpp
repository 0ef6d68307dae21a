// Parallax layers that also change with time: mist layers and the sky city's clouds drift on top of
// their view factor and jump back when their drift passes a limit; two electric backgrounds swing
// between grey and black and shrink slowly with a small random jitter.
#include <cmath>

#include "Files/Support/Support_Math.h"
#include "games/first/effects/SceneryCode.h"

using namespace firstgame;

namespace {

// drift += rate; then, when greater than its limit, back to 0 (the additions all first).
struct Drift {
    // The slot names an instance variable holding an offset in pixels; rate is added once per
    // call, and limit is the largest value that may stand.
    GameVariable slot;
    double rate, limit;
};

// Only the upper limit is tested, so rates have to be positive. The overshoot is dropped, not
// carried over: with rate 0.25 and limit 2012, a drift starting at 0 stands at 2012 after 8048
// steps and goes from 2012.25 to 0 on the next.
void AdvanceDrifts(CInstance* self, std::initializer_list<Drift> drifts) {
    for (const Drift& d : drifts) Slot(self, d.slot) = Real(SlotReal(self, d.slot) + d.rate);
    for (const Drift& d : drifts) {
        if (Less(Real(d.limit), Slot(self, d.slot))) Slot(self, d.slot) = Real(0);
    }
}

// 192 in each of the three colour channels: 192 + 192 * 256 + 192 * 65536.
constexpr double kGrey = 12632256;

}  // namespace

// mist0speed = -0.1; mist1speed = 0.1; mist2speed = 0.05;
void zsl_Object_mistParallax_Create_0(CInstance* self, CInstance* other) {
    // Despite their names these are starting offsets in pixels, not rates. Step adds them to the
    // layer positions and takes its rates from its own table.
    DebugFrameGuard frame("zsl_Object_mistParallax_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_mist0speed) = Real(-0.1);
    frame.SetLine(2);
    Slot(self, VAR_mist1speed) = Real(0.1);
    frame.SetLine(3);
    Slot(self, VAR_mist2speed) = Real(0.05);
}

void zsl_Object_mistParallax_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mistParallax_Step_0");
    frame.SetLine(1);
    const double vx = ViewZeroRect(self, other).left;
    frame.SetLine(2);
    // A layer with factor 1 would stay fixed on the screen. The negative factor sends mist0
    // against the view, so it passes faster than the room itself: at vx 400 and drift 10 it stands
    // at -100 + 10 = -90.
    LayerX(self, other, "mist0", vx * -0.25 + SlotReal(self, VAR_mist0speed));
    LayerX(self, other, "mist1", vx * 0.1 + SlotReal(self, VAR_mist1speed));
    LayerX(self, other, "mist2", vx * 0.05 + SlotReal(self, VAR_mist2speed));
    frame.SetLine(3);
    // Runs after the placement, so each step shows the drifts left by the step before, and the
    // first step shows Create's values.
    AdvanceDrifts(self, {{VAR_mist0speed, 0.25, 2012}, {VAR_mist1speed, 0.15, 2012}, {VAR_mist2speed, 0.1, 2012}});
}

// The fourteen drifts at 0, then cam_x = vx; cam_y = vy;
void zsl_Object_skyCityParallax_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_skyCityParallax_Create_0");
    frame.SetLine(1);
    // Step reads all of these before it advances them, so a drift added there needs its start
    // value here.
    for (GameVariable slot : {VAR_back1speed, VAR_back2speed, VAR_sky1speedX, VAR_sky1speedY, VAR_sky2speedX,
                              VAR_sky2speedY, VAR_sky3speedX, VAR_sky3speedY, VAR_mist1speedX, VAR_mist1speedY,
                              VAR_mist2speedX, VAR_mist2speedY, VAR_mist3speedX, VAR_mist3speedY}) {
        Slot(self, slot) = Real(0);
    }
    frame.SetLine(2);
    const ViewRect view = ViewZeroRect(self, other);
    Slot(self, VAR_cam_x) = Real(view.left);
    Slot(self, VAR_cam_y) = Real(view.top);
}

void zsl_Object_skyCityParallax_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_skyCityParallax_Step_0");
    frame.SetLine(1);
    const ViewRect view = ViewZeroRect(self, other);
    Slot(self, VAR_cam_x) = Real(view.left);
    Slot(self, VAR_cam_y) = Real(view.top);
    const double X = SlotReal(self, VAR_cam_x), Y = SlotReal(self, VAR_cam_y);
    auto drift = [&](GameVariable slot) { return SlotReal(self, slot); };
    struct Placement {
        const char* layer;
        double x, y;
    };
    // The nearer a factor is to 1, the less the layer moves on screen and the farther away it
    // looks. The plain constants are fixed offsets. The two back drifts count double: at X 1000
    // and back1speed 5, ligthBackground stands at 900 + 10 = 910, and it jumps back after about
    // 3360 pixels, twice its limit.
    const Placement placements[] = {
        {"ligthBackground", X * 0.9 + drift(VAR_back1speed) * 2, Y * 0.9},
        {"skyBackground_1", X * 0.8 + drift(VAR_back2speed) * 2, Y * 0.85},
        {"clouds1", X * 0.75 + drift(VAR_sky1speedX), Y * 0.75 + drift(VAR_sky1speedY)},
        {"clouds2", X * 0.5 + 890 + drift(VAR_sky2speedX), Y * 0.5 + 780 + drift(VAR_sky2speedY)},
        {"clouds3", X * 0.25 - 1200 + drift(VAR_sky3speedX), Y * 0.25 - 540 + drift(VAR_sky3speedY)},
        {"cloudMist3", X * 0.62 + 923 + drift(VAR_mist3speedX), Y * 0.62 + 687 + drift(VAR_mist3speedY)},
        {"cloudMist1", X * 0.33 + 348 + drift(VAR_mist1speedX), Y * 0.33 - 687 + drift(VAR_mist1speedY)},
        {"cloudMist2", X * 0.12 + drift(VAR_mist2speedX), Y * 0.12 + drift(VAR_mist2speedY)}};
    frame.SetLine(2);
    for (const Placement& p : placements) {
        LayerX(self, other, p.layer, p.x);
        LayerY(self, other, p.layer, p.y);
    }
    frame.SetLine(3);
    // Each axis returns to 0 on its own, so a layer's x and y jump at different times: clouds1
    // after about 8000 steps in x, but about 133,000 in y.
    AdvanceDrifts(self, {{VAR_back1speed, 0.1, 1680},
                         {VAR_back2speed, 0.15, 64},
                         {VAR_sky1speedX, 0.25, 2000},
                         {VAR_sky1speedY, 0.015, 2000},
                         {VAR_sky2speedX, 0.35, 2000},
                         {VAR_sky2speedY, 0.025, 2000},
                         {VAR_sky3speedX, 0.5, 2000},
                         {VAR_sky3speedY, 0.04, 2000},
                         {VAR_mist3speedX, 0.428, 4000},
                         {VAR_mist3speedY, 0.019, 4000},
                         {VAR_mist1speedX, 0.43, 4000},
                         {VAR_mist1speedY, 0.033, 4000},
                         {VAR_mist2speedX, 0.75, 4000},
                         {VAR_mist2speedY, 0.08, 4000}});
}

// direction = 0; pulsation = 0;
void zsl_Object_electricParallax_Create_0(CInstance* self, CInstance* other) {
    // The built-in direction serves here as the phase angle of the colour swing in Step.
    DebugFrameGuard frame("zsl_Object_electricParallax_Create_0");
    frame.SetLine(1);
    Set(self, BV_direction, 0);
    frame.SetLine(2);
    Slot(self, VAR_pulsation) = Real(0);
}

void zsl_Object_electricParallax_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_electricParallax_Step_0");
    frame.SetLine(1);
    const ViewRect view = ViewZeroRect(self, other);
    frame.SetLine(2);
    // The blend and scale calls below take these background elements, while the position calls
    // take layer names.
    const double e0 = LayerBackground(self, other, "cyberBackground");
    const double e1 = LayerBackground(self, other, "cyberBackground1");
    frame.SetLine(3);
    struct Follow {
        const char* layer;
        double factor;
    };
    // The close factors 0.5 and 0.495 let the two cyber backgrounds slide slightly against each
    // other: at view.left 1000 they stand at 500 and 495.
    for (const Follow& f : {Follow{"cyberBackground", 0.5}, Follow{"cyberBackground1", 0.495},
                            Follow{"computerBackground", 0.65}, Follow{"skyBackground", 0.75}}) {
        LayerX(self, other, f.layer, view.left * f.factor);
        LayerY(self, other, f.layer, view.top * f.factor);
    }
    frame.SetLine(4);
    for (double element : {e0, e1}) {
        // The absolute cosine of direction, from 0 for grey to 1 for black. Direction 0 gives
        // black, 60 gives half-dark grey and 90 plain grey, so one full swing takes 180 degrees,
        // or about 1800 steps.
        const double amount = std::fabs(Math_LengthDirX(1, static_cast<float>(Get(self, BV_direction))));
        const double colour = CallReal(self, other, FN_merge_color, {kGrey, 0, amount});
        CallReal(self, other, FN_layer_background_blend, {element, colour});
    }
    frame.SetLine(5);
    Set(self, BV_direction, Get(self, BV_direction) + 0.1);
    // Starting over just past 359 is not noticeable, since the cosine there is already within
    // about 0.0002 of its value at 0.
    if (Less(Real(359), GetBuiltin(self, BV_direction))) Set(self, BV_direction, 0);
    frame.SetLine(6);
    // Read once, so all four scales use the same value. At 0 each scale is exactly 0.1; the jitter
    // widens as pulsation falls, and at -0.05 the x scale of e0 lies between about 0.0754 and
    // 0.0764.
    const double pulsation = SlotReal(self, VAR_pulsation);
    CallReal(self, other, FN_layer_background_xscale, {e0, 0.1 + pulsation * Math_RandomRange(0.473, 0.492)});
    CallReal(self, other, FN_layer_background_yscale, {e0, 0.1 + pulsation * Math_RandomRange(0.913, 0.934)});
    CallReal(self, other, FN_layer_background_xscale, {e1, 0.1 + pulsation * Math_RandomRange(0.98, 0.984)});
    CallReal(self, other, FN_layer_background_yscale, {e1, 0.1 + pulsation * Math_RandomRange(0.68, 0.683)});
    frame.SetLine(7);
    // At 0.00001 to 0.00003 a step, the way from 0 down to -0.05 takes some 2500 steps on average.
    if (Less(Real(-0.05), Slot(self, VAR_pulsation))) {
        Slot(self, VAR_pulsation) = Real(SlotReal(self, VAR_pulsation) - Math_RandomRange(0.00001, 0.00003));
    }
    frame.SetLine(8);
    if (Equal(Slot(self, VAR_pulsation), Real(-0.05))) Slot(self, VAR_pulsation) = Real(Math_RandomRange(0, 1));
    frame.SetLine(9);
    // Keeps pulsation from staying above 0, so the next step's scales cannot exceed 0.1.
    if (Less(Real(0), Slot(self, VAR_pulsation))) Slot(self, VAR_pulsation) = Real(0);
}

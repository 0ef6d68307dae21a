// Objects that move or fade the room's background layers: one layer at nine tenths of the camera,
// the sky dock's four sky layers at their own shares plus a slow diagonal drift that starts over,
// and the menus' train, whose timeline clears the detail layers one after another and lifts the
// darkening of the sky.
#include "Files/Compiled/CompiledKit.h"
#include "games/second/lights/LightCode.h"
#include "games/second/player/PlayerCalls.h"

namespace secondgame {

using lights::Code;
using lights::Drop;
using lights::Num;

namespace {

// layer_x(name, value); layer_y(name, value);
void PlaceLayer(Code& code, const char* name, double x, double y) {
    // The position is set outright, not added to, so a call works from the values of its own step
    // alone and rounding does not pile up over time.
    Drop(code(FN_layer_x, name, x));
    Drop(code(FN_layer_y, name, y));
}

// backgroundFade(layer_background_get_id(name));
void Clear(Code& code, const char* name) {
    Local element = code(FN_layer_background_get_id, name);
    Drop(code.Run(zsl_Script_backgroundFade, element));
}

// The moment: its layers cleared in order, then the sky's darkening set.
void Moment(CInstance* self, CInstance* other, DebugFrameGuard& frame, std::initializer_list<const char*> clears,
            double darken) {
    Code code(self, other);
    int32_t line = 1;
    for (const char* name : clears) {
        frame.SetLine(line++);
        Clear(code, name);
    }
    frame.SetLine(line);
    Local element = code(FN_layer_background_get_id, "starSkyDarken");
    Drop(code(FN_layer_background_alpha, element, darken));
}

}  // namespace

// Both shares live on the instance and Step reads them back each time, so this has to run before
// the first Step.
void zsl_Object_backgroundParallax_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_backgroundParallax_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_horizontalParallax) = Real(0.9);
    frame.SetLine(2);
    Slot(self, VAR_verticalParallax) = Real(0.9);
}

// With the camera at x 1000 and a share of 0.9 the layer goes to 900. It trails the view by a
// tenth of the camera's travel and so looks far away.
void zsl_Object_backgroundParallax_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_backgroundParallax_Step_0");
    Code code(self, other);
    Local camera = calls::ViewCamera(self);
    frame.SetLine(1);
    Drop(code(FN_layer_x, "Backgrounds_1",
              code.N(FN_camera_get_view_x, camera) * Num(Slot(self, VAR_horizontalParallax))));
    frame.SetLine(2);
    Drop(code(FN_layer_y, "Backgrounds_1",
              code.N(FN_camera_get_view_y, camera) * Num(Slot(self, VAR_verticalParallax))));
}

void zsl_Object_skyDockParallax_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_skyDockParallax_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_increment) = Real(0);
}

// The counter runs 1, 2, ... the width of sprite 186, then 0 again; every layer drifts by it times
// its share on both axes.
void zsl_Object_skyDockParallax_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_skyDockParallax_Step_0");
    Code code(self, other);
    Local camera = calls::ViewCamera(self);
    frame.SetLine(1);
    const double vx = code.N(FN_camera_get_view_x, camera);
    const double vy = code.N(FN_camera_get_view_y, camera);
    frame.SetLine(2);
    Local width = code(FN_sprite_get_width, 186);
    frame.SetLine(3);
    // The test comes before the add, so the width itself is reached once: with a width of 4 the
    // counter runs 1, 2, 3, 4, 0, 1. A full round takes one step more than the width.
    if (Less(Slot(self, VAR_increment), width)) {
        Slot(self, VAR_increment) = ScriptValue_AddReal(Slot(self, VAR_increment), 1);
    } else {
        frame.SetLine(4);
        Slot(self, VAR_increment) = Real(0);
    }
    static const std::pair<const char*, double> kLayers[] = {
        {"skyBase", 0.9}, {"cloud0", 0.5}, {"cloud1", 0.3}, {"cloud2", 0.1}};
    int32_t line = 5;
    for (const auto& [name, share] : kLayers) {
        frame.SetLine(line++);
        // The counter is scaled by the same share as the camera. With the camera at x 1000 and the
        // counter at 200, skyBase lands at 900 + 180 = 1080 and cloud2 at 100 + 20 = 120, so the
        // near and far layers keep their ratio while drifting.
        const double drift = Num(Slot(self, VAR_increment)) * share;
        PlaceLayer(code, name, vx * share + drift, vy * share + drift);
    }
}

// timeline_index = mountainParallax_trainTimeline; timeline_running = true;
void zsl_Object_mountainParallax_train_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mountainParallax_train_Create_0");
    frame.SetLine(1);
    // The timeline is chosen before it is set running. From then on its moments do the work, and
    // this object needs no Step for them.
    SetBuiltin(self, BV_timeline_index, Real(0));
    frame.SetLine(2);
    SetBuiltin(self, BV_timeline_running, Real(1));
}

// The seven moments set the darkening to 0.75, 0.73, 0.7, 0.67, 0.65, 0.6 and 0 in turn. Each sets
// an absolute alpha, so a changed value in one moment does not shift the later ones.
void Timeline_mountainParallax_trainTimeline_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_mountainParallax_trainTimeline_0");
    Moment(self, other, frame, {"detail2"}, 0.75);
}

void Timeline_mountainParallax_trainTimeline_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_mountainParallax_trainTimeline_1");
    Moment(self, other, frame, {"detail0"}, 0.73);
}

void Timeline_mountainParallax_trainTimeline_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_mountainParallax_trainTimeline_2");
    Moment(self, other, frame, {"detail4"}, 0.7);
}

void Timeline_mountainParallax_trainTimeline_3(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_mountainParallax_trainTimeline_3");
    Moment(self, other, frame, {"detail7", "detailOverlay1"}, 0.67);
}

void Timeline_mountainParallax_trainTimeline_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_mountainParallax_trainTimeline_4");
    Moment(self, other, frame, {"detail5", "detail8", "detail6", "detailOverlay0"}, 0.65);
}

void Timeline_mountainParallax_trainTimeline_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_mountainParallax_trainTimeline_5");
    Moment(self, other, frame, {"detail3"}, 0.6);
}

// An alpha of 0 makes starSkyDarken fully transparent, which ends the darkening in one jump from
// 0.6.
void Timeline_mountainParallax_trainTimeline_6(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_mountainParallax_trainTimeline_6");
    Moment(self, other, frame, {"detail1", "detailOverlay2"}, 0);
}

}  // namespace secondgame

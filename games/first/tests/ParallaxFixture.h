#pragma once
// The fixture of the parallax layers' tests: the drifting layers' and the view-following ones share
// the suite, so they share its fixture.

#include "games/first/testing/WorldFixture.h"

namespace firstgame {

class Parallax : public FirstWorldTest {
protected:
    // The camera of view 0, which the parallax objects follow: the game's main camera, or the
    // side-scrolling camera where a room places one.
    double Camera() { return Call("view_get_camera", {Real(0)}); }
    void SetView(double x, double y) { Call("camera_set_view_pos", {Real(Camera()), Real(x), Real(y)}); }
    // The game's main camera, whichever camera view 0 shows.
    double MainCamera() { return Global(VAR_cam); }
    void SetMainView(double x, double y) { Call("camera_set_view_pos", {Real(MainCamera()), Real(x), Real(y)}); }
    static double LayerX(const char* layer) { return Call("layer_get_x", {Text(layer)}); }
    static double LayerY(const char* layer) { return Call("layer_get_y", {Text(layer)}); }
    static void RunStep(CInstance* instance, int times = 1) {
        for (int i = 0; i < times; ++i) Instance_PerformEvent(instance, instance, EVENT_STEP, 0);
    }
    static double Single(double value) { return static_cast<float>(value); }
};

}  // namespace firstgame

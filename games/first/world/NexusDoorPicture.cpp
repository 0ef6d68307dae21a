// The pictures of the nexus doors: closed until examined, then the opening animation runs and the
// picture stays open on sub-image 2. The overlay shows the nearest picture's sub-image, so a part of
// the door can be drawn at another depth.
#include "games/first/GameCode.h"

using namespace firstgame;

namespace {
constexpr double kOpenImage = 2;
}

// doAnimationPlay = 0; open = 0;
void zsl_Object_obj_nexusDoorSprite_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_nexusDoorSprite_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_doAnimationPlay) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_open) = Real(0);
}

// if (doAnimationPlay == 0) image_index = 0;
// if (image_index == 2) open = 1;
// if (open == 1) image_index = 2;
void zsl_Object_obj_nexusDoorSprite_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_nexusDoorSprite_Step_0");
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_doAnimationPlay), Real(0))) SetBuiltin(self, BV_image_index, Real(0));
    frame.SetLine(2);
    if (Equal(GetBuiltin(self, BV_image_index), Real(kOpenImage))) Slot(self, VAR_open) = Real(1);
    frame.SetLine(3);
    if (Equal(Slot(self, VAR_open), Real(1))) SetBuiltin(self, BV_image_index, Real(kOpenImage));
}

// doAnimationPlay = 1;
void zsl_Object_obj_nexusDoorSprite_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_nexusDoorSprite_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    Slot(self, VAR_doAnimationPlay) = Real(1);
}

// Animation end: doAnimationPlay = 0;
void zsl_Object_obj_nexusDoorSprite_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_nexusDoorSprite_Other_7");
    frame.SetLine(1);
    Slot(self, VAR_doAnimationPlay) = Real(0);
}

// image_index = instance_nearest(x, y, obj_nexusDoorSprite).image_index;
void zsl_Object_nexusDoorOverlay_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_nexusDoorOverlay_Step_0");
    frame.SetLine(1);
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), object = Real(obj::obj_nexusDoorSprite), nearest;
    Call(self, other, FN_instance_nearest, &nearest, {&x, &y, &object});
    SetBuiltin(self, BV_image_index, GetBuiltinOf(static_cast<int32_t>(ScriptValue_ToReal(nearest)), BV_image_index));
}

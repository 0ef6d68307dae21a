// Scenery that animates by its own rules or draws on the screen rather than in the room: a water
// stream flipping between two pictures, an element that rests, plays once and rests again with a
// mirror that copies its frame, and two pictures drawn in the GUI layer.
#include "Files/Graphics/DrawState.h"
#include "Files/Support/Support_Math.h"
#include "games/first/effects/SceneryCode.h"

using namespace firstgame;

namespace {

constexpr double kStreamFirst = 291, kStreamSecond = 292;
constexpr double kCliffSprite = 195;

}  // namespace

// spriteCounter = 0;
void zsl_Object_rainMoonWaterStream_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainMoonWaterStream_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_spriteCounter) = Real(0);
}

// A 30-step cycle: the first picture for 14 steps, the second for 16.
void zsl_Object_rainMoonWaterStream_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainMoonWaterStream_Step_0");
    frame.SetLine(1);
    Slot(self, VAR_spriteCounter) = Real(SlotReal(self, VAR_spriteCounter) + 1);
    frame.SetLine(2);
    if (Less(Slot(self, VAR_spriteCounter), Real(15))) Set(self, BV_sprite_index, kStreamFirst);
    frame.SetLine(3);
    if (!Less(Slot(self, VAR_spriteCounter), Real(15))) Set(self, BV_sprite_index, kStreamSecond);
    frame.SetLine(4);
    if (!Less(Slot(self, VAR_spriteCounter), Real(30))) Slot(self, VAR_spriteCounter) = Real(0);
}

// animationStop = 1; alarm_set(0, random_range(180, 500));
void zsl_Object_rainMoonElmnt_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainMoonElmnt_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_animationStop) = Real(1);
    frame.SetLine(2);
    AlarmSet(self, other, 0, Math_RandomRange(180, 500));
}

// animationStop = 0;
void zsl_Object_rainMoonElmnt_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainMoonElmnt_Alarm_0");
    frame.SetLine(1);
    Slot(self, VAR_animationStop) = Real(0);
}

// if (animationStop == 1) image_index = 0;
void zsl_Object_rainMoonElmnt_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainMoonElmnt_Step_0");
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_animationStop), Real(1))) Set(self, BV_image_index, 0);
}

// animationStop = 1; alarm_set(0, random_range(500, 1000));
void zsl_Object_rainMoonElmnt_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainMoonElmnt_Other_7");
    frame.SetLine(1);
    Slot(self, VAR_animationStop) = Real(1);
    frame.SetLine(2);
    AlarmSet(self, other, 0, Math_RandomRange(500, 1000));
}

// animationStop = 0;
void zsl_Object_rainMoonElmntMirror_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainMoonElmntMirror_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_animationStop) = Real(0);
}

// image_index = rainMoonElmnt.image_index;
void zsl_Object_rainMoonElmntMirror_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainMoonElmntMirror_Step_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_image_index, GetBuiltinOf(obj::rainMoonElmnt, BV_image_index));
}

// draw_sprite_stretched(66, 0, 0, 200, 2048, 100); draw_sprite_stretched(197, 0, 1023, -100, 285, 260);
void zsl_Object_castleDraw_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_castleDraw_Draw_64");
    frame.SetLine(1);
    CallReal(self, other, FN_draw_sprite_stretched, {66, 0, 0, 200, 2048, 100});
    frame.SetLine(2);
    CallReal(self, other, FN_draw_sprite_stretched, {197, 0, 1023, -100, 285, 260});
}

// draw_sprite(195, image_index, x * vx, y * vy);  (a product, as the picture has always been placed)
void zsl_Object_seaCliff_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_seaCliff_Draw_64");
    frame.SetLine(1);
    const ViewRect view = ViewZeroRect(self, other);
    frame.SetLine(2);
    Draw_Sprite(self, static_cast<int>(kCliffSprite), static_cast<int>(Get(self, BV_image_index)),
                static_cast<float>(Get(self, BV_x) * view.left), static_cast<float>(Get(self, BV_y) * view.top));
}

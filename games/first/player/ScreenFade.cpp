// The fade that plays over every room the player arrives in: made at the end of the room left, it
// starts at the next room start, shows the frames of sprite 45 stretched over view 0's port, a frame
// every four steps, then releases the player and removes itself.
#include "Files/Object/Function_Instance.h"
#include "games/first/GameCode.h"

using namespace firstgame;

namespace {
constexpr double kFadeSprite = 45;
}

// transition_frame = 0; transition_sprite = -1; transition_length = 35; transition_play = 0;
void zsl_Object_object_SecondFade_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_SecondFade_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_transition_frame) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_transition_sprite) = Real(-1);
    frame.SetLine(3);
    Slot(self, VAR_transition_length) = Real(35);
    frame.SetLine(4);
    Slot(self, VAR_transition_play) = Real(0);
}

// if (transition_play == 0) { transition_sprite = 45;
//     transition_length = sprite_get_number(transition_sprite) - 1; transition_play = 1; }
void zsl_Object_object_SecondFade_Other_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_SecondFade_Other_4");
    frame.SetLine(1);
    if (!Equal(Slot(self, VAR_transition_play), Real(0))) return;
    frame.SetLine(2);
    Slot(self, VAR_transition_sprite) = Real(kFadeSprite);
    frame.SetLine(3);
    Local frames;
    Call(self, other, FN_sprite_get_number, &frames, {&Slot(self, VAR_transition_sprite)});
    Slot(self, VAR_transition_length) = Real(ScriptValue_ToReal(frames) - 1);
    frame.SetLine(4);
    Slot(self, VAR_transition_play) = Real(1);
}

// if (transition_play == 1 && transition_frame < transition_length) transition_frame += 0.25;
// if (transition_frame >= transition_length) { global.still = 0; global.doTransitionPlay = 0;
//     instance_destroy(object_SecondFade); }
void zsl_Object_object_SecondFade_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_SecondFade_Step_0");
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_transition_play), Real(1)) &&
        Less(Slot(self, VAR_transition_frame), Slot(self, VAR_transition_length))) {
        Slot(self, VAR_transition_frame) += 0.25;
    }
    frame.SetLine(2);
    if (!Less(Slot(self, VAR_transition_frame), Slot(self, VAR_transition_length))) {
        frame.SetLine(3);
        Global(VAR_still) = Real(0);
        frame.SetLine(4);
        Global(VAR_doTransitionPlay) = Real(0);
        frame.SetLine(5);
        Local target = Real(obj::object_SecondFade);
        ZSL_instance_destroy(self, other, 1, &target);
    }
}

// if (transition_play == 1) draw_sprite_stretched(transition_sprite, transition_frame, 0, 0,
//     view_get_wport(0), view_get_hport(0));
void zsl_Object_object_SecondFade_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_SecondFade_Draw_64");
    frame.SetLine(1);
    if (!Equal(Slot(self, VAR_transition_play), Real(1))) return;
    frame.SetLine(2);
    Local view = Real(0), width, height, x = Real(0), y = Real(0), ignored;
    Call(self, other, FN_view_get_wport, &width, {&view});
    Call(self, other, FN_view_get_hport, &height, {&view});
    Call(self, other, FN_draw_sprite_stretched, &ignored,
         {&Slot(self, VAR_transition_sprite), &Slot(self, VAR_transition_frame), &x, &y, &width, &height});
}

// The animated door pictures of the forest entrance and its decontamination: each holds its closed
// first picture until something opens it, plays its opening once and stays on its open picture 18.
// The entrance door opens at the player's touch, the closed contamination door by itself after two
// seconds, and the open one is made already opening.
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

constexpr double kOpening = 75, kContaminationOpening = 76, kOpenImage = 18;

bool Closed(CInstance* self) { return Equal(Slot(self, VAR_open), Real(0)); }

}  // namespace

// open = 0;
void zsl_Object_obj_forestEntranceDoor_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_forestEntranceDoor_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_open) = Real(0);
}

void zsl_Object_obj_forestEntranceDoor_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_forestEntranceDoor_Step_0");
    frame.SetLine(1);
    if (Closed(self)) Set(self, BV_image_index, 0);
    frame.SetLine(2);
    if (Equal(GetBuiltin(self, BV_image_index), Real(kOpenImage + 1))) Set(self, BV_image_index, kOpenImage);
    frame.SetLine(3);
    if (Meeting(self, other, Get(self, BV_x), Get(self, BV_y), obj::velmari) && Closed(self)) {
        Slot(self, VAR_open) = Real(1);
    }
    frame.SetLine(4);
    if (Equal(GetBuiltin(self, BV_image_index), Real(1))) PlaySound(self, other, kOpening, false);
}

// open = 0; alarm_set(0, 120); animationStop = 19;
void zsl_Object_obj_forestContaminationDoor_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_forestContaminationDoor_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_open) = Real(0);
    frame.SetLine(2);
    AlarmSet(self, other, 0, 120);
    frame.SetLine(3);
    Slot(self, VAR_animationStop) = Real(kOpenImage + 1);
}

// open = 1; audio_play_sound(76, 100, false);
void zsl_Object_obj_forestContaminationDoor_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_forestContaminationDoor_Alarm_0");
    frame.SetLine(1);
    Slot(self, VAR_open) = Real(1);
    frame.SetLine(2);
    PlaySound(self, other, kContaminationOpening, false);
}

void zsl_Object_obj_forestContaminationDoor_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_forestContaminationDoor_Step_0");
    frame.SetLine(1);
    if (Closed(self)) Set(self, BV_image_index, 0);
    frame.SetLine(2);
    if (!Less(GetBuiltin(self, BV_image_index), Slot(self, VAR_animationStop))) {
        Set(self, BV_image_index, SlotReal(self, VAR_animationStop) - 1);
    }
}

// open = 1; audio_play_sound(75, 100, false); image_yscale = 1.117117;
void zsl_Object_obj_forestContaminationDoorOpen_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_forestContaminationDoorOpen_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_open) = Real(1);
    frame.SetLine(2);
    PlaySound(self, other, kOpening, false);
    frame.SetLine(3);
    Set(self, BV_image_yscale, 1.117117);
}

// open = 1; audio_play_sound(75, 100, false);   (nothing in the game arms this alarm)
void zsl_Object_obj_forestContaminationDoorOpen_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_forestContaminationDoorOpen_Alarm_0");
    frame.SetLine(1);
    Slot(self, VAR_open) = Real(1);
    frame.SetLine(2);
    PlaySound(self, other, kOpening, false);
}

void zsl_Object_obj_forestContaminationDoorOpen_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_forestContaminationDoorOpen_Step_0");
    frame.SetLine(1);
    if (Closed(self)) Set(self, BV_image_index, 0);
    frame.SetLine(2);
    if (!Less(GetBuiltin(self, BV_image_index), Real(kOpenImage + 1))) Set(self, BV_image_index, kOpenImage);
}

// open = 1;
void zsl_Object_obj_HomeContaminationDoor_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_HomeContaminationDoor_Alarm_0");
    frame.SetLine(1);
    Slot(self, VAR_open) = Real(1);
}

// The entrance door's GUI drawing is empty.
void zsl_Object_obj_forestEntranceDoor_Draw_64(CInstance*, CInstance*) {}

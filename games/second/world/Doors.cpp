// Doors between rooms and their kin: the room-change door (persistent, so the door that was used
// comes along and places the player on arrival), the sky dock's doors, the teleport inside a room,
// the door that sets up a frame-strip transition, and the door picture that opens once touched.
#include "games/second/world/WorldCode.h"

namespace secondgame {

using namespace world;

// originalRoom = room; targetroom = 0; goneToRoom = 0; coordinateChange = 0; targetX = 0; targetY = 0;
void zsl_Object_object_door_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_door_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_originalRoom) = GetBuiltin(self, BV_room);
    frame.SetLine(2);
    Slot(self, VAR_targetroom) = Real(0);
    frame.SetLine(3);
    Slot(self, VAR_goneToRoom) = Real(0);
    frame.SetLine(4);
    Slot(self, VAR_coordinateChange) = Real(0);
    frame.SetLine(5);
    Slot(self, VAR_targetX) = Real(0);
    frame.SetLine(6);
    Slot(self, VAR_targetY) = Real(0);
}

// instance_destroy();
void zsl_Object_object_door_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_door_Alarm_0");
    frame.SetLine(1);
    Destroy(self, other);
}

// if (place_meeting(x, y, mirvo) && goneToRoom == 0) { room_goto(targetroom); goneToRoom = 1; }
void zsl_Object_object_door_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_door_Step_0");
    frame.SetLine(1);
    if (!Meets(self, other, obj::mirvo) || !Equal(Slot(self, VAR_goneToRoom), Real(0))) return;
    frame.SetLine(2);
    Local ignored;
    Call(self, other, FN_room_goto, &ignored, {&Slot(self, VAR_targetroom)});
    frame.SetLine(3);
    Slot(self, VAR_goneToRoom) = Real(1);
}

// if (coordinateChange == 1 && goneToRoom == 1) { mirvo.x = targetX; mirvo.y = targetY; }
// if (goneToRoom == 1) instance_destroy();
// if (room != originalRoom) alarm_set(0, 1);
void zsl_Object_object_door_Other_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_door_Other_4");
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_coordinateChange), Real(1)) && Equal(Slot(self, VAR_goneToRoom), Real(1))) {
        frame.SetLine(2);
        SetPlayer(BV_x, Slot(self, VAR_targetX));
        frame.SetLine(3);
        SetPlayer(BV_y, Slot(self, VAR_targetY));
    }
    frame.SetLine(4);
    if (Equal(Slot(self, VAR_goneToRoom), Real(1))) {
        frame.SetLine(5);
        Destroy(self, other);
    }
    frame.SetLine(6);
    if (!Equal(GetBuiltin(self, BV_room), Slot(self, VAR_originalRoom))) {
        frame.SetLine(7);
        SetAlarm(self, other, 0, Real(1));
    }
}

// event_inherited(); if (room == 6) instance_destroy();
void zsl_Object_obj_skyDockDoor_Other_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_skyDockDoor_Other_4");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    if (Equal(GetBuiltin(self, BV_room), Real(room::room_dockBuilding))) {
        frame.SetLine(3);
        Destroy(self, other);
    }
}

// event_inherited(); if (global.skyDiscovered == 0) instance_destroy(); depth = mirvo.depth + 1;
void zsl_Object_oSkyDoor_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oSkyDoor_Create_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    if (Equal(Global(VAR_skyDiscovered), Real(0))) {
        frame.SetLine(3);
        Destroy(self, other);
    }
    frame.SetLine(4);
    Local depth = Player(BV_depth);
    SetBuiltin(self, BV_depth, ScriptValue_AddInt(depth, 1));
}

// targetX = 0; targetY = 0;
void zsl_Object_oTeleport_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oTeleport_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_targetX) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_targetY) = Real(0);
}

// if (place_meeting(x, y, mirvo)) { mirvo.x = targetX; mirvo.y = targetY; }
void zsl_Object_oTeleport_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oTeleport_Step_0");
    frame.SetLine(1);
    if (!Meets(self, other, obj::mirvo)) return;
    frame.SetLine(2);
    SetPlayer(BV_x, Slot(self, VAR_targetX));
    frame.SetLine(3);
    SetPlayer(BV_y, Slot(self, VAR_targetY));
}

// if (transition_play == 0) { transition_sprite = 23;
//     transition_length = sprite_get_number(transition_sprite) - 1; transition_play = 1; }
// if (transition_play == 1) { still = 1; doTransitionPlay = 1; }
void zsl_Object_object_CheckDoor_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_CheckDoor_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_transition_play), Real(0))) {
        frame.SetLine(2);
        Slot(self, VAR_transition_sprite) = Real(23);
        frame.SetLine(3);
        Local frames;
        Call(self, other, FN_sprite_get_number, &frames, {&Slot(self, VAR_transition_sprite)});
        Slot(self, VAR_transition_length) = ScriptValue_SubInt(frames, 1);
        frame.SetLine(4);
        Slot(self, VAR_transition_play) = Real(1);
    }
    frame.SetLine(5);
    if (Equal(Slot(self, VAR_transition_play), Real(1))) {
        frame.SetLine(6);
        Slot(self, VAR_still) = Real(1);
        frame.SetLine(7);
        Slot(self, VAR_doTransitionPlay) = Real(1);
    }
}

// The second collision event has no statements: it returns at once and pushes no frame.
void zsl_Object_object_CheckDoor_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b(CInstance*, CInstance*) {}

// doAnimationPlay = 0; open = 0;
void zsl_Object_obj_nexusDoorSprite_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_nexusDoorSprite_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_doAnimationPlay) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_open) = Real(0);
}

// if (doAnimationPlay == 0) image_index = 0; if (image_index == 2) open = 1; if (open == 1) image_index = 2;
void zsl_Object_obj_nexusDoorSprite_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_nexusDoorSprite_Step_0");
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_doAnimationPlay), Real(0))) SetBuiltin(self, BV_image_index, Real(0));
    frame.SetLine(2);
    if (Equal(GetBuiltin(self, BV_image_index), Real(2))) Slot(self, VAR_open) = Real(1);
    frame.SetLine(3);
    if (Equal(Slot(self, VAR_open), Real(1))) SetBuiltin(self, BV_image_index, Real(2));
}

// doAnimationPlay = 1;
void zsl_Object_obj_nexusDoorSprite_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_nexusDoorSprite_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    Slot(self, VAR_doAnimationPlay) = Real(1);
}

// doAnimationPlay = 0;
void zsl_Object_obj_nexusDoorSprite_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_nexusDoorSprite_Other_7");
    frame.SetLine(1);
    Slot(self, VAR_doAnimationPlay) = Real(0);
}

}  // namespace secondgame

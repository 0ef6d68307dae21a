// The underground under the rain world: the music changes from the rain world's to the
// underground's, the rooms are dark, the holes of the second hallway get their pictures, and the
// train station freezes the arriving player, walks it in along a path, sets its walkers going and
// plays the dog's sound when the dream rolled the dog.
#include "Files/Compiled/CompiledKit.h"
#include "Files/Support/Support_Math.h"
#include "games/first/characters/CharacterCode.h"
#include "games/first/rooms/RoomCode.h"

using namespace firstgame;

namespace {

constexpr double kRainMusic = 11, kUnderGroundMusic = 14, kDogSound = 15, kStationPath = 7;

// hspeed, vspeed, sprite, alarmLenght, in this order.
void Walker(CInstance* self, double hspeed, double vspeed, double sprite, double alarmLenght) {
    Set(self, BV_hspeed, hspeed);
    Set(self, BV_vspeed, vspeed);
    Slot(self, VAR_sprite) = Real(sprite);
    Slot(self, VAR_alarmLenght) = Real(alarmLenght);
}

}  // namespace

// audio_stop_all();
void zsl_Room_closedRoomNormal_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_closedRoomNormal_Create");
    frame.SetLine(1);
    StopAllSounds(self, other);
}
FIRST_ROOM_DOOR(closedRoomNormal, 0, 21, 90, 45)

// The rain world's music stops and the underground's starts unless it plays already.
void zsl_Room_underGround_beginning_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_underGround_beginning_Create");
    frame.SetLine(1);
    StopSound(self, other, kRainMusic);
    frame.SetLine(2);
    StopSound(self, other, 24);
    frame.SetLine(3);
    if (!SoundPlaying(self, other, kUnderGroundMusic)) PlaySound(self, other, kUnderGroundMusic, true);
}
FIRST_ROOM_DOOR(underGround_beginning, 0, 21, 490, 128)
FIRST_ROOM_DOOR(underGround_beginning, 1, 13, 548, 743)
FIRST_ROOM_LIGHT(underGround_beginning, 2, 0.35)
FIRST_ROOM_DOOR(underGround_beginning, 3, 32, 470, 670)

void zsl_Room_underGround_hallway1_Create(CInstance*, CInstance*) {}
FIRST_ROOM_DOOR(underGround_hallway1, 0, 22, 1037, 128)
FIRST_ROOM_DOOR(underGround_hallway1, 1, 20, 14, 192)
FIRST_ROOM_LIGHT(underGround_hallway1, 2, 0.35)
FIRST_ROOM_DOOR(underGround_hallway1, 3, 19, 835, 742)

void zsl_Room_underGround_hallway2_Create(CInstance*, CInstance*) {}
FIRST_ROOM_DOOR(underGround_hallway2, 0, 23, 1552, 82)
FIRST_ROOM_DOOR(underGround_hallway2, 1, 21, 14, 128)
FIRST_ROOM_SLOT(underGround_hallway2, 2, VAR_picture, 414)
FIRST_ROOM_SLOT(underGround_hallway2, 3, VAR_picture, 416)
FIRST_ROOM_SLOT(underGround_hallway2, 4, VAR_picture, 417)
FIRST_ROOM_SLOT(underGround_hallway2, 5, VAR_picture, 415)
FIRST_ROOM_SLOT(underGround_hallway2, 6, VAR_picture, 418)
FIRST_ROOM_LIGHT(underGround_hallway2, 7, 0.35)

// global.still = 1; with (velmari) if (x > 1500) path_start(7, 1, 0, 0);
// if (global.dogEvent <= 15) { audio_stop_all(); audio_play_sound(15, 100, false); }
// audio_stop_sound(41); audio_stop_sound(42);
void zsl_Room_underGround_trainStation_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_underGround_trainStation_Create");
    frame.SetLine(1);
    Global(VAR_still) = Real(1);
    frame.SetLine(2);
    WithIterator_Run(self, other, obj::velmari, [&] {
        frame.SetLine(3);
        if (Less(Real(1500), GetBuiltin(self, BV_x))) PathStart(self, other, kStationPath, 1, 0, false);
    });
    frame.SetLine(4);
    if (!Less(Real(15), Global(VAR_dogEvent))) {
        frame.SetLine(5);
        StopAllSounds(self, other);
        frame.SetLine(6);
        PlaySound(self, other, kDogSound, false);
    }
    frame.SetLine(7);
    StopSound(self, other, 41);
    frame.SetLine(8);
    StopSound(self, other, 42);
}

void zsl_RoomCC_underGround_trainStation_0_Create(CInstance* self, CInstance*) {
    DebugFrameGuard frame("zsl_RoomCC_underGround_trainStation_0_Create");
    frame.SetLine(1);
    Walker(self, 0.01, 0.01, 371, 75);
}

void zsl_RoomCC_underGround_trainStation_1_Create(CInstance* self, CInstance*) {
    DebugFrameGuard frame("zsl_RoomCC_underGround_trainStation_1_Create");
    frame.SetLine(1);
    Walker(self, 1.25, 0.5, 370, ChooseReal({120, 60, 95}));
}

void zsl_RoomCC_underGround_trainStation_2_Create(CInstance* self, CInstance*) {
    DebugFrameGuard frame("zsl_RoomCC_underGround_trainStation_2_Create");
    frame.SetLine(1);
    Walker(self, 1.5, 1.25, 372, Math_RandomRange(45, 105));
}

void zsl_RoomCC_underGround_trainStation_3_Create(CInstance* self, CInstance*) {
    DebugFrameGuard frame("zsl_RoomCC_underGround_trainStation_3_Create");
    frame.SetLine(1);
    Walker(self, 0, 0, 373, 75);
}

FIRST_ROOM_LIGHT(underGround_trainStation, 4, 0.9)
FIRST_ROOM_DOOR(underGround_trainStation, 5, 22, 62, 83)
FIRST_ROOM_DOOR(underGround_trainStation, 6, 98, 2832, 544)

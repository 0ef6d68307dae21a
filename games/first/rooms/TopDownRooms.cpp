// The rooms of the top-down sequence: the entrance field, the hub and its three worlds. Each parks
// the side-view player outside the room, where it waits unseen; the entrance field turns the two
// powers off again and the dog room changes the music.
#include "games/first/rooms/RoomCode.h"

using namespace firstgame;

namespace {

constexpr double kFieldMusic = 18, kDogMusic = 31;

// velmari.x = x; velmari.y = y;
void Park(DebugFrameGuard& frame, int32_t line, double x, double y) {
    frame.SetLine(line);
    SetBuiltinOn(obj::velmari, BV_x, Real(x));
    frame.SetLine(line + 1);
    SetBuiltinOn(obj::velmari, BV_y, Real(y));
}

}  // namespace

// global.rpg1power = 0; global.rpg2power = 0; park; start the field's music if silent.
void zsl_Room_rpgEntranceField_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rpgEntranceField_Create");
    frame.SetLine(1);
    Global(VAR_rpg1power) = Real(0);
    frame.SetLine(2);
    Global(VAR_rpg2power) = Real(0);
    Park(frame, 3, -62, 429);
    frame.SetLine(5);
    rooms::StartIfSilent(self, other, kFieldMusic);
}
FIRST_ROOM_DOOR(rpgEntranceField, 0, 86, 144, 16)
FIRST_ROOM_DOOR(rpgEntranceField, 1, 41, 1392, 1824)
FIRST_ROOM_DOOR(rpgEntranceField, 2, 11, 128, 16)

void zsl_Room_rpgNexus_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rpgNexus_Create");
    Park(frame, 1, -60, 120);
}
FIRST_ROOM_DOOR(rpgNexus, 0, 87, 128, 96)
FIRST_ROOM_DOOR(rpgNexus, 1, 88, 128, 96)
FIRST_ROOM_DOOR(rpgNexus, 2, 89, 144, 32)

void zsl_Room_rpgRainWorld_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rpgRainWorld_Create");
    Park(frame, 1, -7968, -400);
}

void zsl_Room_rpgClockWorld_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rpgClockWorld_Create");
    Park(frame, 1, -9104, -112);
}

// Stop all; play the dog room's music; park.
void zsl_Room_rpgDogRoom_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rpgDogRoom_Create");
    frame.SetLine(1);
    rooms::StopAll(self, other);
    frame.SetLine(2);
    rooms::PlayLooping(self, other, kDogMusic);
    Park(frame, 3, -60, 512);
}

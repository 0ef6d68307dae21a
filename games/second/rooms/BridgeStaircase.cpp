// The staircase up to the bridge: lights, the doors, and one sound source that depends on the
// bridge scene: once the scene has begun it plays the scene's sound once and removes itself.
#include "games/second/rooms/RoomCode.h"

#include "Files/Object/Function_Instance.h"

namespace secondgame {

using rooms::Set;
using rooms::SetColour;

GAME2_SIDE_ROOM_OPENING(room_bridgeStaircase)
GAME2_SETTINGS(zsl_RoomCC_room_bridgeStaircase_6_PreCreate, Set(VAR_Light_Range, 2048), SetColour(0xFFFFFFFF),
               Set(VAR_Light_Intensity, 1))

// if (global.suicideStart != 0) { audio_play_sound(8, 1, 0); instance_destroy(); } else soundId = 6;
void zsl_RoomCC_room_bridgeStaircase_7_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_room_bridgeStaircase_7_Create");
    frame.SetLine(1);
    if (!Equal(Global(VAR_suicideStart), Real(0))) {
        frame.SetLine(2);
        Local sound = Real(8), priority = Real(1), loop = Real(0), ignored;
        Call(self, other, FN_audio_play_sound, &ignored, {&sound, &priority, &loop});
        frame.SetLine(3);
        ZSL_instance_destroy(self, other, 0, nullptr);
        return;
    }
    frame.SetLine(4);
    Slot(self, VAR_soundId) = Real(6);
}

GAME2_SETTINGS(zsl_RoomCC_room_bridgeStaircase_8_PreCreate, Set(VAR_Light_Range, 2048), SetColour(0xFFFFFFFF),
               Set(VAR_Light_Intensity, 1))
GAME2_SETTINGS(zsl_RoomCC_room_bridgeStaircase_9_PreCreate, Set(VAR_Light_Range, 2048), SetColour(0xFFFFFFFF),
               Set(VAR_Light_Intensity, 0.5))
// Onto the bridge where that room places the player.
GAME2_SETTINGS(zsl_RoomCC_room_bridgeStaircase_10_Create, Set(VAR_targetroom, room::room_bridge))
GAME2_SETTINGS(zsl_RoomCC_room_bridgeStaircase_11_Create, Set(VAR_targetroom, room::surfaceRoom),
               Set(VAR_coordinateChange, 1), Set(VAR_targetX, 4750), Set(VAR_targetY, 1940))
GAME2_SETTINGS(zsl_RoomCC_room_bridgeStaircase_12_PreCreate, Set(VAR_Light_Range, 250), Set(VAR_Light_Intensity, 25),
               Set(VAR_Light_Shadow_Length, 512), SetColour(0xFF3F007F))
GAME2_TRAILING_QUARTET(room_bridgeStaircase, 13, 14, 15, 16)

}  // namespace secondgame

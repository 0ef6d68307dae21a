#pragma once
// What the two ending rooms share: the same room code and the same instance settings, one
// instance apart (the bad ending places an audio listener first).
#include "games/second/rooms/RoomCode.h"

namespace secondgame::rooms {

// Full vignette, faint scan lines, a small view; the game counts as finished and is saved, on
// every entry.
inline void EndingRoomCode(RoomCode& code) {
    code.SetGlobal(VAR_vignetteAlpha, 1);
    code.SetGlobal(VAR_scanlineAlpha, 0.2);
    code.SetGlobal(VAR_view_width, 640);
    code.SetGlobal(VAR_view_height, 360);
    code.SetGlobal(VAR_gameFinished, 1);
    code.Save();
}

}  // namespace secondgame::rooms

// The camera on the scene's marker, the post-process levels, the shadow strength, a light and two
// sound sources, numbered from `a`.
#define GAME2_ENDING_INSTANCES(room, a, b, c, d, e, f)                                                  \
    GAME2_SETTINGS(zsl_RoomCC_##room##_##a##_Create, rooms::Set(VAR_follow, obj::stillCam),             \
                   rooms::Set(VAR_followSpeed, 1))                                                      \
    GAME2_SETTINGS(zsl_RoomCC_##room##_##b##_Create, rooms::SetGlobal(VAR_bloomLevel, 0.5),             \
                   rooms::SetGlobal(VAR_bleedLevel, 2))                                                 \
    GAME2_SETTINGS(zsl_RoomCC_##room##_##c##_Create, rooms::SetGlobal(VAR_ambientShadowIntensity, 0.5)) \
    GAME2_SETTINGS(zsl_RoomCC_##room##_##d##_PreCreate, rooms::Set(VAR_Light_Intensity, 1),             \
                   rooms::SetColour(0xFFFFFFFF), rooms::Set(VAR_Light_Range, 1024))                     \
    GAME2_SETTINGS(zsl_RoomCC_##room##_##e##_Create, rooms::Set(VAR_soundId, 38))                       \
    GAME2_SETTINGS(zsl_RoomCC_##room##_##f##_Create, rooms::Set(VAR_soundId, 40))

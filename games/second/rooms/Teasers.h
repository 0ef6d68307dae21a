#pragma once
// What the teaser rooms share: a small view, the scene's music once, and the listener and camera on
// the scene's marker.
#include "games/second/rooms/RoomCode.h"

namespace secondgame::rooms {

inline void TeaserView(RoomCode& code) {
    code.SetGlobal(VAR_view_width, 640);
    code.SetGlobal(VAR_view_height, 360);
}

}  // namespace secondgame::rooms

// The listener on the marker, the camera sitting on it, and the post-process levels.
#define GAME2_TEASER_INSTANCES(room)                                                     \
    GAME2_SETTINGS(zsl_RoomCC_##room##_0_Create, rooms::Set(VAR_follow, obj::stillCam))  \
    GAME2_SETTINGS(zsl_RoomCC_##room##_1_Create, rooms::Set(VAR_follow, obj::stillCam),  \
                   rooms::Set(VAR_followSpeed, 1))                                       \
    GAME2_SETTINGS(zsl_RoomCC_##room##_2_Create, rooms::SetGlobal(VAR_bloomLevel, 0.01), \
                   rooms::SetGlobal(VAR_bleedLevel, 1))

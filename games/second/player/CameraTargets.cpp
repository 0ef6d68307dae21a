// The creation code of the cameras that the ending and teaser rooms place: they sit on the room's
// stillCam marker instead of following the player, who is not in those rooms.
#include "games/second/GameCode.h"

namespace game2 {

namespace {
// follow = stillCam; followSpeed = 1;
void OnMarker(CInstance* self, const char* name) {
    DebugFrameGuard frame(name);
    frame.SetLine(1);
    Slot(self, VAR_follow) = Real(obj::stillCam);
    frame.SetLine(2);
    Slot(self, VAR_followSpeed) = Real(1);
}
}  // namespace

void zsl_RoomCC_room_goodEnding_0_Create(CInstance* self, CInstance*) {
    OnMarker(self, "zsl_RoomCC_room_goodEnding_0_Create");
}
void zsl_RoomCC_room_badEnding_1_Create(CInstance* self, CInstance*) {
    OnMarker(self, "zsl_RoomCC_room_badEnding_1_Create");
}
void zsl_RoomCC_room_tamsel_1_Create(CInstance* self, CInstance*) { OnMarker(self, "zsl_RoomCC_room_tamsel_1_Create"); }
void zsl_RoomCC_room_noctaTeaser_1_Create(CInstance* self, CInstance*) {
    OnMarker(self, "zsl_RoomCC_room_noctaTeaser_1_Create");
}
void zsl_RoomCC_room_hardBass_1_Create(CInstance* self, CInstance*) {
    OnMarker(self, "zsl_RoomCC_room_hardBass_1_Create");
}

}  // namespace game2

// The settings of the level's placed door into the dock building: the rest of the level's instance
// code comes with the level.
#include "games/second/GameCode.h"

namespace game2 {

// targetroom = 6;
void zsl_RoomCC_surfaceRoom_371_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_surfaceRoom_371_Create");
    frame.SetLine(1);
    Slot(self, VAR_targetroom) = Real(room::room_dockBuilding);
}

}  // namespace game2

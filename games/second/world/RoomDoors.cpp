// The settings of two placed doors, the way out of the level into the dock building and the way
// back: the rest of the rooms' instance code comes with the rooms.
#include "games/second/GameCode.h"

namespace game2 {

// targetroom = 6;
void zsl_RoomCC_surfaceRoom_371_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_surfaceRoom_371_Create");
    frame.SetLine(1);
    Slot(self, VAR_targetroom) = Real(room::room_dockBuilding);
}

// targetroom = 5; coordinateChange = 1; targetX = 870; targetY = 3470;
void zsl_RoomCC_room_dockBuilding_8_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_room_dockBuilding_8_Create");
    frame.SetLine(1);
    Slot(self, VAR_targetroom) = Real(room::surfaceRoom);
    frame.SetLine(2);
    Slot(self, VAR_coordinateChange) = Real(1);
    frame.SetLine(3);
    Slot(self, VAR_targetX) = Real(870);
    frame.SetLine(4);
    Slot(self, VAR_targetY) = Real(3470);
}

}  // namespace game2

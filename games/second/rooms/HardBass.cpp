// The third teaser scene: a small view and its music once.
#include "games/second/rooms/Teasers.h"

namespace secondgame {

void zsl_Room_room_hardBass_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_room_hardBass_Create");
    rooms::TeaserView(code);
    code.PlayOnce(28);
}

GAME2_TEASER_INSTANCES(room_hardBass)

}  // namespace secondgame

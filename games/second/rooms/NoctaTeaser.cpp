// The second teaser scene: a small view and its music once.
#include "games/second/rooms/Teasers.h"

namespace secondgame {

void zsl_Room_room_noctaTeaser_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_room_noctaTeaser_Create");
    rooms::TeaserView(code);
    code.PlayOnce(29);
}

GAME2_TEASER_INSTANCES(room_noctaTeaser)

}  // namespace secondgame

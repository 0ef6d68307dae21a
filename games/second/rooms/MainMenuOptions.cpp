// The options menu: the same sky and post-process settings as the main menu.
#include "games/second/rooms/MenuSky.h"

namespace secondgame {

void zsl_Room_room_mainMenuOptions_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_room_mainMenuOptions_Create");
    rooms::SetMenuSky(code);
}

GAME2_MENU_RESOLUTION(room_mainMenuOptions, 0)
GAME2_MENU_RESOLUTION(room_mainMenuOptions, 1)

}  // namespace secondgame

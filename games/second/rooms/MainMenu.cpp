// The main menu: its sky and its two full-resolution post-process objects.
#include "games/second/rooms/MenuSky.h"

namespace secondgame {

void zsl_Room_room_mainMenu_Create(CInstance* self, CInstance* other) {
    rooms::RoomCode code(self, other, "zsl_Room_room_mainMenu_Create");
    rooms::SetMenuSky(code);
}

GAME2_MENU_RESOLUTION(room_mainMenu, 0)
GAME2_MENU_RESOLUTION(room_mainMenu, 1)

}  // namespace secondgame

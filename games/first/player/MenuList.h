#pragma once
// The menu list the title, pause, save and load menus share: a column of text entries that Up and
// Down move through (wrapping at both ends), with a cursor sound when the selection changes.

#include "games/first/GameCode.h"

namespace firstgame {

// menuX and menuY from the instance's position, buttonHeight 32, the entries, the selection at 0.
void MenuListCreate(CInstance* self, CInstance* other, DebugFrameGuard& frame,
                    std::initializer_list<const char*> entries);
// Reads Up and Down into menu_move and moves the selection (the pause menu only while visible).
void MenuListStep(CInstance* self, CInstance* other, DebugFrameGuard& frame, bool pauseMenu);
// Every entry centred on menuX, the selected one in white; scale 0 draws with draw_text.
void MenuListDraw(CInstance* self, CInstance* other, DebugFrameGuard& frame, double scale);

}  // namespace firstgame

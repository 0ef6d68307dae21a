// The dream's hub and its gate room: entering either stops the music, draws a new background size
// and decides anew whether the lights layer shows.
#include "Files/Support/Support_Math.h"
#include "games/first/rooms/RoomCode.h"

using namespace firstgame;
using namespace firstgame::rooms;

namespace {

// var bg = layer_background_get_id("Backgrounds_1");
// if (random_range(0, 100) > 20) { layer_background_xscale(bg, 0.7); layer_background_yscale(bg, 0.7); }
// else { layer_background_xscale(bg, 2.25); layer_background_yscale(bg, 2.25); }
// if (random_range(0, 100) > lightsHiddenAbove) layer_set_visible("lights", false);
// else layer_set_visible("lights", true);
void DrawBackgroundAndLights(CInstance* self, CInstance* other, DebugFrameGuard& frame, int32_t line,
                             double lightsHiddenAbove) {
    // The caller passes its first free frame line, 4 for the nexus and 3 for the gate, and this
    // function uses that line and the next two.
    frame.SetLine(line);
    Local name = Text("Backgrounds_1"), background, ignored;
    // Yields the id of the background element on the layer, not of the layer itself; the two scale
    // calls need that element.
    Call(self, other, FN_layer_background_get_id, &background, {&name});
    frame.SetLine(line + 1);
    const ScriptValue first = Real(Math_RandomRange(0, 100));
    // The comparison is strict, so a draw of 50 gives 0.7 and a draw of exactly 20 gives 2.25.
    // About four visits in five get the small size. One value serves both axes, which keeps the
    // proportions.
    Local scale = Real(Less(Real(20), first) ? 0.7 : 2.25);
    Call(self, other, FN_layer_background_xscale, &ignored, {&background, &scale});
    Call(self, other, FN_layer_background_yscale, &ignored, {&background, &scale});
    frame.SetLine(line + 2);
    // A second, separate draw, so the size and the lights do not depend on each other.
    const ScriptValue second = Real(Math_RandomRange(0, 100));
    // The higher the limit, the more often the lights show: with a draw of 50, the nexus (limit
    // 10) hides them and the gate (limit 90) shows them.
    Local lights = Text("lights"), shown = Real(Less(Real(lightsHiddenAbove), second) ? 0 : 1);
    Call(self, other, FN_layer_set_visible, &ignored, {&lights, &shown});
}

}  // namespace

void zsl_Room_nexus_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_nexus_Create");
    frame.SetLine(1);
    StopAll(self, other);
    frame.SetLine(2);
    // Only the nexus marks the dream here; the gate leaves the flag as it was.
    Global(VAR_IRL) = Real(0);
    frame.SetLine(3);
    // Puts the player's path and image scales back to 1, in case an earlier room changed them.
    PlayerToNormalSize(self, other);
    DrawBackgroundAndLights(self, other, frame, 4, 10);
}

void zsl_Room_nexusGate_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_nexusGate_Create");
    frame.SetLine(1);
    StopAll(self, other);
    frame.SetLine(2);
    PlayerToNormalSize(self, other);
    DrawBackgroundAndLights(self, other, frame, 3, 90);
}

// The numbers are shared by every kind of macro in the room, so doors, sprites and darkness run in
// one sequence up to the handwritten 18.
FIRST_ROOM_DOOR(nexus, 0, 7, 864, 552)
FIRST_ROOM_DOOR(nexus, 1, 14, 300, 230)
FIRST_ROOM_DOOR(nexus, 2, 13, 192, 146)
FIRST_ROOM_SPRITE(nexus, 3, 101)
FIRST_ROOM_DOOR(nexus, 4, 10, 263, 111)
FIRST_ROOM_SPRITE(nexus, 5, 106)
FIRST_ROOM_SPRITE(nexus, 6, 105)
FIRST_ROOM_SPRITE(nexus, 7, 100)
FIRST_ROOM_DOOR(nexus, 8, 7, 864, 552)
FIRST_ROOM_DARKNESS(nexus, 9, 0.9)
FIRST_ROOM_DOOR(nexus, 10, 15, 675, 768)
FIRST_ROOM_DOOR(nexus, 11, 15, 675, 768)
FIRST_ROOM_SPRITE(nexus, 12, 109)
FIRST_ROOM_SPRITE(nexus, 13, 110)
FIRST_ROOM_SPRITE(nexus, 14, 112)
FIRST_ROOM_SPRITE(nexus, 15, 111)
FIRST_ROOM_DOOR(nexus, 16, 9, 505, 745)
FIRST_ROOM_DOOR(nexus, 17, 90, 304, 592)

// image_alpha = 0.25;
void zsl_RoomCC_nexus_18_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_nexus_18_Create");
    frame.SetLine(1);
    SetBuiltin(self, BV_image_alpha, Real(0.25));
}

// Writes the same Blackness_Value slot that FIRST_ROOM_LIGHT sets in other rooms.
FIRST_ROOM_DARKNESS(nexusGate, 0, 0.9)
FIRST_ROOM_DOOR(nexusGate, 1, 8, 480, 20)
FIRST_ROOM_DOOR(nexusGate, 2, 58, 455, 15)

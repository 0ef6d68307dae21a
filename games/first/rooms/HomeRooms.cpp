// The title room, the save and load rooms, the player's real home and balcony and their dream
// copies: the creation code that clears the game on the title, parks the player in the menus,
// darkens the home and rolls the dream's chances.
#include "Files/Support/Support_Math.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "games/first/rooms/RoomCode.h"
#include "Files/Function/Function_MathValues.h"

using namespace firstgame;

namespace {

// The weather and effect systems the home clears on entry; the sleet systems are left alone.
const GameVariable kClearedSystems[] = {
    VAR_rainSystem,       VAR_heavyRainSystem,  VAR_tearSystem,       VAR_snowSystem,
    VAR_dreamSnowSystem,  VAR_inkSnowSystem,    VAR_steamSystem,      VAR_dustSystem,
    VAR_demonFlameSystem, VAR_menuSystem,       VAR_fireHeartSystem,  VAR_fireHeartPurpleSystem,
    VAR_blueHeartSystem,  VAR_flameSmokeSystem, VAR_flameSparkSystem, VAR_flameSparkBlueSystem};

}  // namespace

// Title music, pause menu hidden, the player parked, the inventory emptied, the flags cleared (the
// dash flag is kept).
void zsl_Room_room_menu_Create(CInstance* self, CInstance* other) {
    // Lines run on through both loops: five item calls take 5 to 9 and the four flags take 10 to
    // 13, so a changed loop length shifts the numbers after it.
    DebugFrameGuard frame("zsl_Room_room_menu_Create");
    frame.SetLine(1);
    // Both title loops start only when silent, so coming back to the title while they play does
    // not double them.
    StartLoopIfSilent(self, other, 9);
    frame.SetLine(2);
    StartLoopIfSilent(self, other, 44);
    frame.SetLine(3);
    SetBuiltinOn(obj::object_escMenu, BV_visible, Real(0));
    frame.SetLine(4);
    PutPlayer(1056, 384);
    int32_t line = 5;
    for (int i = 0; i < 5; ++i) {
        frame.SetLine(line++);
        Local ignored;
        // Called once per pass with no arguments, and its result goes into a fresh local that is
        // dropped.
        zsl_Script_trashItem(self, other, &ignored, 0, nullptr);
    }
    // Clearing VAR_gotSoul also resets the home: zsl_RoomCC_hikikomero_2_Create and its neighbours
    // test this flag to place or hide their instances.
    for (GameVariable flag : {VAR_gotTear, VAR_gotInk, VAR_gotLantern, VAR_gotSoul}) {
        frame.SetLine(line++);
        Global(flag) = Real(0);
    }
}

void zsl_RoomCC_room_menu_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_room_menu_0_Create");
    frame.SetLine(1);
    // SetDoor writes the target room, x and y under a single frame line, whereas the
    // FIRST_ROOM_DOOR macro gives each its own.
    SetDoor(self, 3, 1088, 384);
}

// The player waits outside the view while the save menu runs.
void zsl_Room_saveRoom_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_saveRoom_Create");
    frame.SetLine(1);
    SetBuiltinOn(obj::object_escMenu, BV_visible, Real(0));
    frame.SetLine(2);
    PutPlayer(-20, -20);
}

void zsl_Room_loadRoom_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_loadRoom_Create");
    frame.SetLine(1);
    // Only the menu object is hidden here; unlike the save room, this code leaves the player's
    // position alone.
    SetBuiltinOn(obj::object_escMenu, BV_visible, Real(0));
}

void zsl_Room_hikikomero_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_hikikomero_Create");
    frame.SetLine(1);
    // Marks the waking world. The dream balcony and the nexus set it back to 0, while the dream
    // copy of this room leaves it as it finds it.
    Global(VAR_IRL) = Real(1);
    frame.SetLine(2);
    // The layer is looked up by name on each entry because layer ids belong to the current room,
    // so an id kept from another room would not do.
    PlayerOnInstancesLayer(self, other);
    frame.SetLine(3);
    // Goes through the built-in variable table because view_camera is an array and the write needs
    // an index: this is view_camera[1] = invCam.
    Variable_SetValue(self, g_builtinVariableEntries[BV_view_camera].slot, 1, &Global(VAR_invCam));
    frame.SetLine(4);
    StopAllSounds(self, other);
    frame.SetLine(5);
    // Must come after StopAllSounds, which would otherwise cut sound 40 off at once. It plays
    // once, and only when the soul flag is exactly 1.
    if (Equal(Global(VAR_gotSoul), Real(1))) PlaySoundAt100(self, other, 40, false);
    frame.SetLine(6);
    // Arms the next night's rolls: zsl_Room_dreamHikikomero_Create rolls only when it finds 0
    // here, then sets 1.
    Global(VAR_komeroLastTime) = Real(0);
    frame.SetLine(7);
    for (firstgame::BuiltinVariable scale : {BV_path_scale, BV_image_xscale, BV_image_yscale})
        SetBuiltinOn(obj::velmari, scale, Real(1));
    int32_t line = 8;
    for (GameVariable system : kClearedSystems) {
        frame.SetLine(line++);
        Local id = Global(system), ignored;
        Call(self, other, FN_part_particles_clear, &ignored, {&id});
    }
}

void zsl_RoomCC_hikikomero_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_hikikomero_0_Create");
    frame.SetLine(1);
    SetDoor(self, 5, 481, 329);
}

void zsl_RoomCC_hikikomero_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_hikikomero_1_Create");
    frame.SetLine(1);
    // Read once at creation, so the darkness does not follow later changes of the global through
    // this line. FIRST_ROOM_LIGHT does not fit because it wraps a plain number.
    Slot(self, VAR_Blackness_Value) = Global(VAR_time);
}

// The door to the ending comes down into the room once the soul is owned.
void zsl_RoomCC_hikikomero_2_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_hikikomero_2_Create");
    frame.SetLine(1);
    // Only y is changed; without the soul the instance stays where the room placed it. The door
    // target below is set in both cases.
    if (Equal(Global(VAR_gotSoul), Real(1))) SetBuiltin(self, BV_y, Real(528));
    frame.SetLine(2);
    SetDoor(self, 100, 224, -48);
}

void zsl_RoomCC_hikikomero_3_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_hikikomero_3_Create");
    frame.SetLine(1);
    // Moves together with the door of zsl_RoomCC_hikikomero_2_Create: same test, but y becomes 555
    // instead of 528.
    if (Equal(Global(VAR_gotSoul), Real(1))) SetBuiltin(self, BV_y, Real(555));
}

void zsl_RoomCC_hikikomero_4_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_hikikomero_4_Create");
    frame.SetLine(1);
    // The test is reversed here: the instance is hidden while the flag is 0, and otherwise keeps
    // the visibility it was placed with.
    if (Equal(Global(VAR_gotSoul), Real(0))) SetBuiltin(self, BV_visible, Real(0));
}

void zsl_Room_balcony_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_balcony_Create");
    frame.SetLine(1);
    // No sound call here, so whatever was playing continues on the balcony.
    PlayerOnInstancesLayer(self, other);
}

void zsl_RoomCC_balcony_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_balcony_0_Create");
    frame.SetLine(1);
    SetDoor(self, 4, 821, 704);
}

void zsl_RoomCC_balcony_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_balcony_1_Create");
    frame.SetLine(1);
    Slot(self, VAR_Blackness_Value) = Global(VAR_time);
}

void zsl_Room_dreamBalcony_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_dreamBalcony_Create");
    frame.SetLine(1);
    Global(VAR_IRL) = Real(0);
    frame.SetLine(2);
    PlayerOnInstancesLayer(self, other);
    frame.SetLine(3);
    // The dream loop keeps running unbroken when the player returns while it still plays.
    StartLoopIfSilent(self, other, 12);
}

void zsl_RoomCC_dreamBalcony_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_dreamBalcony_0_Create");
    frame.SetLine(1);
    SetDoor(self, 7, 821, 704);
}

// The dream's chances are rolled once per night: only when the player comes from the real home.
void zsl_Room_dreamHikikomero_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_dreamHikikomero_Create");
    frame.SetLine(1);
    PlayerOnInstancesLayer(self, other);
    frame.SetLine(2);
    if (Equal(Global(VAR_komeroLastTime), Real(0))) {
        // Both chances are real numbers between 0 and 100, drawn independently and kept in
        // globals, so they hold for the rest of the night.
        Global(VAR_insect) = Real(Math_RandomRange(0, 100));
        Global(VAR_dogEvent) = Real(Math_RandomRange(0, 100));
        Local zero = Real(0), one = Real(1), two = Real(2);
        ScriptValue* choices[] = {&zero, &one, &two};
        // Picks one of the three values with equal chance. The list holds pointers to the locals,
        // so they must live until the call returns. A result of 2 is what
        // zsl_Object_apartRainSound_Step_0 takes as heavy rain.
        Math_Choose(&Global(VAR_rainSeed), 3, choices);
    }
    frame.SetLine(3);
    // Set outside the test and after it. The real home leaves 0, the first entry rolls and stores
    // 1, and a second entry from the dream balcony finds 1 and keeps the night's values. Setting
    // it before the test would stop the rolls for good.
    Global(VAR_komeroLastTime) = Real(1);
}

void zsl_RoomCC_dreamHikikomero_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_dreamHikikomero_0_Create");
    frame.SetLine(1);
    SetDoor(self, 6, 481, 329);
}

void zsl_RoomCC_dreamHikikomero_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_dreamHikikomero_1_Create");
    frame.SetLine(1);
    SetDoor(self, 8, 310, 277);
}

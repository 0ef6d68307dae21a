// The castle: gate, entrance, hallways, the staircase hub, the garden and its wisp garden, the field
// and the fountain room. Three tunes take turns through the castle, the wisp garden plays two of its
// own, the gate, entrance and field scale their background layers, and the wisp garden turns its
// candles into wisps and holds the lantern.
#include <string>

#include "Files/Object/Function_Instance.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

// castleStaircase and castleFountainRoom start 17, castleHallway and castleStaircaseHallway start
// 18, castleGarden and castleGardenHallway start 20. Each does so only if the tune is silent, so
// it runs on unbroken between two rooms that share it.
constexpr double kStaircaseMusic = 17, kHallwayMusic = 18, kGardenMusic = 20;

// The mist layers of the gate and the entrance; they differ only in the far mist.
void ScaleMists(CInstance* self, CInstance* other, DebugFrameGuard& frame, double farMist) {
    // The guard comes from the calling room's function, so these step numbers count under that
    // room's name. They can begin at 1 because neither caller does a step of its own before the
    // call.
    frame.SetLine(1);
    StopSound(self, other, 16);
    frame.SetLine(2);
    // The gate and the entrance start no tune of their own. A looping sound does not end with its
    // room, so without this stop the hallways' tune would follow the player outside.
    StopSound(self, other, kHallwayMusic);
    frame.SetLine(3);
    ScaleLayer(self, other, "mist0", 1);
    frame.SetLine(4);
    ScaleLayer(self, other, "mist1", 0.75);
    frame.SetLine(5);
    ScaleLayer(self, other, "mist2", farMist);
}

// The staircase's tune if silent, the others stopped.
void StaircaseMusic(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    StartLoopIfSilent(self, other, kStaircaseMusic);
    frame.SetLine(2);
    // castleHallway and castleGardenHallway both have a door to room 37, so on arrival there
    // either loop, 18 or 20, may still be playing. Stopping the one that is silent changes
    // nothing.
    StopSound(self, other, kHallwayMusic);
    frame.SetLine(3);
    StopSound(self, other, kGardenMusic);
}

// The hallways' tune if silent, the staircase's stopped.
void HallwayMusic(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    StartLoopIfSilent(self, other, kHallwayMusic);
    frame.SetLine(2);
    StopSound(self, other, kStaircaseMusic);
}

}  // namespace

void zsl_Room_rm_castleGate_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rm_castleGate_Create");
    ScaleMists(self, other, frame, 0.5);
}
FIRST_ROOM_DOOR(rm_castleGate, 0, 27, 917, 88)
FIRST_ROOM_DOOR(rm_castleGate, 1, 34, 10, 205)

void zsl_Room_rm_castleEntrance_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rm_castleEntrance_Create");
    // Only mist2 differs from the gate, 0.15 against 0.5. The factors 1 and 0.75 of the other two
    // layers sit in ScaleMists, so changing them there changes both rooms.
    ScaleMists(self, other, frame, 0.15);
}
// The second argument numbers the room's elements. Macros and written-out functions share one run
// of numbers: 0 to 2 here, 3 in the function below. A new element needs a number that none of them
// uses.
FIRST_ROOM_DOOR(rm_castleEntrance, 0, 36, 164, 1488)
FIRST_ROOM_SPRITE(rm_castleEntrance, 1, 196)
FIRST_ROOM_DOOR(rm_castleEntrance, 2, 33, 992, 192)

// visible = false;
void zsl_RoomCC_rm_castleEntrance_3_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_rm_castleEntrance_3_Create");
    frame.SetLine(1);
    Set(self, BV_visible, 0);
}

void zsl_Room_rm_castleHallway_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rm_castleHallway_Create");
    HallwayMusic(self, other, frame);
}
FIRST_ROOM_DOOR(rm_castleHallway, 0, 37, 396, 193)
FIRST_ROOM_DOOR(rm_castleHallway, 1, 41, 1112, 352)

void zsl_Room_rm_castleStaircaseHallway_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rm_castleStaircaseHallway_Create");
    HallwayMusic(self, other, frame);
}
FIRST_ROOM_DOOR(rm_castleStaircaseHallway, 0, 37, 263, 482)
FIRST_ROOM_DOOR(rm_castleStaircaseHallway, 1, 34, 882, 159)

void zsl_Room_castleStaircase_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_castleStaircase_Create");
    StaircaseMusic(self, other, frame);
}
FIRST_ROOM_DOOR(castleStaircase, 0, 21, 490, 128)
FIRST_ROOM_DOOR(castleStaircase, 1, 13, 1000, 1661)
FIRST_ROOM_DOOR(castleStaircase, 2, 36, 163, 49)
FIRST_ROOM_DOOR(castleStaircase, 3, 46, 310, 420)
FIRST_ROOM_DOOR(castleStaircase, 4, 40, 603, 136)
FIRST_ROOM_DOOR(castleStaircase, 5, 42, 499, 593)
FIRST_ROOM_DOOR(castleStaircase, 6, 35, 10, 202)

// The garden's tune if silent; the staircase's and the wisp garden's stopped.
void zsl_Room_castleGarden_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_castleGarden_Create");
    frame.SetLine(1);
    StartLoopIfSilent(self, other, kGardenMusic);
    int32_t line = 2;
    // The literals need their decimal point: the list's element type is deduced from all its
    // entries, and an int beside the double kStaircaseMusic would not compile. The five stops
    // count as steps 2 to 6, and 21 and 23 are the pair that castleVirvatuli starts.
    for (double sound : {kStaircaseMusic, 41.0, 42.0, 21.0, 23.0}) {
        frame.SetLine(line++);
        StopSound(self, other, sound);
    }
}
FIRST_ROOM_DOOR(castleGarden, 0, 40, 11, 136)
FIRST_ROOM_DOOR(castleGarden, 1, 39, 871, 527)
FIRST_ROOM_LIGHT(castleGarden, 2, 0.96)
FIRST_ROOM_DOOR(castleGarden, 3, 40, 11, 136)
FIRST_ROOM_DOOR(castleGarden, 4, 39, 871, 506)
FIRST_ROOM_DOOR(castleGarden, 5, 98, 176, 384)

// The two tunes of the wisp garden together, the garden's stopped, and every candle turned into a
// wisp before any Room Start.
void zsl_Room_castleVirvatuli_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_castleVirvatuli_Create");
    frame.SetLine(1);
    // Both loops belong to step 1 and are checked separately, so if just one of them is already
    // playing, it runs on and the other joins it.
    StartLoopIfSilent(self, other, 21);
    StartLoopIfSilent(self, other, 23);
    frame.SetLine(2);
    StopSound(self, other, kGardenMusic);
    StopSound(self, other, 19);
    frame.SetLine(3);
    // No wisp is created in this function itself. It only destroys obj_candleLantern, so the
    // change from candle to wisp hangs on that destruction.
    Instance_DestroyTarget(self, other, obj::obj_candleLantern, true);
}
FIRST_ROOM_SPRITE(castleVirvatuli, 0, 245)
FIRST_ROOM_SPRITE(castleVirvatuli, 1, 247)
FIRST_ROOM_SPRITE(castleVirvatuli, 2, 247)
FIRST_ROOM_SPRITE(castleVirvatuli, 3, 247)
FIRST_ROOM_SPRITE(castleVirvatuli, 4, 247)
FIRST_ROOM_SPRITE(castleVirvatuli, 5, 247)
FIRST_ROOM_SPRITE(castleVirvatuli, 6, 247)
FIRST_ROOM_SPRITE(castleVirvatuli, 7, 247)

void zsl_RoomCC_castleVirvatuli_8_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_castleVirvatuli_8_Create");
    frame.SetLine(1);
    // The same six variables in the same order as the Dash pick-up in CityEastRooms.cpp and the
    // PickUp helper in DreamWorldRooms.cpp. The script number tells the items apart: Ink 6, Tear
    // 7, Lantern 8, Dash 9.
    Slot(self, VAR_myItemName) = Text("Lantern");
    frame.SetLine(2);
    Slot(self, VAR_myItemAmount) = Text("");
    frame.SetLine(3);
    Slot(self, VAR_myItemDescription) =
        Text("You can shine your way through shaded misery and uncover the dark secrets hidden within faces");
    frame.SetLine(4);
    Slot(self, VAR_myItemSprite) = Real(16);
    frame.SetLine(5);
    Slot(self, VAR_myItemScript) = Real(8);
    frame.SetLine(6);
    Slot(self, VAR_overWorldSprite) = Real(513);
}
FIRST_ROOM_DOOR(castleVirvatuli, 9, 38, 1207, 789)
FIRST_ROOM_DOOR(castleVirvatuli, 10, 38, 1207, 815)
#define FAINT(n)                                                                      \
    void zsl_RoomCC_castleVirvatuli_##n##_Create(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_RoomCC_castleVirvatuli_" #n "_Create");            \
        frame.SetLine(1);                                                             \
        Set(self, BV_image_alpha, 0.75);                                              \
    }
FAINT(11)
FAINT(12)
FAINT(13)
FAINT(14)
FAINT(15)
#undef FAINT

// image_index = 1; turn = 1;
void zsl_RoomCC_castleVirvatuli_16_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_castleVirvatuli_16_Create");
    frame.SetLine(1);
    // image_index is built into GameMaker and goes through Set with a plain number; turn is the
    // game's own variable and goes through Slot as a script value.
    Set(self, BV_image_index, 1);
    frame.SetLine(2);
    Slot(self, VAR_turn) = Real(1);
}

void zsl_Room_castleGardenHallway_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_castleGardenHallway_Create");
    frame.SetLine(1);
    StartLoopIfSilent(self, other, kGardenMusic);
}
FIRST_ROOM_DOOR(castleGardenHallway, 0, 37, 121, 193)
FIRST_ROOM_DOOR(castleGardenHallway, 1, 38, 1228, 150)

// Nine background layers, nearer ones larger: every element found first, then each scaled.
void zsl_Room_castleField_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_castleField_Create");
    // The first eight factors rise by 0.11 a layer, but the ninth is 0.95 and not 0.99, so a
    // formula such as 0.11 * (i + 1) cannot replace the table.
    constexpr double kFactors[9] = {0.11, 0.22, 0.33, 0.44, 0.55, 0.66, 0.77, 0.88, 0.95};
    Local backgrounds[9];
    for (int i = 0; i < 9; ++i) {
        frame.SetLine(1 + i);
        Local name = Text(("Backgrounds_" + std::to_string(i + 1)).c_str());
        // The index is shifted by one: i = 0 looks up "Backgrounds_1" and i = 8 "Backgrounds_9".
        // The ids stay in the array for the second loop, which counts as steps 10 to 18 after the
        // lookups' 1 to 9.
        Call(self, other, FN_layer_background_get_id, &backgrounds[i], {&name});
    }
    for (int i = 0; i < 9; ++i) {
        frame.SetLine(10 + i);
        Local scale = Real(kFactors[i]), ignored;
        // Both axes get the same factor, which keeps a layer's proportions.
        Call(self, other, FN_layer_background_xscale, &ignored, {&backgrounds[i], &scale});
        Call(self, other, FN_layer_background_yscale, &ignored, {&backgrounds[i], &scale});
    }
}
FIRST_ROOM_DOOR(castleField, 0, 35, 2496, 208)
FIRST_ROOM_DOOR(castleField, 1, 85, -62, 429)

void zsl_Room_castleFountainRoom_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_castleFountainRoom_Create");
    // The same helper as in castleStaircase, so the tune plays on when the player goes from one of
    // the two rooms to the other.
    StaircaseMusic(self, other, frame);
}
FIRST_ROOM_DOOR(castleFountainRoom, 0, 37, 260, 413)

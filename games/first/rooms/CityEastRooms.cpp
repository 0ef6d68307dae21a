// The rooms east of the city hub: the tower view, the robot restaurant and its cold store, the
// sewers, the aurora room, the robot district, the back alleys with the dash pick-up, the flooded
// district's five crossings and the jacket room. Their creation code sets music and pitches, doors,
// the light controllers' darkness and the rain.
#include "games/first/rooms/RoomCode.h"

using namespace firstgame;

void zsl_Room_cityTowerView_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_cityTowerView_Create");
    frame.SetLine(1);
    // Sound 26 is kCityMusic in CityEntranceRooms.cpp. cityMaze starts it only if silent, so after
    // this stop it begins anew there instead of running on.
    StopSound(self, other, 26);
}

void zsl_RoomCC_cityTowerView_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_cityTowerView_0_Create");
    frame.SetLine(1);
    // GameMaker runs an instance's creation code after its Create event, so a value set here
    // replaces one given there. Within this file the darkness runs from 0.8 in the alleys and
    // water rooms to 0.99 here.
    Slot(self, VAR_Blackness_Value) = Real(0.99);
    frame.SetLine(2);
    // GameMaker keeps blue in the high byte and red in the low one, so a blue of 5 is 5 * 65536 =
    // 327680, while a red of 5 would be plain 5.
    Slot(self, VAR_color) = Real(327680);  // make_colour_rgb(0, 0, 5)
}

void zsl_RoomCC_cityTowerView_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_cityTowerView_1_Create");
    frame.SetLine(1);
    // Seven doors in this file lead to room 70. Their landing spots are kept in the doors and not
    // in the room, so a change to that room's layout has to be checked against all of them.
    SetDoor(self, 70, 9, 252);
}

void zsl_Room_robotRestaurant_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_robotRestaurant_Create");
    frame.SetLine(1);
    // Started outright and not through StartLoopIfSilent, so a copy that is already playing does
    // not hold it back. robotDistrict and cityMaze are the rooms that stop 27 again.
    PlaySoundAt100(self, other, 27, true);
    frame.SetLine(2);
    StopSound(self, other, 34);
    frame.SetLine(3);
    StopSound(self, other, 26);
}

void zsl_RoomCC_robotRestaurant_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_robotRestaurant_0_Create");
    frame.SetLine(1);
    SetDoor(self, 70, 687, 783);
}

void zsl_Room_coldStorage_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_coldStorage_Create");
    frame.SetLine(1);
    // Must come before the new loop starts, as the other way round it would silence sound 29 as
    // well.
    StopAllSounds(self, other);
    frame.SetLine(2);
    PlaySoundAt100(self, other, 29, true);
    frame.SetLine(3);
    // Written on velmari and not on self, so the change is not tied to this room: the speed of
    // 0.25 holds until other code sets it again.
    SetSlotOn(obj::velmari, VAR_myWalkSpeed, Real(0.25));
    frame.SetLine(4);
    // The room picks the player's spot itself, much as inkFarmHouse does by setting velmari's x
    // and y, so 422, 389 replaces the position the player came in with.
    PutPlayer(422, 389);
}

void zsl_Room_mazeSewer_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_mazeSewer_Create");
    frame.SetLine(1);
    StopSound(self, other, 26);
    frame.SetLine(2);
    StopSound(self, other, 38);
    frame.SetLine(3);
    // 46 and 47 are two of the three sounds that darkBeach starts. The third, 43, is not stopped,
    // because the sewer uses it too and at the same pitch of 0.75.
    StopSound(self, other, 46);
    frame.SetLine(4);
    StopSound(self, other, 47);
    frame.SetLine(5);
    // The pitch is set on the sound id and so outlasts the room. sewerRoom changes it to 2.0 for
    // the same sound, which is why it has to be set again on each entry here.
    SetPitch(self, other, 43, 0.75);
    frame.SetLine(6);
    PlaySoundAt100(self, other, 43, true);
}

void zsl_RoomCC_mazeSewer_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_mazeSewer_0_Create");
    frame.SetLine(1);
    Slot(self, VAR_Blackness_Value) = Real(0.94);
}

void zsl_RoomCC_mazeSewer_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_mazeSewer_1_Create");
    frame.SetLine(1);
    SetDoor(self, 75, 512, 736);
}

void zsl_RoomCC_mazeSewer_2_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_mazeSewer_2_Create");
    frame.SetLine(1);
    SetDoor(self, 70, 1747, 1988);
}

void zsl_RoomCC_mazeSewer_3_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_mazeSewer_3_Create");
    frame.SetLine(1);
    SetDoor(self, 92, 16, 176);
}

void zsl_RoomCC_mazeSewer_4_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_mazeSewer_4_Create");
    frame.SetLine(1);
    SetDoor(self, 16, 1008, 388);
}

void zsl_Room_sewerRoom_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_sewerRoom_Create");
    frame.SetLine(1);
    // Nothing is started or stopped: the loop from mazeSewer plays on, now at twice its natural
    // pitch instead of three quarters of it. mazeSewer sets 0.75 again on the way back.
    SetPitch(self, other, 43, 2.0);
}

void zsl_RoomCC_sewerRoom_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_sewerRoom_0_Create");
    frame.SetLine(1);
    Slot(self, VAR_Blackness_Value) = Real(0.9);
}

void zsl_RoomCC_sewerRoom_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_sewerRoom_1_Create");
    frame.SetLine(1);
    SetDoor(self, 74, 447, 218);
}

void zsl_Room_auroraRoom_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_auroraRoom_Create");
    frame.SetLine(1);
    // Clears whatever the last room left playing, so no list of single stops is needed. It has to
    // stay ahead of the start of 34, which it would otherwise cut off.
    StopAllSounds(self, other);
    frame.SetLine(2);
    PlaySoundAt100(self, other, 34, true);
}

void zsl_RoomCC_auroraRoom_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_auroraRoom_0_Create");
    frame.SetLine(1);
    SetDoor(self, 70, 369, 1775);
}

void zsl_Room_robotDistrict_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_robotDistrict_Create");
    frame.SetLine(1);
    // Ends the loop that robotRestaurant starts. No other sound is touched, so the rest plays on
    // from the room before.
    StopSound(self, other, 27);
}

void zsl_RoomCC_robotDistrict_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_robotDistrict_0_Create");
    frame.SetLine(1);
    Slot(self, VAR_Blackness_Value) = Real(0.95);
}

void zsl_RoomCC_robotDistrict_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_robotDistrict_1_Create");
    frame.SetLine(1);
    SetDoor(self, 70, 1952, 48);
}

void zsl_RoomCC_robotDistrict_2_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_robotDistrict_2_Create");
    frame.SetLine(1);
    // Same target and landing spot as door 1, so both doors lead to 1952, 48. If that spot moves,
    // both functions have to change.
    SetDoor(self, 70, 1952, 48);
}

void zsl_Room_backAlleyBegin_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_backAlleyBegin_Create");
    frame.SetLine(1);
    // 58 and 43 are the two loops that backAlleyApart starts, and 26 is the one it stops. These
    // three steps undo that when the player comes back from there.
    StopSound(self, other, 58);
    frame.SetLine(2);
    StopSound(self, other, 43);
    frame.SetLine(3);
    StartLoopIfSilent(self, other, 26);
    frame.SetLine(4);
    // A global, so the value outlives the room and holds until another room writes it.
    // HeavyRainHere in CityEntranceRooms.cpp sets the same 2.
    Global(VAR_rainSeed) = Real(2);
}

void zsl_RoomCC_backAlleyBegin_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_backAlleyBegin_0_Create");
    frame.SetLine(1);
    SetDoor(self, 81, 265, 980);
}

void zsl_RoomCC_backAlleyBegin_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_backAlleyBegin_1_Create");
    frame.SetLine(1);
    SetDoor(self, 79, 1984, 480);
}

void zsl_RoomCC_backAlleyBegin_2_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_backAlleyBegin_2_Create");
    frame.SetLine(1);
    Slot(self, VAR_Blackness_Value) = Real(0.8);
}

void zsl_RoomCC_backAlleyBegin_3_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_backAlleyBegin_3_Create");
    frame.SetLine(1);
    SetDoor(self, 66, 486, 648);
}

void zsl_RoomCC_backAlleyBegin_4_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_backAlleyBegin_4_Create");
    frame.SetLine(1);
    SetDoor(self, 80, 13, 467);
}

void zsl_RoomCC_cityMazeCorridor_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_cityMazeCorridor_0_Create");
    frame.SetLine(1);
    // The creation code of cityMazeCorridor touches neither sound nor rainSeed, so both carry over
    // from the room the player came from.
    Slot(self, VAR_Blackness_Value) = Real(0.8);
}

void zsl_RoomCC_cityMazeCorridor_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_cityMazeCorridor_1_Create");
    frame.SetLine(1);
    SetDoor(self, 70, 1985, 1890);
}

void zsl_RoomCC_cityMazeCorridor_2_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_cityMazeCorridor_2_Create");
    frame.SetLine(1);
    SetDoor(self, 78, 16, 880);
}

void zsl_Room_eastDistrictCorridor_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_eastDistrictCorridor_Create");
    frame.SetLine(1);
    // Set again although backAlleyBegin already does so, which keeps the rain here independent of
    // the room the player arrives from.
    Global(VAR_rainSeed) = Real(2);
}

void zsl_RoomCC_eastDistrictCorridor_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastDistrictCorridor_0_Create");
    frame.SetLine(1);
    Slot(self, VAR_Blackness_Value) = Real(0.8);
}

void zsl_RoomCC_eastDistrictCorridor_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastDistrictCorridor_1_Create");
    frame.SetLine(1);
    SetDoor(self, 78, 992, 896);
}

void zsl_RoomCC_eastDistrictCorridor_2_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastDistrictCorridor_2_Create");
    frame.SetLine(1);
    SetDoor(self, 82, 16, 496);
}

void zsl_Room_backAlleyApart_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_backAlleyApart_Create");
    frame.SetLine(1);
    // No pitch is set before this start, so 43 plays at whichever pitch was set last, for example
    // 0.75 after mazeSewer or 2.0 after sewerRoom.
    PlaySoundAt100(self, other, 43, true);
    frame.SetLine(2);
    PlaySoundAt100(self, other, 58, true);
    frame.SetLine(3);
    // The counterpart of backAlleyBegin, which starts 26 again if it is silent. The city's loop
    // therefore begins anew after a visit here.
    StopSound(self, other, 26);
}

void zsl_RoomCC_backAlleyApart_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_backAlleyApart_0_Create");
    frame.SetLine(1);
    Slot(self, VAR_Blackness_Value) = Real(0.96);
}

void zsl_RoomCC_backAlleyApart_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_backAlleyApart_1_Create");
    frame.SetLine(1);
    // Runs after the instance's Create event, so this one placed instance gets sprite 368 whatever
    // its object starts with.
    SetBuiltin(self, BV_sprite_index, Real(368));
}

void zsl_RoomCC_backAlleyApart_2_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_backAlleyApart_2_Create");
    frame.SetLine(1);
    SetDoor(self, 78, 335, 472);
}

void zsl_RoomCC_backAlleyApart_3_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_backAlleyApart_3_Create");
    frame.SetLine(1);
    Slot(self, VAR_myItemName) = Text("Dash");
    frame.SetLine(2);
    Slot(self, VAR_myItemAmount) = Text("");
    frame.SetLine(3);
    Slot(self, VAR_myItemDescription) = Text("Cross long distances");
    frame.SetLine(4);
    Slot(self, VAR_myItemSprite) = Real(19);
    frame.SetLine(5);
    // This number has to differ from those of the other pick-ups, while the overworld sprite 513
    // below is shared with Lantern and Tear.
    Slot(self, VAR_myItemScript) = Real(9);
    frame.SetLine(6);
    Slot(self, VAR_overWorldSprite) = Real(513);
}

void zsl_RoomCC_eastWater_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWater_0_Create");
    frame.SetLine(1);
    Slot(self, VAR_Blackness_Value) = Real(0.8);
}

void zsl_RoomCC_eastWater_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWater_1_Create");
    frame.SetLine(1);
    // Four doors in this file lead to room 78. This one lands at 992, 880, just 16 above the spot
    // used by door 1 of eastDistrictCorridor, so the two are easily confused.
    SetDoor(self, 78, 992, 880);
}

void zsl_RoomCC_eastWater_2_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWater_2_Create");
    frame.SetLine(1);
    // The first of five crossings, doors 2 to 6, which share target 83 and x 16 and differ only in
    // y: 270, 360, 470, 575 and 670. The player thus keeps to one lane when changing rooms.
    SetDoor(self, 83, 16, 270);
}

void zsl_RoomCC_eastWater_3_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWater_3_Create");
    frame.SetLine(1);
    SetDoor(self, 83, 16, 360);
}

void zsl_RoomCC_eastWater_4_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWater_4_Create");
    frame.SetLine(1);
    SetDoor(self, 83, 16, 470);
}

void zsl_RoomCC_eastWater_5_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWater_5_Create");
    frame.SetLine(1);
    SetDoor(self, 83, 16, 575);
}

void zsl_RoomCC_eastWater_6_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWater_6_Create");
    frame.SetLine(1);
    SetDoor(self, 83, 16, 670);
}

void zsl_RoomCC_eastWaterEnd_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWaterEnd_0_Create");
    frame.SetLine(1);
    Slot(self, VAR_Blackness_Value) = Real(0.8);
}

void zsl_RoomCC_eastWaterEnd_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWaterEnd_1_Create");
    frame.SetLine(1);
    SetDoor(self, 84, 32, 176);
}

void zsl_RoomCC_eastWaterEnd_2_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWaterEnd_2_Create");
    frame.SetLine(1);
    // The way back for the same five lanes. Door 2 of eastWater lands at 16, 270 in room 83, and
    // this door 2 lands at 1985, 270 in room 82. The y values of both sets have to change
    // together, or a lane would shift on crossing.
    SetDoor(self, 82, 1985, 270);
}

void zsl_RoomCC_eastWaterEnd_3_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWaterEnd_3_Create");
    frame.SetLine(1);
    SetDoor(self, 82, 1985, 360);
}

void zsl_RoomCC_eastWaterEnd_4_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWaterEnd_4_Create");
    frame.SetLine(1);
    SetDoor(self, 82, 1985, 470);
}

void zsl_RoomCC_eastWaterEnd_5_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWaterEnd_5_Create");
    frame.SetLine(1);
    SetDoor(self, 82, 1985, 575);
}

void zsl_RoomCC_eastWaterEnd_6_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_eastWaterEnd_6_Create");
    frame.SetLine(1);
    SetDoor(self, 82, 1985, 670);
}

void zsl_Room_jacketRoom_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_jacketRoom_Create");
    frame.SetLine(1);
    StopSound(self, other, 58);
    frame.SetLine(2);
    StopSound(self, other, 43);
    frame.SetLine(3);
    // With the two stops above, this is the same switch of loops as in backAlleyBegin. If 26 is
    // already playing, it runs on without a restart.
    StartLoopIfSilent(self, other, 26);
}

void zsl_RoomCC_jacketRoom_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_jacketRoom_0_Create");
    frame.SetLine(1);
    Slot(self, VAR_Blackness_Value) = Real(0.8);
}

void zsl_RoomCC_jacketRoom_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_jacketRoom_1_Create");
    frame.SetLine(1);
    SetDoor(self, 90, 16, 600);
}

void zsl_RoomCC_jacketRoom_2_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_jacketRoom_2_Create");
    frame.SetLine(1);
    // The sixth landing spot in room 83, beside the five lanes of eastWater. It lies at x 1000 and
    // not at 16, so it does not follow when the lanes are moved.
    SetDoor(self, 83, 1000, 505);
}

// The way from the clock world into the city: the concrete hallways, the city entrance, the
// rain-moon rooms, the apartment house with its roof and fountain room, and the city hub. Their
// creation code sets doors, the light controllers' darkness, the music, the kind of rain, the
// apartment pieces' looks and the layers' scales, and takes the muffled indoor rain back out.
#include "Files/Compiled/CompiledKit.h"
#include "Files/Object/Function_Instance.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

constexpr double kCityMusic = 26, kHeavyRainLoop = 49;
constexpr double kPlatformBehind = 282, kStairBehind = 281;

void HeavyRainHere(DebugFrameGuard& frame, int32_t line) {
    frame.SetLine(line);
    Global(VAR_rainSeed) = Real(2);
}

// with (object_SecondFade) instance_destroy(): the room opens without the arrival fade.
void NoArrivalFade(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    WithIterator_Run(self, other, obj::object_SecondFade, [&] { ZSL_instance_destroy(self, other, 0, nullptr); });
}

}  // namespace

FIRST_ROOM_DOOR(betonHallway1, 0, 14, 1265, 4445)
FIRST_ROOM_DOOR(betonHallway1, 1, 48, 167, 9)
FIRST_ROOM_DOOR(betonHallway2, 0, 47, 167, 787)
FIRST_ROOM_DOOR(betonHallway2, 1, 49, 167, 9)
FIRST_ROOM_DOOR(betonHallway3, 0, 48, 167, 787)
FIRST_ROOM_DOOR(betonHallway3, 1, 50, 200, 23)

void zsl_Room_cityEntrance_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_cityEntrance_Create");
    frame.SetLine(1);
    StopAllSounds(self, other);
}
FIRST_ROOM_DARKNESS(cityEntrance, 0, 0.95)
FIRST_ROOM_DOOR(cityEntrance, 1, 51, 473, 120)
FIRST_ROOM_DOOR(cityEntrance, 2, 49, 167, 787)

void zsl_Room_rainMoonEntrance_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rainMoonEntrance_Create");
    frame.SetLine(1);
    StartLoopIfSilent(self, other, kCityMusic);
    HeavyRainHere(frame, 2);
}
FIRST_ROOM_DOOR(rainMoonEntrance, 0, 50, 197, 776)
FIRST_ROOM_DARKNESS(rainMoonEntrance, 1, 0.75)
FIRST_ROOM_DOOR(rainMoonEntrance, 2, 52, 498, 153)

void zsl_Room_rainMoonEntranceHallwayLink_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rainMoonEntranceHallwayLink_Create");
    HeavyRainHere(frame, 1);
}
FIRST_ROOM_DARKNESS(rainMoonEntranceHallwayLink, 0, 0.75)
FIRST_ROOM_DOOR(rainMoonEntranceHallwayLink, 1, 53, 2982, 351)
FIRST_ROOM_DOOR(rainMoonEntranceHallwayLink, 2, 51, 183, 157)

// The five light layers at half size ("ligthsMiddle" is the code's own spelling: the room's layer
// is "lightsMiddle", which the city parallax moves, so that layer keeps its size); then a muffled
// rain loop carried out of the apartment house stops and gets its pitch back.
void zsl_Room_rainMoonEntranceHallway_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rainMoonEntranceHallway_Create");
    int32_t line = 1;
    for (const char* layer : {"lights", "ligthsMiddle", "lightsDeeper", "fogLight", "fogLightLower"}) {
        frame.SetLine(line++);
        ScaleLayer(self, other, layer, 0.5);
    }
    frame.SetLine(line++);
    if (Less(Real(CallReal(self, other, FN_audio_sound_get_pitch, {kHeavyRainLoop})), Real(1))) {
        frame.SetLine(line++);
        StopSound(self, other, kHeavyRainLoop);
        frame.SetLine(line);
        SetPitch(self, other, kHeavyRainLoop, 1);
    }
}
FIRST_ROOM_DOOR(rainMoonEntranceHallway, 0, 52, 178, 156)
FIRST_ROOM_DOOR(rainMoonEntranceHallway, 1, 55, 133, 752)
FIRST_ROOM_DOOR(rainMoonEntranceHallway, 2, 54, 1017, 374)

FIRST_ROOM_DOOR(rainMoonEntranceEnd, 0, 53, 9, 352)
FIRST_ROOM_DARKNESS(rainMoonEntranceEnd, 1, 0.9)

FIRST_ROOM_DOOR(apartment01, 0, 57, 110, 640)
FIRST_ROOM_DOOR(apartment01, 1, 53, 111, 311)

void zsl_Room_apartment01return_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_apartment01return_Create");
    NoArrivalFade(self, other, frame);
}
FIRST_ROOM_DOOR(apartment01return, 0, 57, 110, 640)
FIRST_ROOM_DOOR(apartment01return, 1, 53, 111, 311)

void zsl_Room_apartment01upper_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_apartment01upper_Create");
    NoArrivalFade(self, other, frame);
}
FIRST_ROOM_SPRITE(apartment01upper, 0, kPlatformBehind)
FIRST_ROOM_SPRITE(apartment01upper, 1, kPlatformBehind)
FIRST_ROOM_SPRITE(apartment01upper, 2, kStairBehind)
FIRST_ROOM_SPRITE(apartment01upper, 3, kStairBehind)
FIRST_ROOM_SPRITE(apartment01upper, 4, kStairBehind)
FIRST_ROOM_DOOR(apartment01upper, 5, 56, 110, 630)
FIRST_ROOM_DOOR(apartment01upper, 6, 58, 79, 654)

FIRST_ROOM_SPRITE(apartment01upperRoomReturn, 0, kPlatformBehind)
FIRST_ROOM_SPRITE(apartment01upperRoomReturn, 1, kPlatformBehind)
FIRST_ROOM_SPRITE(apartment01upperRoomReturn, 2, kStairBehind)
FIRST_ROOM_SPRITE(apartment01upperRoomReturn, 3, kStairBehind)
FIRST_ROOM_SPRITE(apartment01upperRoomReturn, 4, kStairBehind)
FIRST_ROOM_DOOR(apartment01upperRoomReturn, 5, 56, 110, 630)
FIRST_ROOM_DOOR(apartment01upperRoomReturn, 6, 58, 79, 654)

void zsl_Room_apartmentRoom01_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_apartmentRoom01_Create");
    frame.SetLine(1);
    ScaleLayer(self, other, "Backgrounds_1", 0.75);
    HeavyRainHere(frame, 2);
}
FIRST_ROOM_DOOR(apartmentRoom01, 0, 69, 977, 575)
FIRST_ROOM_DOOR(apartmentRoom01, 1, 61, 486, 648)
FIRST_ROOM_DOOR(apartmentRoom01, 2, 59, 147, 750)
FIRST_ROOM_DOOR(apartmentRoom01, 3, 9, 495, 420)

void zsl_Room_apartmentRoof_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_apartmentRoof_Create");
    HeavyRainHere(frame, 1);
}
FIRST_ROOM_DOOR(apartmentRoof, 0, 62, 486, 648)
FIRST_ROOM_DOOR(apartmentRoof, 1, 65, 486, 648)
FIRST_ROOM_DARKNESS(apartmentRoof, 2, 0.9)
FIRST_ROOM_DOOR(apartmentRoof, 3, 44, 499, 593)

FIRST_ROOM_DOOR(aFountainRoom, 0, 58, 505, 482)

void zsl_Room_cityMaze_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_cityMaze_Create");
    int32_t line = 1;
    for (double sound : {27, 34, 43, 41, 42}) {
        frame.SetLine(line++);
        StopSound(self, other, sound);
    }
    frame.SetLine(line);
    StartLoopIfSilent(self, other, kCityMusic);
}
FIRST_ROOM_DOOR(cityMaze, 0, 72, 591, 529)
FIRST_ROOM_DOOR(cityMaze, 1, 74, 437, 466)
FIRST_ROOM_DOOR(cityMaze, 2, 76, 498, 752)
FIRST_ROOM_DARKNESS(cityMaze, 3, 0.95)
FIRST_ROOM_DOOR(cityMaze, 4, 79, 14, 480)
FIRST_ROOM_DOOR(cityMaze, 5, 77, 40, 1463)
FIRST_ROOM_DOOR(cityMaze, 6, 77, 40, 1463)
FIRST_ROOM_DOOR(cityMaze, 7, 71, 1011, 576)
FIRST_ROOM_DOOR(cityMaze, 8, 98, 1550, 375)
FIRST_ROOM_DOOR(cityMaze, 9, 12, 912, 784)

// The rooms of the story road: the three elevators' floor and ride rooms, the home train station,
// the sea creature's room and the three ending rooms.
#include "Files/Object/Function_Instance.h"
#include "games/first/characters/CharacterCode.h"
#include "games/first/rooms/RoomCode.h"

using namespace firstgame;

namespace {

// Sets up each story room as it is created: which sounds stop or start, what its placed instances
// hold, and where the player stands. The room functions act on the whole game's sound and on named
// objects, while the numbered ones write to the single instance passed as self. Elevator rooms
// depend on each other through sound numbers, since a ride starts loops that only an arrival floor
// ends. Each function opens a debug frame and sets its line before each step, so helpers that take
// the frame number their lines from 1 and expect to be the caller's whole body.
constexpr double kBlue = 16711680;

// Given an object number, instance_destroy removes every instance of that object, so none being
// present is no error. The value needs a named local because arguments are passed by address.
void DestroyAll(CInstance* self, CInstance* other, double object) {
    ScriptValue target = Real(object);
    ZSL_instance_destroy(self, other, 1, &target);
}

// A ride room opens without the arrival fade and plays its two loops, without asking.
void RideRoom(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    DestroyAll(self, other, obj::object_SecondFade);
    frame.SetLine(2);
    rooms::PlayLooping(self, other, 54);
    frame.SetLine(3);
    rooms::PlayLooping(self, other, 55);
}

// The apartment and back elevators' floors: the ride's loops stop and the arrival chimes once.
void ElevatorFloor(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(1);
    // 55 and 54 are the two loops RideRoom starts. Change the numbers in both places, or a ride's
    // loop plays on after arrival.
    StopSound(self, other, 55);
    frame.SetLine(2);
    StopSound(self, other, 54);
    frame.SetLine(3);
    PlaySoundAt100(self, other, 56, false);
}

// Blackness_Value = value; color = blue;
void BlueLight(CInstance* self, DebugFrameGuard& frame, double value) {
    frame.SetLine(1);
    Slot(self, VAR_Blackness_Value) = Real(value);
    frame.SetLine(2);
    // 16711680 is 255 * 65536: colours here keep blue in the high byte and red in the low one, so
    // the usual RGB reading would give red.
    Slot(self, VAR_color) = Real(kBlue);
}

}  // namespace

// The room name is both pasted and quoted: RIDE_ROOM(elevator1up) defines
// zsl_Room_elevator1up_Create and gives its debug frame that same text, so the two cannot drift
// apart.
#define RIDE_ROOM(room)                                                \
    void zsl_Room_##room##_Create(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Room_" #room "_Create");            \
        RideRoom(self, other, frame);                                  \
    }
#define ELEVATOR_FLOOR(room)                                           \
    void zsl_Room_##room##_Create(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Room_" #room "_Create");            \
        ElevatorFloor(self, other, frame);                             \
    }
// The castle elevator's floors silence everything, the ride and the music before it.
#define CASTLE_FLOOR(room)                                             \
    void zsl_Room_##room##_Create(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Room_" #room "_Create");            \
        frame.SetLine(1);                                              \
        StopAllSounds(self, other);                                    \
    }

// These floors play no arrival sound, unlike the other two elevators' floors.
CASTLE_FLOOR(elevator1)
FIRST_ROOM_DOOR(elevator1, 0, 37, 257, 236)
FIRST_ROOM_LIGHT(elevator1, 1, 0.5)
RIDE_ROOM(elevator1up)
FIRST_ROOM_LIGHT(elevator1up, 0, 0.5)
CASTLE_FLOOR(elevator1_f2)
FIRST_ROOM_DOOR(elevator1_f2, 0, 60, 164, 648)
FIRST_ROOM_LIGHT(elevator1_f2, 1, 0.5)
RIDE_ROOM(elevator1down)
FIRST_ROOM_LIGHT(elevator1down, 0, 0.5)

ELEVATOR_FLOOR(apartElevator1F)
FIRST_ROOM_DOOR(apartElevator1F, 0, 58, 967, 638)
FIRST_ROOM_SLOT(apartElevator1F, 1, VAR_targetroom, 63)
ELEVATOR_FLOOR(apartElevator2F)
FIRST_ROOM_DOOR(apartElevator2F, 0, 60, 1561, 808)
FIRST_ROOM_SLOT(apartElevator2F, 1, VAR_targetroom, 64)
RIDE_ROOM(apartElevatorUp)
RIDE_ROOM(apartElevatorDown)
ELEVATOR_FLOOR(backElevator2F)
FIRST_ROOM_DOOR(backElevator2F, 0, 60, 650, 810)
FIRST_ROOM_SLOT(backElevator2F, 1, VAR_targetroom, 68)
ELEVATOR_FLOOR(backElevator1F)
FIRST_ROOM_DOOR(backElevator1F, 0, 78, 489, 664)
FIRST_ROOM_SLOT(backElevator1F, 1, VAR_targetroom, 67)
RIDE_ROOM(backElevatorUp)
RIDE_ROOM(backElevatorDown)

// The station is silent: the worlds' music stops here; other sounds go on.
void zsl_Room_homeTrainStation_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_homeTrainStation_Create");
    int32_t line = 1;
    for (double sound : {14, 20, 49, 26, 10}) {
        frame.SetLine(line++);
        StopSound(self, other, sound);
    }
}
FIRST_ROOM_DOOR(homeTrainStation, 0, 99, 1010, 475)
FIRST_ROOM_DOOR(homeTrainStation, 1, 23, 50, 80)
FIRST_ROOM_DOOR(homeTrainStation, 2, 38, 315, 672)
FIRST_ROOM_DOOR(homeTrainStation, 3, 70, 1210, 805)
FIRST_ROOM_DOOR(homeTrainStation, 4, 10, 1888, 2048)

void zsl_Room_mirvoRoom_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_mirvoRoom_Create");
    frame.SetLine(1);
    // This must come first, as it would also cut off the two sounds started below.
    StopAllSounds(self, other);
    frame.SetLine(2);
    rooms::PlayLooping(self, other, 49);
    frame.SetLine(3);
    PlaySoundAt100(self, other, 40, false);
}
// The number after the room continues into the handwritten functions: 0 here, then 1 and 2 below.
// Each may be used once per room, or two functions get the same name.
FIRST_ROOM_DOOR(mirvoRoom, 0, 98, 16, 550)
void zsl_RoomCC_mirvoRoom_1_Create(CInstance* self, CInstance*) {
    DebugFrameGuard frame("zsl_RoomCC_mirvoRoom_1_Create");
    BlueLight(self, frame, 0.5);
}
void zsl_RoomCC_mirvoRoom_2_Create(CInstance* self, CInstance*) {
    DebugFrameGuard frame("zsl_RoomCC_mirvoRoom_2_Create");
    frame.SetLine(1);
    SetBuiltin(self, BV_image_alpha, Real(0.75));
}

// The night sky of the train ride: its layers sized far to near, the star sky's shade, the music.
void zsl_Room_endingParallax_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_endingParallax_Create");
    const struct {
        const char* layer;
        double factor;
    } layers[] = {{"sky0", 0.5},     {"sky1", 0.45},           {"sky2", 0.4},           {"sky3", 0.35},
                  {"sky4", 0.3},     {"detailOverlay2", 0.85}, {"detailOverlay1", 0.8}, {"detailOverlay0", 0.75},
                  {"detail0", 0.69}, {"detail1", 0.65},        {"detail2", 0.61},       {"detail3", 0.55},
                  {"detail4", 0.21}, {"detail5", 0.15},        {"detail6", 0.09},       {"detail7", 0.06},
                  {"detail8", 0.03}};
    int32_t line = 1;
    for (const auto& l : layers) {
        frame.SetLine(line++);
        ScaleLayer(self, other, l.layer, l.factor);
    }
    frame.SetLine(line++);
    // Alpha is set on the background element, not on the layer, so the first call looks up the
    // element's id by layer name and the second uses it.
    Local name = Text("starSkyDarken"), background, alpha = Real(0.8), ignored;
    Call(self, other, FN_layer_background_get_id, &background, {&name});
    Call(self, other, FN_layer_background_alpha, &ignored, {&background, &alpha});
    frame.SetLine(line);
    rooms::PlayLooping(self, other, 12);
}

void zsl_Room_endingRoom_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_endingRoom_Create");
    frame.SetLine(1);
    StopAllSounds(self, other);
    frame.SetLine(2);
    // Visibility is written to the player's object, because self is not the player here.
    SetBuiltinOn(obj::velmari, BV_visible, Real(1));
    frame.SetLine(3);
    PutPlayer(810, 678);
}
FIRST_ROOM_SLOT(endingRoom, 0, VAR_height, 2)
FIRST_ROOM_SLOT(endingRoom, 1, VAR_height, 3)
FIRST_ROOM_SLOT(endingRoom, 2, VAR_height, 4)
void zsl_RoomCC_endingRoom_3_Create(CInstance* self, CInstance*) {
    DebugFrameGuard frame("zsl_RoomCC_endingRoom_3_Create");
    BlueLight(self, frame, 0.5);
}
// 1056, 384 is also where the ending menu room puts the player; keep the two pairs equal.
FIRST_ROOM_DOOR(endingRoom, 4, 102, 1056, 384)

void zsl_Room_room_endingMenu_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_room_endingMenu_Create");
    frame.SetLine(1);
    // Unlike PlayLooping, this leaves a loop that already plays alone, so coming back to the menu
    // does not stack a second one. Nothing is stopped here, so other sounds carry on.
    StartLoopIfSilent(self, other, 9);
    frame.SetLine(2);
    StartLoopIfSilent(self, other, 44);
    frame.SetLine(3);
    SetBuiltinOn(obj::object_escMenu, BV_visible, Real(0));
    frame.SetLine(4);
    PutPlayer(1056, 384);
    frame.SetLine(5);
    // The speed is stored on the player, not on the room, so leaving the room does not by itself
    // undo it.
    SetSlotOn(obj::velmari, VAR_myWalkSpeed, Real(1));
}
void zsl_RoomCC_room_endingMenu_0_Create(CInstance* self, CInstance*) {
    DebugFrameGuard frame("zsl_RoomCC_room_endingMenu_0_Create");
    // Twice the value the other two blue lights get, 1 against 0.5.
    BlueLight(self, frame, 1);
}

// The controllers of the scripted scenes: the tower's darkness that jumps and creeps back, the
// train ride through the mountains toward the ending, and the forest's decontamination, which
// opens the way on by swapping the doors.
#include "Files/Object/Function_Instance.h"
#include "games/first/characters/CharacterCode.h"
#include "games/first/player/Inventory.h"

using namespace firstgame;

namespace {

// Drives three separate scenes from alarms, timelines and Step events, each keeping its state in
// slots on its own controller instance. The tower controller holds a darkness value, copies it to
// the light controller each step, and has it knocked down by an alarm and two timeline moments.
// The train controller starts a timeline of fades together with an alarm that changes the room.
// The decontamination controller is a chain: alarm 0 powers the machine, Step fades the picture
// away, then alarms 1 and 2 clear the steam and swap the doors.
constexpr double kTowerSound = 39, kTowerRest = 0.99;
constexpr double kTrainRide = 3750, kEndingRoom = 101;
constexpr double kSteamSound = 48, kMachineWait = 750;
constexpr int32_t kBackgroundFade = 36;

bool Is(CInstance* self, GameVariable slot, double value) { return Equal(Slot(self, slot), Real(value)); }

// Given an object index, instance_destroy removes every instance of that object; the calling
// controller stays.
void DestroyAll(CInstance* self, CInstance* other, double object) {
    ScriptValue target = Real(object);
    ZSL_instance_destroy(self, other, 1, &target);
}

void SetTimeline(CInstance* self, double index, bool running) {
    Set(self, BV_timeline_index, index);
    Set(self, BV_timeline_running, running ? 1 : 0);
}

// layer_background_get_id(name)
ScriptValue BackgroundOf(CInstance* self, CInstance* other, const char* layer) {
    Local name = Text(layer), element;
    Call(self, other, FN_layer_background_get_id, &element, {&name});
    return element;
}

void BackgroundAlpha(CInstance* self, CInstance* other, const ScriptValue& element, double alpha) {
    Local e = element, a = Real(alpha), ignored;
    Call(self, other, FN_layer_background_alpha, &ignored, {&e, &a});
}

// audio_sound_gain(sound, 0, milliseconds)
void FadeSound(CInstance* self, CInstance* other, double sound, double milliseconds) {
    // Gain 0 silences a sound without stopping it, so a looping one runs on unheard until
    // something stops it.
    CallReal(self, other, FN_audio_sound_gain, {sound, 0, milliseconds});
}

// The bacteria picture's background, looked up through its layer's id.
ScriptValue BacteriaBackground(CInstance* self, CInstance* other) {
    Local name = Text("bacteriaHostile"), layer, element;
    Call(self, other, FN_layer_get_id, &layer, {&name});
    Call(self, other, FN_layer_background_get_id, &element, {&layer});
    return element;
}

// One moment of the train ride: the named layers fade out, the star sky's shade thins.
void TrainMoment(CInstance* self, CInstance* other, DebugFrameGuard& frame, std::initializer_list<const char*> layers,
                 double starShade) {
    int32_t line = 1;
    for (const char* layer : layers) {
        frame.SetLine(line++);
        CallScript(self, other, kBackgroundFade, {Local(BackgroundOf(self, other, layer))});
    }
    frame.SetLine(line);
    BackgroundAlpha(self, other, Local(BackgroundOf(self, other, "starSkyDarken")), starShade);
}

}  // namespace

void zsl_Object_towerCutscene_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_towerCutscene_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_cutSceneStart) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_Blackness_Value) = Real(kTowerRest);
    frame.SetLine(3);
    // The timeline is assigned but held still; alarm 0 sets it running once the scene has been
    // triggered.
    SetTimeline(self, 0, false);
}

void zsl_Object_towerCutscene_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_towerCutscene_Step_0");
    frame.SetLine(1);
    // cutSceneStart lets the trigger through once. Without it the alarm would be set back to 25 on
    // every step while myCollision stays 1, and would not run out.
    if (ZSL_instance_exists(self, other, obj::cameraCollision) &&
        Equal(GetSlotOf(obj::cameraCollision, VAR_myCollision), Real(1)) && Is(self, VAR_cutSceneStart, 0)) {
        frame.SetLine(2);
        Slot(self, VAR_cutSceneStart) = Real(1);
        AlarmSet(self, other, 0, 25);
    }
    frame.SetLine(3);
    // The darkness creeps back by 0.01 a step: from the alarm's 0.3 it needs about 69 steps to
    // reach 0.99, unless a timeline moment lowers it first.
    if (Less(Slot(self, VAR_Blackness_Value), Real(kTowerRest)))
        Slot(self, VAR_Blackness_Value) = Real(SlotReal(self, VAR_Blackness_Value) + 0.01);
    frame.SetLine(4);
    // The copy follows the creep, so the light controller gets this step's value. The check
    // matters because the last timeline moment destroys that controller while this Step goes on
    // running.
    if (ZSL_instance_exists(self, other, obj::obj_light_ctrl))
        SetSlotOn(obj::obj_light_ctrl, VAR_Blackness_Value, Slot(self, VAR_Blackness_Value));
}

void zsl_Object_towerCutscene_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_towerCutscene_Alarm_0");
    frame.SetLine(1);
    PlaySound(self, other, kTowerSound, false);
    frame.SetLine(2);
    // The first of three drops, 25 steps after the trigger; the timeline started below brings the
    // other two, to 0.1 and to 0.
    Slot(self, VAR_Blackness_Value) = Real(0.3);
    frame.SetLine(3);
    Set(self, BV_timeline_running, 1);
}

void Timeline_towerTimeline_0(CInstance*, CInstance*) { DebugFrameGuard frame("Timeline_towerTimeline_0"); }

void Timeline_towerTimeline_1(CInstance* self, CInstance*) {
    DebugFrameGuard frame("Timeline_towerTimeline_1");
    frame.SetLine(1);
    Slot(self, VAR_Blackness_Value) = Real(0.1);
}

// The darkness is gone for good: the light controller goes with it.
void Timeline_towerTimeline_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("Timeline_towerTimeline_2");
    frame.SetLine(1);
    // Step raises this value again afterwards, but with the light controller destroyed below there
    // is nothing left to receive it.
    Slot(self, VAR_Blackness_Value) = Real(0);
    frame.SetLine(2);
    DestroyAll(self, other, obj::obj_light_ctrl);
}

void zsl_Object_mountainParallax_train_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mountainParallax_train_Create_0");
    frame.SetLine(1);
    // This timeline runs from creation, side by side with the alarm below. The fades and the room
    // change do not wait for each other, so a change to one length means checking the other.
    SetTimeline(self, 1, true);
    frame.SetLine(2);
    AlarmSet(self, other, 0, kTrainRide);
}

void zsl_Object_mountainParallax_train_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mountainParallax_train_Alarm_0");
    frame.SetLine(1);
    CallReal(self, other, FN_room_goto, {kEndingRoom});
}

// The shade comes before the layer names because the variable part of a macro must be last; the
// braces make the names into the initializer list that TrainMoment walks through.
#define TRAIN_MOMENT(number, starShade, ...)                                                   \
    void Timeline_mountainParallax_trainTimeline_##number(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("Timeline_mountainParallax_trainTimeline_" #number);             \
        TrainMoment(self, other, frame, {__VA_ARGS__}, starShade);                             \
    }
// Over the seven moments the shade's alpha goes 0.9, 0.87, 0.8, 0.25, 0.2, 0.1, 0. Each value is
// set at once rather than eased, so the step from 0.8 to 0.25 is the largest jump.
TRAIN_MOMENT(0, 0.9, "detailOverlay2", "detailOverlay1")
TRAIN_MOMENT(1, 0.87, "detailOverlay0")
TRAIN_MOMENT(2, 0.8, "detail0")
TRAIN_MOMENT(3, 0.25, "detail1", "detail2")
TRAIN_MOMENT(4, 0.2, "detail3", "detail4")
TRAIN_MOMENT(5, 0.1, "detail5", "detail6")
TRAIN_MOMENT(6, 0, "detail7", "detail8")

void zsl_Object_decontaminationController_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_decontaminationController_Create_0");
    frame.SetLine(1);
    AlarmSet(self, other, 0, kMachineWait);
    frame.SetLine(2);
    Slot(self, VAR_alpha) = Real(1);
    frame.SetLine(3);
    Slot(self, VAR_powered) = Real(0);
    frame.SetLine(4);
    Slot(self, VAR_alarmSet) = Real(0);
    frame.SetLine(5);
    // Alarm 2 reads the door it creates from this slot, so the choice is made here.
    Slot(self, VAR_object) = Real(obj::obj_forestContaminationDoorOpen);
    frame.SetLine(6);
    BackgroundAlpha(self, other, Local(BacteriaBackground(self, other)), 1);
}

// The machine starts: steam, and the room's three sounds fade out over 30, 20 and 10 seconds.
void zsl_Object_decontaminationController_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_decontaminationController_Alarm_0");
    frame.SetLine(1);
    // Opens the fading branch in Step; until now alpha has stayed at 1.
    Slot(self, VAR_powered) = Real(1);
    // All five callers stand on the same spot, and alarm 1 removes them with a single call.
    for (int i = 0; i < 5; ++i) {
        frame.SetLine(2);
        Local x = Real(415), y = Real(56), layer = Text("particleLayer"), object = Real(obj::steamCaller), created;
        Call(self, other, FN_instance_create_layer, &created, {&x, &y, &layer, &object});
    }
    frame.SetLine(3);
    PlaySound(self, other, kSteamSound, true);
    frame.SetLine(4);
    FadeSound(self, other, 43, 30000);
    FadeSound(self, other, 45, 20000);
    FadeSound(self, other, 72, 10000);
}

void zsl_Object_decontaminationController_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_decontaminationController_Step_0");
    frame.SetLine(1);
    Local element = BacteriaBackground(self, other);
    frame.SetLine(2);
    if (Is(self, VAR_powered, 1)) {
        frame.SetLine(3);
        // Going from 1 to 0 by 0.001 takes about 1000 steps from the moment the machine is
        // powered.
        if (Less(Real(0), Slot(self, VAR_alpha))) Slot(self, VAR_alpha) = Real(SlotReal(self, VAR_alpha) - 0.001);
        frame.SetLine(4);
        BackgroundAlpha(self, other, element, SlotReal(self, VAR_alpha));
        frame.SetLine(5);
        if (ZSL_instance_exists(self, other, obj::obj_light_ctrl)) {
            const double darkness = Num(GetSlotOf(obj::obj_light_ctrl, VAR_Blackness_Value));
            // The darkness sinks at the same pace as the picture but stops at about 0.05; starting
            // from 0.5 it would get there in some 450 steps, long before the picture is gone.
            if (Less(Real(0.05), Real(darkness)))
                SetSlotOn(obj::obj_light_ctrl, VAR_Blackness_Value, Real(darkness - 0.001));
        }
    }
    frame.SetLine(6);
    // Alpha stays at or below 0 from here on, so this would hold in every later step. Without the
    // alarmSet latch, alarm 1 would be put back to 120 each time and never run out.
    if (!Less(Real(0), Slot(self, VAR_alpha)) && !Truth(Slot(self, VAR_alarmSet))) {
        frame.SetLine(7);
        AlarmSet(self, other, 1, 120);
        frame.SetLine(8);
        FadeSound(self, other, kSteamSound, 5000);
        frame.SetLine(9);
        Slot(self, VAR_alarmSet) = Real(1);
    }
}

void zsl_Object_decontaminationController_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_decontaminationController_Alarm_1");
    frame.SetLine(1);
    DestroyAll(self, other, obj::steamCaller);
    frame.SetLine(2);
    // The doors change 180 steps after the steam callers go, which is 300 steps after the picture
    // has faded.
    AlarmSet(self, other, 2, 180);
}

// The way on opens: the closed contamination door gives way to the open one, the entrance door
// leaves the room, and the two ordinary doors move to their new heights.
void zsl_Object_decontaminationController_Alarm_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_decontaminationController_Alarm_2");
    frame.SetLine(1);
    DestroyAll(self, other, obj::obj_forestContaminationDoor);
    frame.SetLine(2);
    Local x = Real(671), y = Real(-244), layer = Text("doorElements"), object = Slot(self, VAR_object), created;
    Call(self, other, FN_instance_create_layer, &created, {&x, &y, &layer, &object});
    frame.SetLine(3);
    SetBuiltinOn(obj::obj_forestEntranceDoor, BV_y, Real(-256));
    frame.SetLine(4);
    // Both doors are looked up before either is moved, since instance_nearest goes by current
    // positions and a moved door could change the second answer.
    const double near = CallReal(self, other, FN_instance_nearest, {Get(self, BV_x), 666, double(obj::object_door)});
    const double far = CallReal(self, other, FN_instance_nearest, {1000, 666, double(obj::object_door)});
    frame.SetLine(5);
    SetBuiltinOn(static_cast<int32_t>(near), BV_y, Real(175));
    frame.SetLine(6);
    SetBuiltinOn(static_cast<int32_t>(far), BV_y, Real(145));
}

// Runs at the end of the room and also ends the steam loop, which the fade had only made silent.
void zsl_Object_decontaminationController_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_decontaminationController_Other_5");
    frame.SetLine(1);
    StopAllSounds(self, other);
}

// Falling asleep in the home room's bed, the count-down to the dream, getting up again, and the
// zone that walks the player out of bed when it wakes from the dream.
#include "Files/Compiled/CompiledKit.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"
#include "games/first/characters/CharacterCode.h"
#include "games/first/player/Inventory.h"

using namespace firstgame;

namespace {

// Runs the bed as a small state machine on two flags, asleepCount and leaveCount, each with a step
// counter. The collision events only raise leaveCount; the bed's Step event then counts the move,
// starts the path and sound partway through it, and flips asleepCount at the end. While
// asleepCount is 1 a second counter runs towards the dream, and the draw event shows it as a
// count-down. The wake trigger stands apart: it starts the way out of bed from its own alarm and
// leaves the bed's flags alone.
constexpr double kIntoBedPath = 0, kOutOfBedPath = 1, kIntoBedSound = 2, kOutOfBedSound = 3;
constexpr double kGettingInSprite = 37, kGettingOutSprite = 38;
// kPathStep must stay below kMoveSteps, because getting in clears leaveCounter on reaching 40,
// before the path checks run. The last range in the count-down drawing also ends at 180, so change
// it together with kAsleepSteps.
constexpr double kAsleepSteps = 180, kMoveSteps = 40, kPathStep = 30;

bool Is(CInstance* self, GameVariable slot, double value) { return Equal(Slot(self, slot), Real(value)); }
// Reads through object_bed instead of self, for use in blocks that run on velmari, where self is
// not the bed.
bool BedIs(GameVariable slot, double value) { return Equal(GetSlotOf(obj::object_bed, slot), Real(value)); }

// global.still = 0; object_bed.leaveCount = 1; object_bed.sprite_index = 38;
void StartGettingOut() {
    Global(VAR_still) = Real(0);
    // Only requests the move: asleepCount stays 1 until Step has counted 40 steps.
    SetSlotOn(obj::object_bed, VAR_leaveCount, Real(1));
    SetBuiltinOn(obj::object_bed, BV_sprite_index, Real(kGettingOutSprite));
}

}  // namespace

void zsl_Object_object_bed_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_bed_Create_0");
    // The three target values are where Step sends the player when the dream begins.
    const struct {
        GameVariable slot;
        double value;
    } initial[] = {{VAR_asleepCount, 0}, {VAR_asleepCounter, 0}, {VAR_leaveCount, 0}, {VAR_leaveCounter, 0},
                   {VAR_targetroom, 6},  {VAR_targetX, 481},     {VAR_targetY, 353}};
    int32_t line = 1;
    for (const auto& v : initial) {
        frame.SetLine(line++);
        Slot(self, v.slot) = Real(v.value);
    }
}

void zsl_Object_object_bed_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_bed_Step_0");
    frame.SetLine(1);
    // This count also runs on during getting up. A move begun at 100 ends at 140, before the dream
    // is due.
    if (Is(self, VAR_asleepCount, 1) && Less(Slot(self, VAR_asleepCounter), Real(kAsleepSteps)))
        Slot(self, VAR_asleepCounter) = Real(SlotReal(self, VAR_asleepCounter) + 1);
    frame.SetLine(2);
    if (Is(self, VAR_asleepCount, 1) && !Less(Slot(self, VAR_asleepCounter), Real(kAsleepSteps))) {
        // The dream begins.
        Global(VAR_IRL) = Real(0);
        frame.SetLine(3);
        Local target = Slot(self, VAR_targetroom), ignored;
        // In GameMaker the room changes only after the event ends, so the lines below still run.
        Call(self, other, FN_room_goto, &ignored, {&target});
        frame.SetLine(4);
        SetBuiltinOn(obj::velmari, BV_x, Slot(self, VAR_targetX));
        SetBuiltinOn(obj::velmari, BV_y, Slot(self, VAR_targetY));
        frame.SetLine(5);
        Slot(self, VAR_asleepCount) = Real(0);
        frame.SetLine(6);
        Call(self, other, FN_randomize, &ignored);
        frame.SetLine(7);
        Global(VAR_time) = Real(Math_RandomRange(0.1, 0.96));
    }
    frame.SetLine(8);
    // Clears the count once awake, so the next sleep starts from 0 again.
    if (Is(self, VAR_asleepCount, 0)) Slot(self, VAR_asleepCounter) = Real(0);
    frame.SetLine(9);
    if (Is(self, VAR_leaveCount, 1) && Less(Slot(self, VAR_leaveCounter), Real(kMoveSteps)))
        Slot(self, VAR_leaveCounter) = Real(SlotReal(self, VAR_leaveCounter) + 1);
    frame.SetLine(10);
    // After getting up, leaveCounter is still 40 with asleepCount 0. Clearing it here, ahead of
    // the next check, keeps that leftover from putting the player straight back to sleep.
    if (Is(self, VAR_leaveCount, 0)) Slot(self, VAR_leaveCounter) = Real(0);
    frame.SetLine(11);
    if (!Less(Slot(self, VAR_leaveCounter), Real(kMoveSteps)) && Is(self, VAR_asleepCount, 0)) {
        Slot(self, VAR_asleepCount) = Real(1);
        Slot(self, VAR_leaveCount) = Real(0);
        // Without this reset the next check would see 40 and asleepCount 1 in the same step, and
        // undo the falling asleep at once.
        Slot(self, VAR_leaveCounter) = Real(0);
    }
    frame.SetLine(12);
    if (!Less(Slot(self, VAR_leaveCounter), Real(kMoveSteps)) && Is(self, VAR_asleepCount, 1)) {
        Slot(self, VAR_asleepCount) = Real(0);
        Slot(self, VAR_leaveCount) = Real(0);
    }
    frame.SetLine(13);
    WithIterator_Run(self, other, obj::velmari, [&] {
        // The counter rises by one a step, so it equals 30 in a single step of each move and the
        // path and sound start once. asleepCount still holds the state being left: 0 means getting
        // in.
        if (BedIs(VAR_leaveCounter, kPathStep) && BedIs(VAR_asleepCount, 0)) {
            PathStart(self, other, kIntoBedPath, 3, 0, false);
            PlaySound(self, other, kIntoBedSound, false);
        }
    });
    frame.SetLine(14);
    WithIterator_Run(self, other, obj::velmari, [&] {
        if (BedIs(VAR_leaveCounter, kPathStep) && BedIs(VAR_asleepCount, 1)) {
            PathStart(self, other, kOutOfBedPath, 3, 0, false);
            PlaySound(self, other, kOutOfBedSound, false);
        }
    });
}

// Examined: getting in while awake, getting out while asleep.
void zsl_Object_object_bed_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_bed_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    WithIterator_Run(self, other, obj::velmari, [&] {
        // Stays 1 after getting in; StartGettingOut sets it back to 0.
        Global(VAR_still) = Real(1);
        frame.SetLine(2);
        Local asleep = GetSlotOf(obj::object_bed, VAR_asleepCount);
        if (Equal(asleep, Real(0))) {
            frame.SetLine(3);
            SetBuiltinOn(obj::object_bed, BV_sprite_index, Real(kGettingInSprite));
            // leaveCounter is not touched, so a repeated event during the move does not restart
            // it.
            SetSlotOn(obj::object_bed, VAR_leaveCount, Real(1));
        } else if (Equal(asleep, Real(1))) {
            frame.SetLine(4);
            StartGettingOut();
        }
    });
}

void zsl_Object_object_bed_Collision_bd970f51_c762_b275_2c27_7585cce8672b(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_bed_Collision_bd970f51_c762_b275_2c27_7585cce8672b");
    frame.SetLine(1);
    // Unlike the other collision, this one does nothing while asleepCount is 0.
    if (BedIs(VAR_asleepCount, 1)) StartGettingOut();
}

// The count-down while asleep: "3", "2", "1" over the three seconds.
void zsl_Object_object_bed_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_bed_Draw_64");
    const struct {
        double low, high;
        // The counter holds whole numbers, so nothing falls between 59 and 60 or between 120 and
        // 121.
        const char* text;
    } ranges[] = {{0, 59, "3"}, {60, 120, "2"}, {121, 180, "1"}};
    int32_t line = 1;
    for (const auto& r : ranges) {
        frame.SetLine(line++);
        Local c = Slot(self, VAR_asleepCounter), low = Real(r.low), high = Real(r.high), clamped;
        Call(self, other, FN_clamp, &clamped, {&c, &low, &high});
        // A value equal to its own clamp lies inside the range, ends included: 75 clamped to
        // 60..120 stays 75 and draws "2", while against 0..59 it becomes 59 and is skipped. Step
        // clears both flag and counter on reaching 180.
        if (Equal(c, clamped) && Is(self, VAR_asleepCount, 1)) {
            Local x = Real(20), y = Real(20), text = Text(r.text), ignored;
            Call(self, other, FN_draw_text, &ignored, {&x, &y, &text});
        }
    }
}

void zsl_Object_trigger_bedLeave_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_bedLeave_Other_7");
    frame.SetLine(1);
    // With no arguments the instance destroys itself, here at the end of its animation; the
    // collision below does the same on touch.
    ZSL_instance_destroy(self, other, 0, nullptr);
}

void zsl_Object_trigger_bedLeave_Collision_fec587e0_be33_40ac_b92f_f6e4160f0adf(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_bedLeave_Collision_fec587e0_be33_40ac_b92f_f6e4160f0adf");
    frame.SetLine(1);
    ZSL_instance_destroy(self, other, 0, nullptr);
}

// The first touch arms the getting-up; later touches leave the alarm alone.
void zsl_Object_trigger_wake_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_wake_Collision_44b1eaf9_e804_4efd_9b9e_adaae9e6661b");
    frame.SetLine(1);
    // A collision event repeats each step while the two overlap, so setting 60 every time would
    // keep the alarm from running out. An alarm that is not running reads below 0.5.
    if (!(CallReal(self, other, FN_alarm_get, {0}) > 0.5)) AlarmSet(self, other, 0, 60);
}

void zsl_Object_trigger_wake_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_trigger_wake_Alarm_0");
    frame.SetLine(1);
    // Avoids a second copy of the sound over one already playing.
    if (!SoundPlaying(self, other, kOutOfBedSound)) PlaySound(self, other, kOutOfBedSound, false);
    frame.SetLine(2);
    ZSL_instance_destroy(self, other, 0, nullptr);
    frame.SetLine(3);
    // Still runs after the destroy, which does not end the current event in GameMaker. The path
    // starts directly, without the bed's 30-step wait.
    WithIterator_Run(self, other, obj::velmari, [&] { PathStart(self, other, kOutOfBedPath, 3, 0, false); });
}

// The background characters that walk, hop or jump on their own: the clock people and the
// underground walkers (one walker design with different settings), the crows and the garden ghost.
#include <cmath>

#include "Files/Compiled/CompiledKit.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

constexpr double kClockSound = 65, kUnderGroundSound = 64;
constexpr double kCrowHop = 355, kCrowLong = 357, kHopPath = 16, kSecondHopPath = 17;
// Compared with image_index: from frame 12 on, a clock walker counts as pausing.
constexpr double kClockRinging = 12;

// alarmLenght is kept in a slot as well as used at once, because Alarm_0 reads it to set itself
// again. Equal positive speeds point down and to the right, as y grows downwards: 0.5 and 0.5 make
// direction 315.
void WalkerCreate(CInstance* self, CInstance* other, double alarmLenght, double speed, double sprite) {
    Slot(self, VAR_alarmLenght) = Real(alarmLenght);
    Set(self, BV_hspeed, speed);
    Set(self, BV_vspeed, speed);
    Slot(self, VAR_sprite) = Real(sprite);
    AlarmSet(self, other, 0, alarmLenght);
    Slot(self, VAR_alarmIsPlaying) = Real(0);
}

// Wraps on both axes with a margin of 20, so a walker is well past the room's edge before it
// reappears on the opposite side.
void MoveWrap(CInstance* self, CInstance* other) { CallReal(self, other, FN_move_wrap, {1, 1, 20}); }

// A pausing walker stays where it stood at the start of the frame.
void HoldWhilePausing(CInstance* self) {
    if (!Equal(Slot(self, VAR_alarmIsPlaying), Real(1))) return;
    SetBuiltin(self, BV_x, GetBuiltin(self, BV_xprevious));
    SetBuiltin(self, BV_y, GetBuiltin(self, BV_yprevious));
}

// Each wall met turns the walker half round: two walls in one step leave it as it was.
void TurnAtWalls(CInstance* self, CInstance* other) {
    // Two pixels left, right, down and up of the walker. The probes only test places and never
    // move it.
    const double probes[4][2] = {{-2, 0}, {2, 0}, {0, 2}, {0, -2}};
    for (const auto& probe : probes) {
        if (Meeting(self, other, Get(self, BV_x) + probe[0], Get(self, BV_y) + probe[1], obj::object_solid)) {
            // fmod keeps the angle below 360: 315 + 180 = 495 becomes 135, and a second wall
            // brings 135 back to 315. Three walls therefore act like one.
            Set(self, BV_direction, std::fmod(Get(self, BV_direction) + 180, 360));
        }
    }
}

// The hold comes before the wrap, since holding afterwards would undo a wrap by restoring the old
// position. The clock flag is worked out last, so a pause that begins here first takes effect in
// the end step's hold: frame 11.9 gives 0, frame 12 gives 1.
void WalkerStep(CInstance* self, CInstance* other, bool clock) {
    TurnAtWalls(self, other);
    HoldWhilePausing(self);
    if (clock) {
        MoveWrap(self, other);
        Slot(self, VAR_alarmIsPlaying) = Real(Less(GetBuiltin(self, BV_image_index), Real(kClockRinging)) ? 0 : 1);
    }
    DepthRule(self);
}

// The test asks about the sound, not about this walker, so one walker's sound keeps the others
// that share it quiet until it ends.
void WalkerExamined(CInstance* self, CInstance* other, double sound) {
    if (!SoundPlaying(self, other, sound)) PlaySound(self, other, sound, false);
}

// The sprite is copied from the slot at every draw, so a lasting change of look has to go into the
// slot. A value written to sprite_index alone is replaced at the next draw.
void WalkerDraw(CInstance* self) {
    SetBuiltin(self, BV_sprite_index, Slot(self, VAR_sprite));
    Draw_Self(self);
}

// sprite_index = 355; path_start(path, 2, 0, false) four times; image_index = frame;
void Hop(CInstance* self, CInstance* other, double path, double frame) {
    Set(self, BV_sprite_index, kCrowHop);
    // Speed 2, stop at the end, and not absolute: the path is laid from where the crow stands, so
    // each hop begins at its current place.
    for (int i = 0; i < 4; ++i) PathStart(self, other, path, 2, 0, false);
    Set(self, BV_image_index, frame);
}

}  // namespace

// alarmLenght = 360; hspeed = 0.5; vspeed = 0.5; sprite = 353; alarm_set(0, alarmLenght); alarmIsPlaying = 0;
void zsl_Object_clockPeople_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockPeople_Create_0");
    frame.SetLine(1);
    WalkerCreate(self, other, 360, 0.5, 353);
}

// direction = 315; alarm_set(0, alarmLenght);
void zsl_Object_clockPeople_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockPeople_Alarm_0");
    frame.SetLine(1);
    // The heading from Create again. A walker that a wall has turned to 135 takes up 315 once more
    // when this alarm next fires.
    Set(self, BV_direction, 315);
    frame.SetLine(2);
    // An alarm fires once and then stays off, so it has to be set again here for the cycle to go
    // on.
    AlarmSet(self, other, 0, SlotReal(self, VAR_alarmLenght));
}

void zsl_Object_clockPeople_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockPeople_Step_0");
    frame.SetLine(1);
    WalkerStep(self, other, true);
}

void zsl_Object_clockPeople_Step_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockPeople_Step_1");
    frame.SetLine(1);
    HoldWhilePausing(self);
    frame.SetLine(2);
    MoveWrap(self, other);
}

void zsl_Object_clockPeople_Step_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockPeople_Step_2");
    frame.SetLine(1);
    // Speed moves an instance between its step and end step events, so this is the hold that takes
    // back the movement of a pausing walker.
    HoldWhilePausing(self);
    frame.SetLine(2);
    MoveWrap(self, other);
}

void zsl_Object_clockPeople_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockPeople_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    WalkerExamined(self, other, kClockSound);
}

void zsl_Object_clockPeople_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_clockPeople_Draw_0");
    frame.SetLine(1);
    WalkerDraw(self);
}

// alarmLenght = 1; hspeed = 0; vspeed = 0; sprite = 373; alarm_set(0, alarmLenght); alarmIsPlaying = 0;
void zsl_Object_underGroundNpc_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundNpc_Create_0");
    frame.SetLine(1);
    WalkerCreate(self, other, 1, 0, 373);
}

// direction = choose(90, 180, 0, 270); alarm_set(0, alarmLenght); alarm_set(1, irandom_range(30, 120));
// alarmIsPlaying = 1;
void zsl_Object_underGroundNpc_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundNpc_Alarm_0");
    frame.SetLine(1);
    // Up, left, right or down, in the order listed.
    Set(self, BV_direction, ChooseReal({90, 180, 0, 270}));
    frame.SetLine(2);
    AlarmSet(self, other, 0, SlotReal(self, VAR_alarmLenght));
    frame.SetLine(3);
    AlarmSet(self, other, 1, double(Math_IRandomRange(30, 120)));
    frame.SetLine(4);
    Slot(self, VAR_alarmIsPlaying) = Real(1);
}

// alarmIsPlaying = 0;
void zsl_Object_underGroundNpc_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundNpc_Alarm_1");
    frame.SetLine(1);
    Slot(self, VAR_alarmIsPlaying) = Real(0);
}

void zsl_Object_underGroundNpc_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundNpc_Step_0");
    frame.SetLine(1);
    // Passing false leaves out the wrap and the frame test, so this walker's alarmIsPlaying is
    // changed only by its Create and alarm events.
    WalkerStep(self, other, false);
}

void zsl_Object_underGroundNpc_Step_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundNpc_Step_1");
    frame.SetLine(1);
    HoldWhilePausing(self);
}

void zsl_Object_underGroundNpc_Step_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundNpc_Step_2");
    frame.SetLine(1);
    HoldWhilePausing(self);
}

// Examined: sound 64 unless it plays, and the walker darkens for good.
void zsl_Object_underGroundNpc_Collision_8140b0cd_c800_49de_8b19_b557a3599c42(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundNpc_Collision_8140b0cd_c800_49de_8b19_b557a3599c42");
    frame.SetLine(1);
    WalkerExamined(self, other, kUnderGroundSound);
    frame.SetLine(2);
    // image_blend multiplies the sprite's colours, so about 5 percent of the red (13 of 255) and
    // under 2 percent of the green and blue remain.
    Set(self, BV_image_blend, Colour_MakeRGB(13, 4, 4));
}

// The room boundary event. Both speeds are reversed whichever edge was met, so a walker would go
// back the way it came instead of glancing off.
void zsl_Object_underGroundNpc_Other_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundNpc_Other_1");
    frame.SetLine(1);
    Set(self, BV_hspeed, -Get(self, BV_hspeed));
    frame.SetLine(2);
    Set(self, BV_vspeed, -Get(self, BV_vspeed));
}

// with (velmari) { path_scale = 1; image_xscale = 1; image_yscale = 1; }
void zsl_Object_underGroundNpc_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundNpc_Other_5");
    frame.SetLine(1);
    // Room end. The block captures self by reference, so its writes reach the instance the
    // iterator puts there, velmari, and not the walker.
    WithIterator_Run(self, other, obj::velmari, [&] {
        frame.SetLine(2);
        Set(self, BV_path_scale, 1);
        frame.SetLine(3);
        Set(self, BV_image_xscale, 1);
        frame.SetLine(4);
        Set(self, BV_image_yscale, 1);
    });
}

void zsl_Object_underGroundNpc_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_underGroundNpc_Draw_0");
    frame.SetLine(1);
    WalkerDraw(self);
}

// alarm_set(0, 75); alarm_set(1, 245); image_xscale = 0.4; image_yscale = 0.4;
void zsl_Object_npcCrow_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npcCrow_Create_0");
    frame.SetLine(1);
    // The two alarms run as separate chains. Alarm 0 can hop at 75, 150 and 225 steps, and alarm 1
    // adds its own hop at 245, 20 steps after the third.
    AlarmSet(self, other, 0, 75);
    frame.SetLine(2);
    AlarmSet(self, other, 1, 245);
    frame.SetLine(3);
    Set(self, BV_image_xscale, 0.4);
    frame.SetLine(4);
    Set(self, BV_image_yscale, 0.4);
}

// A hop on path 16 three times in four; otherwise the long animation, after which a fresh crow
// takes this one's place.
void zsl_Object_npcCrow_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npcCrow_Alarm_0");
    frame.SetLine(1);
    const double r = Math_RandomRange(0, 1);
    frame.SetLine(2);
    // A draw of 0.6 hops; 0.1, or exactly 0.25, falls through to the long animation.
    if (Less(Real(0.25), Real(r))) {
        frame.SetLine(3);
        Hop(self, other, kHopPath, 0);
        frame.SetLine(4);
        AlarmSet(self, other, 0, 75);
        return;
    }
    frame.SetLine(5);
    // Alarm 0 is not set again on this branch: the crow that Other_7 creates sets its own.
    Set(self, BV_sprite_index, kCrowLong);
}

void zsl_Object_npcCrow_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npcCrow_Alarm_1");
    frame.SetLine(1);
    Hop(self, other, kSecondHopPath, 1);
    frame.SetLine(2);
    AlarmSet(self, other, 1, 245);
}

void zsl_Object_npcCrow_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npcCrow_Step_0");
    frame.SetLine(1);
    DepthRule(self);
}

// if (sprite_index == 357) { instance_destroy(); instance_create_depth(x, y, depth, npcCrow); }
void zsl_Object_npcCrow_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_npcCrow_Other_7");
    frame.SetLine(1);
    // The hop sprite reaches its animation end too, so without this test the crow would be
    // replaced after ordinary hops.
    if (!Equal(GetBuiltin(self, BV_sprite_index), Real(kCrowLong))) return;
    frame.SetLine(2);
    // Destroying the instance does not cut the event short, so its position and depth can still be
    // read for the new crow. That one runs Create and starts with fresh alarms and the 0.4 scale.
    ZSL_instance_destroy(self, other, 0, nullptr);
    frame.SetLine(3);
    CallReal(self, other, FN_instance_create_depth,
             {Get(self, BV_x), Get(self, BV_y), Get(self, BV_depth), double(obj::npcCrow)});
}

// alarm_set(0, random_range(200, 1000));
void zsl_Object_gardenGhostNpc_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_gardenGhostNpc_Create_0");
    frame.SetLine(1);
    AlarmSet(self, other, 0, Math_RandomRange(200, 1000));
}

// x = velmari.x; y = velmari.y; alarm_set(0, random_range(200, 1000));
void zsl_Object_gardenGhostNpc_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_gardenGhostNpc_Alarm_0");
    frame.SetLine(1);
    // The ghost jumps to where velmari is at this moment and does not follow afterwards. It stays
    // there until the next alarm, whose delay is drawn anew each time.
    SetBuiltin(self, BV_x, GetBuiltinOf(obj::velmari, BV_x));
    frame.SetLine(2);
    SetBuiltin(self, BV_y, GetBuiltinOf(obj::velmari, BV_y));
    frame.SetLine(3);
    AlarmSet(self, other, 0, Math_RandomRange(200, 1000));
}

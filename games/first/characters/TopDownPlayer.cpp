// The top-down player: a character that walks a grid of 16-pixel cells, one cell in 32 steps. Its
// position jumps a whole cell at the end of a walk while a sub-cell offset, applied as the origin of
// its sprites, glides the picture and the collision box half a pixel a step. Four probes stand on
// the neighbour cells and tell it where the walls are; a sprite companion draws it and a camera
// point keeps the drawn corner for the view. Its own door and arrival fade join the rooms.
#include "Files/IO/IO_Input.h"
#include "Files/Motion/MotionCommands.h"
#include "Files/Object/Function_Instance.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

constexpr double kCell = 16, kHalfPixel = 0.5;
constexpr double kDoorMask = 41, kDepartureSprite = 44, kArrivalSprite = 45;
constexpr double kFirstRoom = 85, kLastRoom = 89;

bool Is(const ScriptValue& value, double real) { return Equal(value, Real(real)); }

// The walk flags of the player, in the order left, right, up, down.
constexpr GameVariable kWalkFlags[] = {VAR_walkLeft, VAR_walkRight, VAR_walkUp, VAR_walkDown};

struct Direction {
    GameVariable flag;
    int32_t probe;
    GameVariable offset;       // xVar or yVar
    BuiltinVariable position;  // x or y
    double sign;               // +1: the offset grows and the position falls at the end
    double sprite;             // the facing the keyboard event sets
};
constexpr Direction kLeft{VAR_walkLeft, obj::rpgVelmariLeft, VAR_xVar, BV_x, 1, 27};
constexpr Direction kRight{VAR_walkRight, obj::rpgVelmariRight, VAR_xVar, BV_x, -1, 28};
constexpr Direction kUp{VAR_walkUp, obj::rpgVelmariUp, VAR_yVar, BV_y, 1, 26};
constexpr Direction kDown{VAR_walkDown, obj::rpgVelmariDown, VAR_yVar, BV_y, -1, 25};

// if (walkLeft == 0 && walkRight == 0 && walkUp == 0 && walkDown == 0) walkLeft = 1;
// if (instance_exists(rpgVelmariSprite)) { rpgVelmariSprite.animationStop = 0;
//     if (walkRight == 0 && walkUp == 0 && walkDown == 0) rpgVelmariSprite.sprite_index = 27; }
void ArrowHeld(CInstance* self, CInstance* other, DebugFrameGuard& frame, const Direction& d) {
    frame.SetLine(1);
    bool resting = true;
    for (GameVariable flag : kWalkFlags) resting = resting && Is(Slot(self, flag), 0);
    if (resting) Slot(self, d.flag) = Real(1);
    frame.SetLine(2);
    if (!ZSL_instance_exists(self, other, obj::rpgVelmariSprite)) return;
    frame.SetLine(3);
    SetSlotOn(obj::rpgVelmariSprite, VAR_animationStop, Real(0));
    frame.SetLine(4);
    bool othersResting = true;
    for (GameVariable flag : kWalkFlags) {
        if (flag != d.flag) othersResting = othersResting && Is(Slot(self, flag), 0);
    }
    if (othersResting) SetBuiltinOn(obj::rpgVelmariSprite, BV_sprite_index, Real(d.sprite));
}

// if (walkLeft == 1) { var c = rpgVelmariLeft.doCollision;
//     if (!c) { xVar += 0.5; if (xVar == 16) { x -= 16; xVar = 0; walkLeft = 0; } }
//     if (c == 1) walkLeft = 0; }
void WalkBlock(CInstance* self, DebugFrameGuard& frame, const Direction& d) {
    if (!Is(Slot(self, d.flag), 1)) return;
    Local blocked = GetSlotOf(d.probe, VAR_doCollision);
    if (!Truth(blocked)) {
        Slot(self, d.offset) = Real(SlotReal(self, d.offset) + d.sign * kHalfPixel);
        if (Is(Slot(self, d.offset), d.sign * kCell)) {
            Set(self, d.position, Get(self, d.position) - d.sign * kCell);
            Slot(self, d.offset) = Real(0);
            Slot(self, d.flag) = Real(0);
        }
    }
    if (Is(blocked, 1)) Slot(self, d.flag) = Real(0);
}

void SetOffset(CInstance* self, CInstance* other, double x, double y) {
    CallReal(self, other, FN_sprite_set_offset, {Get(self, BV_sprite_index), x, y});
}

// x = rpgVelmari.x + dx; y = rpgVelmari.y + dy; doCollision = place_meeting(x, y, object_solid);
void ProbeStep(CInstance* self, CInstance* other, DebugFrameGuard& frame, double dx, double dy) {
    frame.SetLine(1);
    Set(self, BV_x, Num(GetBuiltinOf(obj::rpgVelmari, BV_x)) + dx);
    frame.SetLine(2);
    Set(self, BV_y, Num(GetBuiltinOf(obj::rpgVelmari, BV_y)) + dy);
    frame.SetLine(3);
    Slot(self, VAR_doCollision) =
        Real(Meeting(self, other, Get(self, BV_x), Get(self, BV_y), obj::object_solid) ? 1 : 0);
}

// draw_sprite_stretched(transition_sprite, transition_frame, 0, 0, display_get_width() + 500,
//     display_get_height() + 500);
void DrawTransition(CInstance* self, CInstance* other) {
    Local zero = Real(0), width, height, ignored;
    Call(self, other, FN_display_get_width, &width);
    Call(self, other, FN_display_get_height, &height);
    Local w = Real(Num(width) + 500), h = Real(Num(height) + 500);
    Call(self, other, FN_draw_sprite_stretched, &ignored,
         {&Slot(self, VAR_transition_sprite), &Slot(self, VAR_transition_frame), &zero, &zero, &w, &h});
}

}  // namespace

// move_snap(16, 16); walkLeft = walkRight = walkUp = walkDown = 0; xVar = 0; yVar = 0;
void zsl_Object_rpgVelmari_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgVelmari_Create_0");
    frame.SetLine(1);
    ZSL_move_snap(self, kCell, kCell);
    int32_t line = 2;
    for (GameVariable flag : kWalkFlags) {
        frame.SetLine(line++);
        Slot(self, flag) = Real(0);
    }
    frame.SetLine(line++);
    Slot(self, VAR_xVar) = Real(0);
    frame.SetLine(line);
    Slot(self, VAR_yVar) = Real(0);
}

#define ARROW_EVENT(key, direction)                                                \
    void zsl_Object_rpgVelmari_Keyboard_##key(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_rpgVelmari_Keyboard_" #key);             \
        ArrowHeld(self, other, frame, direction);                                  \
    }
ARROW_EVENT(37, kLeft)
ARROW_EVENT(38, kUp)
ARROW_EVENT(39, kRight)
ARROW_EVENT(40, kDown)

void zsl_Object_rpgVelmari_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgVelmari_Step_0");
    frame.SetLine(1);
    SetOffset(self, other, SlotReal(self, VAR_xVar), SlotReal(self, VAR_yVar));
    frame.SetLine(2);
    if (!ZSL_instance_exists(self, other, obj::rpgVelmariLeft)) {
        ZSL_instance_destroy(self, other, 0, nullptr);
    } else if (ZSL_instance_exists(self, other, obj::rpgVelmariRight) &&
               ZSL_instance_exists(self, other, obj::rpgVelmariUp)) {
        frame.SetLine(3);
        if (ZSL_instance_exists(self, other, obj::rpgVelmariDown)) WalkBlock(self, frame, kLeft);
        frame.SetLine(4);
        WalkBlock(self, frame, kRight);
        frame.SetLine(5);
        WalkBlock(self, frame, kUp);
        frame.SetLine(6);
        WalkBlock(self, frame, kDown);
    }
    frame.SetLine(7);
    if (Less(GetBuiltin(self, BV_room), Real(kFirstRoom))) ZSL_instance_destroy(self, other, 0, nullptr);
    frame.SetLine(8);
    if (Less(Real(kLastRoom), GetBuiltin(self, BV_room))) ZSL_instance_destroy(self, other, 0, nullptr);
}

void zsl_Object_rpgVelmariSprite_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgVelmariSprite_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_animationStop) = Real(1);
}

// x = rpgVelmari.x; y = rpgVelmari.y;
// sprite_set_offset(sprite_index, rpgVelmari.xVar, rpgVelmari.yVar + 16);
// if (animationStop == 1) image_index = 0;
void zsl_Object_rpgVelmariSprite_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgVelmariSprite_Step_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_x, GetBuiltinOf(obj::rpgVelmari, BV_x));
    frame.SetLine(2);
    SetBuiltin(self, BV_y, GetBuiltinOf(obj::rpgVelmari, BV_y));
    frame.SetLine(3);
    Local xVar = GetSlotOf(obj::rpgVelmari, VAR_xVar), yVar = GetSlotOf(obj::rpgVelmari, VAR_yVar);
    SetOffset(self, other, Num(xVar), Num(yVar) + kCell);
    frame.SetLine(4);
    if (Is(Slot(self, VAR_animationStop), 1)) Set(self, BV_image_index, 0);
}

// At the end of a cycle the character comes to rest once no walk is running.
void zsl_Object_rpgVelmariSprite_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgVelmariSprite_Other_7");
    frame.SetLine(1);
    for (GameVariable flag : kWalkFlags) {
        Local walking = GetSlotOf(obj::rpgVelmari, flag);
        if (!Is(walking, 0)) return;
    }
    Slot(self, VAR_animationStop) = Real(1);
}

// The drawn top-left corner of the character.
void zsl_Object_rpgCamera_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgCamera_Step_0");
    frame.SetLine(1);
    Set(self, BV_x,
        Num(GetBuiltinOf(obj::rpgVelmariSprite, BV_x)) - Num(GetBuiltinOf(obj::rpgVelmariSprite, BV_sprite_xoffset)));
    frame.SetLine(2);
    Set(self, BV_y,
        Num(GetBuiltinOf(obj::rpgVelmariSprite, BV_y)) - Num(GetBuiltinOf(obj::rpgVelmariSprite, BV_sprite_yoffset)));
}

#define PROBE(object, dx, dy)                                                \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");            \
        frame.SetLine(1);                                                    \
        Slot(self, VAR_doCollision) = Real(0);                               \
    }                                                                        \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) {   \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");              \
        ProbeStep(self, other, frame, dx, dy);                               \
    }
PROBE(rpgVelmariLeft, -kCell, 0)
PROBE(rpgVelmariRight, kCell, 0)
PROBE(rpgVelmariUp, 0, -kCell)
PROBE(rpgVelmariDown, 0, kCell)

// The door of the top-down rooms: the side-view door's departure, for the top-down player.
void zsl_Object_rpgDoor_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgDoor_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_targetroom) = Text("");
    frame.SetLine(2);
    Slot(self, VAR_targetX) = Text("");
    frame.SetLine(3);
    Slot(self, VAR_targetY) = Text("");
    frame.SetLine(4);
    Slot(self, VAR_transition_frame) = Real(0);
    frame.SetLine(5);
    Slot(self, VAR_transition_sprite) = Real(-1);
    frame.SetLine(6);
    Slot(self, VAR_transition_length) = Real(67);
    frame.SetLine(7);
    Slot(self, VAR_transition_play) = Real(0);
    frame.SetLine(8);
    Set(self, BV_sprite_index, kDoorMask);
}

// if (transition_play == 0) { transition_sprite = 44; transition_length = sprite_get_number(44) - 1;
//     transition_play = 1; }
// if (transition_play == 1) { global.still = 1; global.doTransitionPlay = 1; }
void zsl_Object_rpgDoor_Collision_3c4f8ee4_4f02_45d0_8095_360f286597ae(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgDoor_Collision_3c4f8ee4_4f02_45d0_8095_360f286597ae");
    frame.SetLine(1);
    if (Is(Slot(self, VAR_transition_play), 0)) {
        frame.SetLine(2);
        Slot(self, VAR_transition_sprite) = Real(kDepartureSprite);
        frame.SetLine(3);
        Slot(self, VAR_transition_length) =
            Real(CallReal(self, other, FN_sprite_get_number, {SlotReal(self, VAR_transition_sprite)}) - 1);
        frame.SetLine(4);
        Slot(self, VAR_transition_play) = Real(1);
    }
    frame.SetLine(5);
    if (!Is(Slot(self, VAR_transition_play), 1)) return;
    frame.SetLine(6);
    Global(VAR_still) = Real(1);
    frame.SetLine(7);
    Global(VAR_doTransitionPlay) = Real(1);
}

// if (transition_play == 1 && transition_frame < transition_length) transition_frame += 0.25;
// if (transition_frame >= transition_length) { global.lastX = x; global.lastY = y;
//     room_goto(targetroom); rpgVelmari.x = targetX; rpgVelmari.y = targetY; instance_destroy(npc);
//     transition_play = 0; transition_frame = 0; }
void zsl_Object_rpgDoor_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgDoor_Step_0");
    frame.SetLine(1);
    if (Is(Slot(self, VAR_transition_play), 1) &&
        Less(Slot(self, VAR_transition_frame), Slot(self, VAR_transition_length))) {
        Slot(self, VAR_transition_frame) += 0.25;
    }
    frame.SetLine(2);
    if (Less(Slot(self, VAR_transition_frame), Slot(self, VAR_transition_length))) return;
    frame.SetLine(3);
    Global(VAR_lastX) = GetBuiltin(self, BV_x);
    frame.SetLine(4);
    Global(VAR_lastY) = GetBuiltin(self, BV_y);
    frame.SetLine(5);
    Local ignored;
    Call(self, other, FN_room_goto, &ignored, {&Slot(self, VAR_targetroom)});
    frame.SetLine(6);
    SetBuiltinOn(obj::rpgVelmari, BV_x, Slot(self, VAR_targetX));
    frame.SetLine(7);
    SetBuiltinOn(obj::rpgVelmari, BV_y, Slot(self, VAR_targetY));
    frame.SetLine(8);
    ScriptValue npc = Real(obj::npc);
    ZSL_instance_destroy(self, other, 1, &npc);
    frame.SetLine(9);
    Slot(self, VAR_transition_play) = Real(0);
    frame.SetLine(10);
    Slot(self, VAR_transition_frame) = Real(0);
}

void zsl_Object_rpgDoor_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rpgDoor_Draw_64");
    frame.SetLine(1);
    if (!Is(Slot(self, VAR_transition_play), 1)) return;
    frame.SetLine(2);
    DrawTransition(self, other);
}

// The arrival fade of the top-down rooms; it removes the ordinary one so that only it plays.
void zsl_Object_object_rpgSecondFade_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_rpgSecondFade_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_transition_frame) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_transition_sprite) = Real(-1);
    frame.SetLine(3);
    Slot(self, VAR_transition_length) = Real(35);
    frame.SetLine(4);
    Slot(self, VAR_transition_play) = Real(0);
    frame.SetLine(5);
    ScriptValue fade = Real(obj::object_SecondFade);
    ZSL_instance_destroy(self, other, 1, &fade);
}

// if (transition_play == 0) { transition_sprite = 45;
//     transition_length = sprite_get_number(transition_sprite) - 1; transition_play = 1; }
void zsl_Object_object_rpgSecondFade_Other_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_rpgSecondFade_Other_4");
    frame.SetLine(1);
    if (!Is(Slot(self, VAR_transition_play), 0)) return;
    frame.SetLine(2);
    Slot(self, VAR_transition_sprite) = Real(kArrivalSprite);
    frame.SetLine(3);
    Slot(self, VAR_transition_length) =
        Real(CallReal(self, other, FN_sprite_get_number, {SlotReal(self, VAR_transition_sprite)}) - 1);
    frame.SetLine(4);
    Slot(self, VAR_transition_play) = Real(1);
}

// if (transition_play == 1 && transition_frame < transition_length) transition_frame += 0.25;
// if (transition_frame >= transition_length) { global.still = 0; global.doTransitionPlay = 0;
//     instance_destroy(object_rpgSecondFade); }
void zsl_Object_object_rpgSecondFade_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_rpgSecondFade_Step_0");
    frame.SetLine(1);
    if (Is(Slot(self, VAR_transition_play), 1) &&
        Less(Slot(self, VAR_transition_frame), Slot(self, VAR_transition_length))) {
        Slot(self, VAR_transition_frame) += 0.25;
    }
    frame.SetLine(2);
    if (Less(Slot(self, VAR_transition_frame), Slot(self, VAR_transition_length))) return;
    frame.SetLine(3);
    Global(VAR_still) = Real(0);
    frame.SetLine(4);
    Global(VAR_doTransitionPlay) = Real(0);
    frame.SetLine(5);
    ScriptValue fades = Real(obj::object_rpgSecondFade);
    ZSL_instance_destroy(self, other, 1, &fades);
}

void zsl_Object_object_rpgSecondFade_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_object_rpgSecondFade_Draw_64");
    frame.SetLine(1);
    if (!Is(Slot(self, VAR_transition_play), 1)) return;
    frame.SetLine(2);
    DrawTransition(self, other);
}

// The top-down player's room end and the top-down door's animation end are empty.
void zsl_Object_rpgVelmari_Other_5(CInstance*, CInstance*) {}
void zsl_Object_rpgDoor_Other_7(CInstance*, CInstance*) {}

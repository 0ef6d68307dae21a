// The teaser rooms' characters: nelda walks the 32-pixel grid with the arrow keys and its footsteps,
// tamsel wanders the same grid on a random timer, their sprite companions face and draw them at
// double scale, and vorsk distorts the picture, shakes the still camera and, met with Enter, ends the
// scene with a sting, a fade and a change of room.
#include <cmath>

#include "Files/Graphics/DrawState.h"
#include "Files/Support/Support_Math.h"
#include "games/second/story/StoryCode.h"
#include "Files/Function/Function_MathValues.h"

namespace secondgame {

using namespace story;

namespace {

// walking = 0; xTo = x; yTo = y; myCoord = x + y; myTarget = xTo + yTo; gridSpace = 32;
void CreateWalker(CInstance* self, DebugFrameGuard& frame) {
    frame.SetLine(1);
    Slot(self, VAR_walking) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_xTo) = GetBuiltin(self, BV_x);
    Slot(self, VAR_yTo) = GetBuiltin(self, BV_y);
    frame.SetLine(3);
    Slot(self, VAR_myCoord) = ScriptValue_Add(GetBuiltin(self, BV_x), GetBuiltin(self, BV_y));
    frame.SetLine(4);
    Slot(self, VAR_myTarget) = ScriptValue_Add(Slot(self, VAR_xTo), Slot(self, VAR_yTo));
    frame.SetLine(5);
    Slot(self, VAR_gridSpace) = Real(32);
}

// One cell away: xTo = x + dx * gridSpace, yTo = y + dy * gridSpace (the other coordinate the own).
void AimOneCell(CInstance* self, int dx, int dy) {
    const ScriptValue& grid = Slot(self, VAR_gridSpace);
    if (dx != 0) {
        Slot(self, VAR_xTo) =
            dx < 0 ? ScriptValue_Sub(GetBuiltin(self, BV_x), grid) : ScriptValue_Add(GetBuiltin(self, BV_x), grid);
        Slot(self, VAR_yTo) = GetBuiltin(self, BV_y);
    } else {
        Slot(self, VAR_yTo) =
            dy < 0 ? ScriptValue_Sub(GetBuiltin(self, BV_y), grid) : ScriptValue_Add(GetBuiltin(self, BV_y), grid);
        Slot(self, VAR_xTo) = GetBuiltin(self, BV_x);
    }
}

// move_towards_point(tx, ty, speed);
void MoveTowards(CInstance* self, CInstance* other, const ScriptValue& tx, const ScriptValue& ty, double speed) {
    Local x = tx, y = ty, pace = Real(speed), ignored;
    Call(self, other, FN_move_towards_point, &ignored, {&x, &y, &pace});
}

// The arrow keys in the order they are read; of several held, the last wins.
struct Arrow {
    int key, dx, dy;
};
const Arrow kArrows[] = {{37, -1, 0}, {39, 1, 0}, {38, 0, -1}, {40, 0, 1}};

// x = round(x); y = round(y); myCoord = round(x + y); myTarget = round(xTo + yTo);
// [nelda: if (walking == 0) the arrow keys set the target, each with a footstep unless one plays]
// if (place_free(xTo, yTo)) { walking = myCoord == myTarget ? 0 : 1;
//     if (walking == 1) move_towards_point(xTo, yTo, 1); else move_towards_point(x, y, 0); }
// else { walking = 0; xTo = x; yTo = y; }
void GridWalk(CInstance* self, CInstance* other, bool keys, DebugFrameGuard& frame) {
    frame.SetLine(1);
    SetBuiltin(self, BV_x, Round(self, other, GetBuiltin(self, BV_x)));
    SetBuiltin(self, BV_y, Round(self, other, GetBuiltin(self, BV_y)));
    frame.SetLine(3);
    Slot(self, VAR_myCoord) = Round(self, other, ScriptValue_Add(GetBuiltin(self, BV_x), GetBuiltin(self, BV_y)));
    frame.SetLine(4);
    Slot(self, VAR_myTarget) = Round(self, other, ScriptValue_Add(Slot(self, VAR_xTo), Slot(self, VAR_yTo)));
    if (keys) {
        frame.SetLine(5);
        if (Equal(Slot(self, VAR_walking), Real(0))) {
            int32_t line = 6;
            for (const Arrow& arrow : kArrows) {
                frame.SetLine(line);
                if (Keyboard_Check(arrow.key)) {
                    frame.SetLine(line + 1);
                    AimOneCell(self, arrow.dx, arrow.dy);
                    frame.SetLine(line + 2);
                    if (!Playing(self, other, Slot(self, VAR_walkSound)))
                        PlaySound(self, other, Slot(self, VAR_walkSound), false);
                }
                line += 4;
            }
        }
    }
    frame.SetLine(22);
    const float tx = static_cast<float>(Num(Slot(self, VAR_xTo))), ty = static_cast<float>(Num(Slot(self, VAR_yTo)));
    if (Place_Free(self, tx, ty)) {
        frame.SetLine(23);
        Slot(self, VAR_walking) = Real(Equal(Slot(self, VAR_myCoord), Slot(self, VAR_myTarget)) ? 0 : 1);
        frame.SetLine(24);
        if (Equal(Slot(self, VAR_walking), Real(1))) {
            MoveTowards(self, other, Slot(self, VAR_xTo), Slot(self, VAR_yTo), 1);
        } else {
            frame.SetLine(26);
            MoveTowards(self, other, GetBuiltin(self, BV_x), GetBuiltin(self, BV_y), 0);
        }
    } else {
        frame.SetLine(29);
        Slot(self, VAR_walking) = Real(0);
        frame.SetLine(30);
        Slot(self, VAR_xTo) = GetBuiltin(self, BV_x);
        Slot(self, VAR_yTo) = GetBuiltin(self, BV_y);
    }
}

// draw_text(150, 150, x); draw_text(150, 200, y); draw_text(150, 300, xprevious);
// draw_text(150, 350, yprevious);
void DrawReadout(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    const struct {
        double top;
        BuiltinVariable value;
    } lines[] = {{150, BV_x}, {200, BV_y}, {300, BV_xprevious}, {350, BV_yprevious}};
    int32_t line = 1;
    for (const auto& l : lines) {
        frame.SetLine(line++);
        Local left = Real(150), top = Real(l.top), text = GetBuiltin(self, l.value), ignored;
        Call(self, other, FN_draw_text, &ignored, {&left, &top, &text});
    }
}

// alarm_set(0, choose(alarmTime, alarmTime, alarmTime * 0.75, alarmTime * 0.9, alarmTime * 1.1));
void SetWanderAlarm(CInstance* self, CInstance* other) {
    const ScriptValue& time = Slot(self, VAR_alarmTime);
    Local a = time, b = time, c = ScriptValue_MulReal(time, 0.75), d = ScriptValue_MulReal(time, 0.9),
          e = ScriptValue_MulReal(time, 1.1), chosen;
    ScriptValue* choices[] = {&a, &b, &c, &d, &e};
    Math_Choose(&chosen, 5, choices);
    SetAlarm(self, other, 0, chosen);
}

// The sprites a companion shows for its character moving left, right, up and down.
struct Companion {
    int32_t character;
    double left, right, up, down;
};
const Companion kNeldaSprite = {obj::nelda, 236, 237, 234, 235};
const Companion kTamselSprite = {obj::tamsel, 239, 238, 240, 241};

// x = c.x; y = c.y; face by c's movement since the previous step; if (c.walking != 1) image_index = 1;
void FollowAndFace(CInstance* self, const Companion& c, DebugFrameGuard& frame) {
    frame.SetLine(2);
    SetBuiltin(self, BV_x, GetBuiltinOf(c.character, BV_x));
    SetBuiltin(self, BV_y, GetBuiltinOf(c.character, BV_y));
    const struct {
        BuiltinVariable axis, previous;
        bool less;
        double sprite;
    } facings[] = {{BV_x, BV_xprevious, true, c.left},
                   {BV_x, BV_xprevious, false, c.right},
                   {BV_y, BV_yprevious, true, c.up},
                   {BV_y, BV_yprevious, false, c.down}};
    int32_t line = 4;
    for (const auto& f : facings) {
        frame.SetLine(line++);
        Local at = GetBuiltinOf(c.character, f.axis);
        Local before = GetBuiltin(self, f.previous);
        if (f.less ? Less(at, before) : Greater(at, before)) SetBuiltin(self, BV_sprite_index, Real(f.sprite));
    }
    frame.SetLine(line);
    if (!Equal(GetSlotOf(c.character, VAR_walking), Real(1))) SetBuiltin(self, BV_image_index, Real(1));
}

// var w = c.image_xscale * 16, h = c.image_yscale * 16;
// draw_sprite_ext(sprite_index, image_index, c.x + w / 2, y + h / 2, 2, 2, 0, c_white, 1);
void DrawDouble(CInstance* self, const Companion& c, DebugFrameGuard& frame) {
    frame.SetLine(1);
    const double w = Num(GetBuiltinOf(c.character, BV_image_xscale)) * 16;
    frame.SetLine(2);
    const double h = Num(GetBuiltinOf(c.character, BV_image_yscale)) * 16;
    frame.SetLine(3);
    const double x = Num(GetBuiltinOf(c.character, BV_x)) + w / 2;
    const double y = Num(GetBuiltin(self, BV_y)) + h / 2;
    Draw_SpriteExt(self, ScriptValue_ToInt32(GetBuiltin(self, BV_sprite_index)),
                   static_cast<int>(std::floor(Num(GetBuiltin(self, BV_image_index)))), static_cast<float>(x),
                   static_cast<float>(y), 2, 2, 0, static_cast<uint32_t>(kWhite), 1);
}

}  // namespace

// The walker; walkSound = 50;
void zsl_Object_nelda_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_nelda_Create_0");
    CreateWalker(self, frame);
    frame.SetLine(6);
    Slot(self, VAR_walkSound) = Real(50);
}

void zsl_Object_nelda_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_nelda_Step_0");
    GridWalk(self, other, true, frame);
}

void zsl_Object_nelda_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_nelda_Draw_64");
    DrawReadout(self, other, frame);
}

void zsl_Object_neldaSprite_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_neldaSprite_Step_0");
    FollowAndFace(self, kNeldaSprite, frame);
}

void zsl_Object_neldaSprite_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_neldaSprite_Draw_0");
    DrawDouble(self, kNeldaSprite, frame);
}

// The walker; alarmTime = 300; the first wander alarm.
void zsl_Object_tamsel_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_tamsel_Create_0");
    CreateWalker(self, frame);
    frame.SetLine(6);
    Slot(self, VAR_alarmTime) = Real(300);
    frame.SetLine(7);
    SetWanderAlarm(self, other);
}

// if (walking == 0) { aim one cell by choose(1, 2, 3, 4) (left, right, up, down); the wander alarm again; }
void zsl_Object_tamsel_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_tamsel_Alarm_0");
    frame.SetLine(1);
    if (!Equal(Slot(self, VAR_walking), Real(0))) return;
    frame.SetLine(2);
    Local one = Real(1), two = Real(2), three = Real(3), four = Real(4), d;
    ScriptValue* choices[] = {&one, &two, &three, &four};
    Math_Choose(&d, 4, choices);
    int32_t line = 3;
    for (int i = 0; i < 4; ++i) {
        frame.SetLine(line);
        if (Equal(d, Real(i + 1))) {
            frame.SetLine(line + 1);
            AimOneCell(self, kArrows[i].dx, kArrows[i].dy);
        }
        line += 3;
    }
    frame.SetLine(15);
    SetWanderAlarm(self, other);
}

void zsl_Object_tamsel_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_tamsel_Step_0");
    GridWalk(self, other, false, frame);
}

void zsl_Object_tamsel_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_tamsel_Draw_64");
    DrawReadout(self, other, frame);
}

// if (!instance_exists(tamsel)) { instance_destroy(); exit; } follow and face;
// if (y > nelda.y) depth = nelda.depth - 1; if (y < nelda.y) depth = nelda.depth + 1;
void zsl_Object_tamselSprite_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_tamselSprite_Step_0");
    frame.SetLine(1);
    if (!Exists(self, other, obj::tamsel)) {
        Destroy(self, other);
        return;
    }
    FollowAndFace(self, kTamselSprite, frame);
    frame.SetLine(10);
    if (Greater(GetBuiltin(self, BV_y), GetBuiltinOf(obj::nelda, BV_y))) {
        frame.SetLine(11);
        SetBuiltin(self, BV_depth, ScriptValue_SubReal(GetBuiltinOf(obj::nelda, BV_depth), 1));
    }
    frame.SetLine(12);
    if (Less(GetBuiltin(self, BV_y), GetBuiltinOf(obj::nelda, BV_y))) {
        frame.SetLine(13);
        SetBuiltin(self, BV_depth, ScriptValue_AddReal(GetBuiltinOf(obj::nelda, BV_depth), 1));
    }
}

void zsl_Object_tamselSprite_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_tamselSprite_Draw_0");
    DrawDouble(self, kTamselSprite, frame);
}

// image_xscale = 2; image_yscale = 2; if (instance_exists(nelda)) depth = nelda.depth + 1;
// wiggleRange = 0.05; wiggleMax = wiggleRange * 4; wiggle = random_range(0, wiggleRange); wiggleTime = 20;
// alarm_set(1, 1); alarm_set(0, wiggleTime); flash = 1; alarm_set(2, 5); collisionDone = 0; fade = 0;
// alarm_set(3, 30); objCam.followSpeed = 5; camWiggle = 4;
void zsl_Object_vorsk_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_vorsk_Create_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_image_xscale, Real(2));
    SetBuiltin(self, BV_image_yscale, Real(2));
    frame.SetLine(3);
    if (Exists(self, other, obj::nelda)) {
        frame.SetLine(4);
        SetBuiltin(self, BV_depth, ScriptValue_AddReal(GetBuiltinOf(obj::nelda, BV_depth), 1));
    }
    frame.SetLine(5);
    Slot(self, VAR_wiggleRange) = Real(0.05);
    frame.SetLine(6);
    Slot(self, VAR_wiggleMax) = ScriptValue_MulReal(Slot(self, VAR_wiggleRange), 4);
    frame.SetLine(7);
    Slot(self, VAR_wiggle) = Real(Math_RandomRange(0, Num(Slot(self, VAR_wiggleRange))));
    frame.SetLine(8);
    Slot(self, VAR_wiggleTime) = Real(20);
    frame.SetLine(9);
    SetAlarm(self, other, 1, Real(1));
    frame.SetLine(10);
    SetAlarm(self, other, 0, Slot(self, VAR_wiggleTime));
    frame.SetLine(11);
    Slot(self, VAR_flash) = Real(1);
    frame.SetLine(12);
    SetAlarm(self, other, 2, Real(5));
    frame.SetLine(13);
    Slot(self, VAR_collisionDone) = Real(0);
    frame.SetLine(14);
    Slot(self, VAR_fade) = Real(0);
    frame.SetLine(15);
    SetAlarm(self, other, 3, Real(30));
    frame.SetLine(16);
    SetSlotOn(obj::objCam, VAR_followSpeed, Real(5));
    frame.SetLine(17);
    Slot(self, VAR_camWiggle) = Real(4);
}

// stillCam.x = random_range(stillCam.originalX - camWiggle, stillCam.originalX + camWiggle);
// stillCam.y = random_range(stillCam.originalY - camWiggle / 4, stillCam.originalY + camWiggle / 4);
// wiggle = random_range(0, wiggleRange); alarm_set(0, 20);
void zsl_Object_vorsk_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_vorsk_Alarm_0");
    const double shake = Num(Slot(self, VAR_camWiggle));
    frame.SetLine(1);
    const double ox = Num(GetSlotOf(obj::stillCam, VAR_originalX));
    const double x = Math_RandomRange(ox - shake, ox + shake);
    SetBuiltinOn(obj::stillCam, BV_x, Real(x));
    frame.SetLine(2);
    const double oy = Num(GetSlotOf(obj::stillCam, VAR_originalY));
    const double y = Math_RandomRange(oy - shake / 4, oy + shake / 4);
    SetBuiltinOn(obj::stillCam, BV_y, Real(y));
    frame.SetLine(3);
    Slot(self, VAR_wiggle) = Real(Math_RandomRange(0, Num(Slot(self, VAR_wiggleRange))));
    frame.SetLine(4);
    SetAlarm(self, other, 0, Real(20));
}

// wiggleRange = 0;
void zsl_Object_vorsk_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_vorsk_Alarm_1");
    frame.SetLine(1);
    Slot(self, VAR_wiggleRange) = Real(0);
}

// flash = 0;
void zsl_Object_vorsk_Alarm_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_vorsk_Alarm_2");
    frame.SetLine(1);
    Slot(self, VAR_flash) = Real(0);
}

// if (instance_exists(nelda)) nelda.walkSound = 51;
void zsl_Object_vorsk_Alarm_3(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_vorsk_Alarm_3");
    frame.SetLine(1);
    if (Exists(self, other, obj::nelda)) {
        frame.SetLine(2);
        SetSlotOn(obj::nelda, VAR_walkSound, Real(51));
    }
}

// The levels climb and jitter; the encounter; the fade and the room change after it.
void zsl_Object_vorsk_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_vorsk_Step_0");
    const struct {
        GameVariable level;
        double target, amount;
    } levels[] = {{VAR_bleedLevel, 5, 0.00012}, {VAR_bloomLevel, 1, 0.00001}, {VAR_vignetteAlpha, 1, 0.0002}};
    int32_t line = 1;
    for (const auto& l : levels) {
        frame.SetLine(line++);
        Global(l.level) = Lerp(self, other, Global(l.level), l.target, l.amount);
    }
    for (const auto& l : levels) {
        frame.SetLine(line++);
        Global(l.level) += Slot(self, VAR_wiggle);
    }
    frame.SetLine(7);
    Slot(self, VAR_wiggle) = ScriptValue_RealSub(0, Slot(self, VAR_wiggle));
    frame.SetLine(8);
    Slot(self, VAR_wiggleRange) = Lerp(self, other, Slot(self, VAR_wiggleRange), Slot(self, VAR_wiggleMax), 0.0005);
    frame.SetLine(9);
    Local target = Real(obj::nelda), distance;
    Call(self, other, FN_distance_to_object, &distance, {&target});
    if (Less(distance, Real(20)) && Keyboard_Check(static_cast<int>(vk_enter)) &&
        Equal(Slot(self, VAR_collisionDone), Real(0))) {
        frame.SetLine(10);
        for (const auto& l : levels) Global(l.level) = Real(0);
        frame.SetLine(13);
        SetBuiltin(self, BV_sprite_index, Real(243));
        frame.SetLine(14);
        Destroy(self, other, Real(obj::vorskMus));
        frame.SetLine(15);
        PlaySound(self, other, Real(52), false);
        frame.SetLine(16);
        Slot(self, VAR_collisionDone) = Real(1);
    }
    frame.SetLine(18);
    if (!Equal(Slot(self, VAR_collisionDone), Real(1))) return;
    frame.SetLine(19);
    SetBuiltinOn(obj::nelda, BV_x, GetBuiltinOf(obj::nelda, BV_xprevious));
    frame.SetLine(20);
    SetBuiltinOn(obj::nelda, BV_y, GetBuiltinOf(obj::nelda, BV_yprevious));
    frame.SetLine(21);
    AdvanceFade(self, other);
    frame.SetLine(24);
    if (!Less(Slot(self, VAR_fade), Real(100))) {
        frame.SetLine(25);
        const bool first = Equal(Global(VAR_quenmar), Real(0));
        RoomGoto(self, other, Real(first ? room::room_noctaTeaser : room::room_hardBass));
    }
}

// if (flash == 1) the flash (sprite 244, alpha 0.5); if (collisionDone == 1) the fade (sprite 245, fade / 100).
void zsl_Object_vorsk_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_vorsk_Draw_64");
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_flash), Real(1))) {
        frame.SetLine(2);
        DrawOverScreen(self, other, 244, Real(0.5));
    }
    frame.SetLine(3);
    if (Equal(Slot(self, VAR_collisionDone), Real(1))) {
        frame.SetLine(4);
        DrawOverScreen(self, other, 245, ScriptValue_DivReal(Slot(self, VAR_fade), 100));
    }
}

}  // namespace secondgame

// The teaser rooms' staging: the light switch that darkens and lights the room and now and then
// calls vorsk in tamsel's place, the room light it places, the flash switch that replaces it, the
// door that answers with a sound, and the two objects that save and end the game once their
// room's sound has played out.
#include "Files/Run/RoomFlow.h"
#include "Files/Support/Support_Math.h"
#include "games/second/story/StoryCode.h"
#include "Files/Function/Function_MathValues.h"

namespace secondgame {

using namespace story;

namespace {

// Every oTamselRoom shows the sprite: 231 lit, 232 dark, 233 with vorsk.
void ShowRoom(double sprite) { SetBuiltinOn(obj::oTamselRoom, BV_sprite_index, Real(sprite)); }

// vorskCounter = random_range(0, vorskChance);
void DrawVorskCounter(CInstance* self) {
    Slot(self, VAR_vorskCounter) = Real(Math_RandomRange(0, Num(Slot(self, VAR_vorskChance))));
}

// The switch goes dark: the light's music moves to the corner, the room light goes.
void SwitchOff(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(4);
    ShowRoom(232);
    frame.SetLine(5);
    Slot(self, VAR_lit) = Real(0);
    frame.SetLine(6);
    Destroy(self, other, Real(obj::tamselMus));
    frame.SetLine(7);
    if (!Exists(self, other, obj::tamselLightMus)) {
        Local created = CreateOnLayer(self, other, Real(304), Real(112), Text("music"), obj::tamselLightMus);
    }
    frame.SetLine(8);
    if (Exists(self, other, obj::oRoomLight)) Destroy(self, other, Real(obj::oRoomLight));
    frame.SetLine(9);
    DrawVorskCounter(self);
}

// vorsk comes in tamsel's place, with its music and the flash switch; this switch goes.
void CallVorsk(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(12);
    ShowRoom(233);
    frame.SetLine(13);
    Local created = CreateAtDepth(self, other, GetBuiltinOf(obj::tamsel, BV_x), GetBuiltinOf(obj::tamsel, BV_y),
                                  GetBuiltinOf(obj::tamsel, BV_depth), obj::vorsk);
    frame.SetLine(14);
    Destroy(self, other, Real(obj::tamselSprite));
    frame.SetLine(15);
    Destroy(self, other, Real(obj::tamsel));
    frame.SetLine(16);
    Destroy(self, other, Real(obj::tamselMus));
    frame.SetLine(17);
    if (!Exists(self, other, obj::vorskMus)) {
        Local music = CreateOnLayer(self, other, GetBuiltinOf(obj::vorsk, BV_x), GetBuiltinOf(obj::vorsk, BV_y),
                                    Text("music"), obj::vorskMus);
    }
    frame.SetLine(18);
    Local flash = CreateOnLayer(self, other, GetBuiltin(self, BV_x), GetBuiltin(self, BV_y), GetBuiltin(self, BV_layer),
                                obj::vorskLightSwitch);
    frame.SetLine(19);
    Destroy(self, other);
}

// The switch lights the room: tamsel's music comes back to it, the room light is placed.
void SwitchOn(CInstance* self, CInstance* other, DebugFrameGuard& frame) {
    frame.SetLine(22);
    ShowRoom(231);
    frame.SetLine(23);
    Slot(self, VAR_lit) = Real(1);
    frame.SetLine(24);
    Destroy(self, other, Real(obj::tamselLightMus));
    frame.SetLine(25);
    if (!Exists(self, other, obj::tamselMus)) {
        Local created = CreateOnLayer(self, other, GetBuiltinOf(obj::tamsel, BV_x), GetBuiltinOf(obj::tamsel, BV_y),
                                      Text("music"), obj::tamselMus);
    }
    frame.SetLine(26);
    if (!Exists(self, other, obj::oRoomLight)) {
        Local created = CreateOnLayer(self, other, Real(320), Real(352), Text("light"), obj::oRoomLight);
    }
}

// collisionDone = 0;
void Rested(CInstance* self, const char* name) {
    DebugFrameGuard frame(name);
    frame.SetLine(1);
    Slot(self, VAR_collisionDone) = Real(0);
}

// if (!audio_is_playing(sound)) { global.gameFinished = 0; global.saveX = 5421; global.saveY = 348;
//     global.gateOpened = 0; global.skyDiscovered = 1; global.quenmar = 1; save(); game_end(); }
void LeaveWhenSilent(CInstance* self, CInstance* other, const char* name, double sound) {
    DebugFrameGuard frame(name);
    frame.SetLine(1);
    if (Playing(self, other, Real(sound))) return;
    const struct {
        GameVariable variable;
        double value;
    } values[] = {{VAR_gameFinished, 0}, {VAR_saveX, 5421},      {VAR_saveY, 348},
                  {VAR_gateOpened, 0},   {VAR_skyDiscovered, 1}, {VAR_quenmar, 1}};
    int32_t line = 2;
    for (const auto& v : values) {
        frame.SetLine(line++);
        Global(v.variable) = Real(v.value);
    }
    frame.SetLine(line++);
    calls::Save(self, other);
    frame.SetLine(line);
    Game_End(0, nullptr);
}

}  // namespace

// lit = 1; collisionDone = 0; alarmTime = 60; vorskChance = 13; vorskCounter = random_range(0, vorskChance);
void zsl_Object_oLightSwitch_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oLightSwitch_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_lit) = Real(1);
    frame.SetLine(2);
    Slot(self, VAR_collisionDone) = Real(0);
    frame.SetLine(3);
    Slot(self, VAR_alarmTime) = Real(60);
    frame.SetLine(4);
    Slot(self, VAR_vorskChance) = Real(13);
    frame.SetLine(5);
    DrawVorskCounter(self);
}

void zsl_Object_oLightSwitch_Alarm_0(CInstance* self, CInstance* other) {
    Rested(self, "zsl_Object_oLightSwitch_Alarm_0");
}

// vorskCounter = round(vorskCounter); when used: switch off, call vorsk or switch on; then
// if (!audio_is_playing(54)) audio_play_sound(54, 1, false); alarm_set(0, alarmTime); collisionDone = 1;
void zsl_Object_oLightSwitch_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oLightSwitch_Step_0");
    frame.SetLine(1);
    Slot(self, VAR_vorskCounter) = Round(self, other, Slot(self, VAR_vorskCounter));
    frame.SetLine(2);
    if (!Used(self, other)) return;
    frame.SetLine(3);
    const bool lit = Equal(Slot(self, VAR_lit), Real(1));
    Local threshold = ScriptValue_SubReal(Slot(self, VAR_vorskChance), 1);
    if (lit && Less(Slot(self, VAR_vorskCounter), threshold)) {
        SwitchOff(self, other, frame);
    } else if (lit) {
        frame.SetLine(11);
        CallVorsk(self, other, frame);
    } else {
        frame.SetLine(21);
        SwitchOn(self, other, frame);
    }
    frame.SetLine(28);
    if (!Playing(self, other, Real(54))) PlaySound(self, other, Real(54), false);
    frame.SetLine(29);
    SetAlarm(self, other, 0, Slot(self, VAR_alarmTime));
    frame.SetLine(30);
    Slot(self, VAR_collisionDone) = Real(1);
}

// Empty: the switch is invisible.
void zsl_Object_oLightSwitch_Draw_0(CInstance*, CInstance*) {}
void zsl_Object_oLightSwitch_Draw_64(CInstance*, CInstance*) {}

// event_inherited(); Light_Range = 1024; Light_Intensity = 1; Light_Color = 0xFFFFFFFF;
void zsl_Object_oRoomLight_PreCreate_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oRoomLight_PreCreate_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    Slot(self, VAR_Light_Range) = Real(1024);
    frame.SetLine(3);
    Slot(self, VAR_Light_Intensity) = Real(1);
    frame.SetLine(4);
    Slot(self, VAR_Light_Color) = ScriptValue::Int64(4294967295LL);
}

// lit = 0; collisionDone = 0; alarmTime = 20; flashTime = 2; image_xscale = 2; image_yscale = 2;
void zsl_Object_vorskLightSwitch_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_vorskLightSwitch_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_lit) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_collisionDone) = Real(0);
    frame.SetLine(3);
    Slot(self, VAR_alarmTime) = Real(20);
    frame.SetLine(4);
    Slot(self, VAR_flashTime) = Real(2);
    frame.SetLine(5);
    SetBuiltin(self, BV_image_xscale, Real(2));
    SetBuiltin(self, BV_image_yscale, Real(2));
}

void zsl_Object_vorskLightSwitch_Alarm_0(CInstance* self, CInstance* other) {
    Rested(self, "zsl_Object_vorskLightSwitch_Alarm_0");
}

// lit = 0;
void zsl_Object_vorskLightSwitch_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_vorskLightSwitch_Alarm_1");
    frame.SetLine(1);
    Slot(self, VAR_lit) = Real(0);
}

// When used: if (lit == 0) lit = 1; audio_play_sound(54, 1, false); alarm_set(0, alarmTime);
// alarm_set(1, flashTime); collisionDone = 1;
void zsl_Object_vorskLightSwitch_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_vorskLightSwitch_Step_0");
    frame.SetLine(1);
    if (!Used(self, other)) return;
    frame.SetLine(2);
    if (Equal(Slot(self, VAR_lit), Real(0))) Slot(self, VAR_lit) = Real(1);
    frame.SetLine(3);
    PlaySound(self, other, Real(54), false);
    frame.SetLine(4);
    SetAlarm(self, other, 0, Slot(self, VAR_alarmTime));
    frame.SetLine(5);
    SetAlarm(self, other, 1, Slot(self, VAR_flashTime));
    frame.SetLine(6);
    Slot(self, VAR_collisionDone) = Real(1);
}

// if (lit == 1) draw_sprite_stretched_ext(244, 0, 0, 0, global.resWidth, global.resHeight, c_white, 0.5);
void zsl_Object_vorskLightSwitch_Draw_64(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_vorskLightSwitch_Draw_64");
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_lit), Real(1))) DrawOverScreen(self, other, 244, Real(0.5));
}

// Empty: the switch is invisible.
void zsl_Object_vorskLightSwitch_Draw_0(CInstance*, CInstance*) {}

// collisionDone = 0; alarmTime = 20;
void zsl_Object_doorSound_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_doorSound_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_collisionDone) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_alarmTime) = Real(20);
}

void zsl_Object_doorSound_Alarm_0(CInstance* self, CInstance* other) { Rested(self, "zsl_Object_doorSound_Alarm_0"); }

// When used: var k = choose(0, 1); if (k == 0) audio_play_sound(54, 1, false);
// if (k == 1) audio_play_sound(53, 1, false); alarm_set(0, alarmTime); collisionDone = 1;
void zsl_Object_doorSound_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_doorSound_Step_0");
    frame.SetLine(1);
    if (!Used(self, other)) return;
    frame.SetLine(2);
    Local zero = Real(0), one = Real(1), k;
    ScriptValue* choices[] = {&zero, &one};
    Math_Choose(&k, 2, choices);
    frame.SetLine(3);
    if (Equal(k, Real(0))) PlaySound(self, other, Real(54), false);
    frame.SetLine(4);
    if (Equal(k, Real(1))) PlaySound(self, other, Real(53), false);
    frame.SetLine(5);
    SetAlarm(self, other, 0, Slot(self, VAR_alarmTime));
    frame.SetLine(6);
    Slot(self, VAR_collisionDone) = Real(1);
}

void zsl_Object_teaserLeave_Step_0(CInstance* self, CInstance* other) {
    LeaveWhenSilent(self, other, "zsl_Object_teaserLeave_Step_0", 29);
}

void zsl_Object_hardBassLeave_Step_0(CInstance* self, CInstance* other) {
    LeaveWhenSilent(self, other, "zsl_Object_hardBassLeave_Step_0", 28);
}

}  // namespace secondgame

#pragma once
// What the story's objects share beyond the world's helpers: held keys, free cells, the fade that
// the endings and the apparition run, and the full-screen pictures they draw over the GUI.

#include "Files/IO/IO_Input.h"
#include "Files/Motion/CollisionQueries.h"
#include "games/second/player/PlayerCalls.h"
#include "games/second/world/WorldCode.h"

namespace secondgame::story {

using calls::Lerp;
using calls::Num;
using calls::Playing;
using calls::PlaySound;
using calls::RoomGoto;
using world::Destroy;
using world::Meets;
using world::SetAlarm;

constexpr double kWhite = 16777215;

// round(value)
inline ScriptValue Round(CInstance* self, CInstance* other, const ScriptValue& value) {
    Local v = value, rounded;
    Call(self, other, FN_round, &rounded, {&v});
    return rounded;
}

// fade = lerp(fade, 100, 0.01); fade += 0.5; fade = round(fade);
inline void AdvanceFade(CInstance* self, CInstance* other) {
    ScriptValue& fade = Slot(self, VAR_fade);
    fade = Lerp(self, other, fade, 100, 0.01);
    fade += 0.5;
    fade = Round(self, other, fade);
}

// draw_sprite_stretched_ext(sprite, 0, 0, 0, global.resWidth, global.resHeight, c_white, alpha);
inline void DrawOverScreen(CInstance* self, CInstance* other, double sprite, const ScriptValue& alpha) {
    Local s = Real(sprite), frameIndex = Real(0), left = Real(0), top = Real(0), width = Global(VAR_resWidth),
          height = Global(VAR_resHeight), colour = Real(kWhite), a = alpha, ignored;
    Call(self, other, FN_draw_sprite_stretched_ext, &ignored,
         {&s, &frameIndex, &left, &top, &width, &height, &colour, &a});
}

// instance_exists(object)
inline bool Exists(CInstance* self, CInstance* other, int32_t object) {
    return ZSL_instance_exists(self, other, object);
}

// instance_create_depth(x, y, depth, object) and instance_create_layer(x, y, layer, object).
inline ScriptValue CreateAtDepth(CInstance* self, CInstance* other, const ScriptValue& x, const ScriptValue& y,
                                 const ScriptValue& depth, int32_t object) {
    Local cx = x, cy = y, d = depth, o = Real(object), created;
    Call(self, other, FN_instance_create_depth, &created, {&cx, &cy, &d, &o});
    return created;
}
inline ScriptValue CreateOnLayer(CInstance* self, CInstance* other, const ScriptValue& x, const ScriptValue& y,
                                 const ScriptValue& layer, int32_t object) {
    Local cx = x, cy = y, l = layer, o = Real(object), created;
    Call(self, other, FN_instance_create_layer, &created, {&cx, &cy, &l, &o});
    return created;
}

// keyboard_check(vk_enter) && collisionDone == 0 && place_meeting(x, y, nelda): a teaser object used.
inline bool Used(CInstance* self, CInstance* other) {
    return Keyboard_Check(static_cast<int>(vk_enter)) && Equal(Slot(self, VAR_collisionDone), Real(0)) &&
           Meets(self, other, obj::nelda);
}

}  // namespace secondgame::story

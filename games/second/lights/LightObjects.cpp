// The objects rooms place to use the lights: the world's controller, the renderer that composes and
// draws the shadow map, the light objects of the five kinds (two of them following a figure), the
// shadow casters (a still block, a flickering fire and a raven that comes and goes), and the zone
// that follows the camera.
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Function_Instance.h"
#include "games/second/lights/LightCode.h"

namespace secondgame {

using namespace lights;

namespace {

void SetVariable(CInstance* self, GameVariable slot, const char* text) {
    Local value = Text(text);
    Slot(self, slot) = value;
}

// The comparison is against the name the PreCreate events store, so a kind added there needs the
// same spelling in a branch of obj_light's Create.
bool TypeIs(CInstance* self, const char* name) {
    Local text = Text(name);
    return Equal(Slot(self, VAR_Light_Type), text);
}

void SetAlarm(Code& code, int alarm, double steps) { Drop(code(FN_alarm_set, alarm, steps)); }

// The result can carry a fraction, so positions and alarm times drawn from it aren't whole numbers
// in general.
double RandomRange(Code& code, double low, double high) { return code.N(FN_random_range, low, high); }

// polygon = polygon_from_instance(id);
void PolygonFromSelf(CInstance* self, CInstance* other) {
    // The polygon is a snapshot of the instance at the time of the call. A caster that moves has
    // to call this again, which the fire and the raven do in their Step events.
    Code code(self, other);
    Slot(self, VAR_polygon) = code.Run(zsl_Script_polygon_from_instance, static_cast<double>(self->id));
}

}  // namespace

// Variable definitions.
void zsl_Object_obj_light_PreCreate_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_PreCreate_0");
    frame.SetLine(1);
    // Inherited definitions run first so that the assignments below win. The specialised lights
    // keep the same order, and overwrite only what differs for their kind.
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    SetVariable(self, VAR_Light_Type, "Point Light");
    Slot(self, VAR_Light_Color) = Real(4294967295.0);
    Slot(self, VAR_Light_Range) = Real(768);
    Slot(self, VAR_Light_Intensity) = Real(1.3);
    Slot(self, VAR_Light_Shadow_Length) = Real(512);
    Slot(self, VAR_Light_Angle) = Real(0);
    Slot(self, VAR_Light_Direction) = Real(0);
    Slot(self, VAR_Light_Width) = Real(256);
    // Used as a sprite index, in spite of the name: Create hands it to sprite_get_texture. The
    // value -4 stands for no sprite and leaves the record's texture field alone.
    Slot(self, VAR_LUT_Intensity) = Real(-4);
}

void zsl_Object_obj_spot_light_PreCreate_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_spot_light_PreCreate_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    SetVariable(self, VAR_Light_Type, "Spot Light");
    Slot(self, VAR_Light_Color) = Real(3925868543.0);
    Slot(self, VAR_Light_Angle) = Real(45);
    // Zero keeps the beam still. A true value makes the spot light's Create take its direction
    // from the instance's image angle, and its Step turn it.
    Slot(self, VAR_Rotate) = Real(0);
}

void zsl_Object_obj_area_light_PreCreate_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_area_light_PreCreate_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    SetVariable(self, VAR_Light_Type, "Area Light");
    Slot(self, VAR_Light_Color) = Real(4278386602.0);
}

void zsl_Object_obj_line_light_PreCreate_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_line_light_PreCreate_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    SetVariable(self, VAR_Light_Type, "Line Light");
    Slot(self, VAR_Light_Color) = Real(4281074431.0);
    // Set after the inherited event, so it replaces a width given there, such as the 256 of
    // obj_light.
    Slot(self, VAR_Light_Width) = Real(512);
}

void zsl_Object_obj_directional_light_PreCreate_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_directional_light_PreCreate_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    SetVariable(self, VAR_Light_Type, "Directional Light");
}

void zsl_Object_obj_shadow_caster_PreCreate_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_shadow_caster_PreCreate_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    // A default for casters; it has to follow the inherited event for the same reason as in the
    // lights.
    Slot(self, VAR_shadow_length) = Real(32000);
}

void zsl_Object_obj_lighting_init_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_lighting_init_Create_0");
    Code code(self, other);
    frame.SetLine(1);
    Drop(code.Run(zsl_Script_lighting_global));
}

void zsl_Object_obj_lighting_init_Destroy_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_lighting_init_Destroy_0");
    Code code(self, other);
    frame.SetLine(1);
    Drop(code.Run(zsl_Script_lighting_free));
}

void zsl_Object_obj_light_renderer_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_renderer_Create_0");
    frame.SetLine(1);
    // Counts steps since the shadow map was last composed. Step raises it, and Draw compares it
    // with the global delay and sets it back to zero.
    Slot(self, VAR_tick) = Real(0);
    frame.SetLine(2);
    // A true value forces a new composition at the next Draw, whatever the count says.
    Slot(self, VAR_dirty) = Real(0);
}

void zsl_Object_obj_light_renderer_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_renderer_Step_0");
    frame.SetLine(1);
    Slot(self, VAR_tick) += 1;
}

void zsl_Object_obj_light_renderer_Draw_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_renderer_Draw_0");
    Code code(self, other);
    frame.SetLine(1);
    // The map is composed again when it was asked for, when enough steps have passed, or when
    // there is no usable surface. With a delay of 2, a count of 1 skips and a count of 2 composes,
    // so it happens every second step. The Defined test must stay before surface_exists, so that
    // an unset global is never passed to it. Surfaces are volatile in GameMaker, hence the check
    // at every draw.
    const bool due = Truth(Slot(self, VAR_dirty)) || !Less(Slot(self, VAR_tick), Global(VAR_lightUpdateFrameDelay)) ||
                     !Defined(Global(VAR_worldShadowMap)) ||
                     code.N(FN_surface_exists, Global(VAR_worldShadowMap)) < 0.5;
    bool ready;
    if (due) {
        frame.SetLine(2);
        // The script's own result decides whether there is a map to draw in this event.
        ready = Truth(Local(code.Run(zsl_Script_composite_shadow_map, Global(VAR_worldLights))));
        // Both are cleared even if the composition reports failure. If that leaves no surface, the
        // tests above make the next Draw due again without waiting for the count.
        Slot(self, VAR_dirty) = Real(0);
        Slot(self, VAR_tick) = Real(0);
    } else {
        frame.SetLine(3);
        ready = code.N(FN_surface_exists, Global(VAR_worldShadowMap)) > 0.5;
    }
    if (ready) {
        frame.SetLine(4);
        // The camera comes back as an array whose first two elements give the position at which
        // the map is drawn. It is held in a local because both elements are read from it.
        Local camera = code.Run(zsl_Script_lighting_get_active_camera);
        Drop(code.Run(zsl_Script_draw_shadow_map, ElementN(camera, 0), ElementN(camera, 1)));
    }
}

void zsl_Object_obj_light_renderer_Draw_73(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_renderer_Draw_73");
    Code code(self, other);
    frame.SetLine(1);
    // This is the Draw End event, which GameMaker runs after the ordinary Draw events, so the
    // debug shapes land over the shadow map drawn in Draw.
    if (Truth(Global(VAR_debugShadowCasters))) Drop(code.Run(zsl_Script_lighting_debug_shadow_casters, 65535));
}

void zsl_Object_obj_light_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_Create_0");
    Code code(self, other);
    const double x = ScriptValue_ToReal(GetBuiltin(self, BV_x)), y = ScriptValue_ToReal(GetBuiltin(self, BV_y));
    // Returns a reference to the slot, so the value is read in place when the arguments are
    // gathered.
    auto v = [&](GameVariable slot) -> const ScriptValue& { return Slot(self, slot); };
    frame.SetLine(1);
    // Stays at -1 when no kind matches, and the instance then keeps the sprite it has.
    double sprite = -1;
    // Set for the kinds whose sprite is turned to Light_Direction. The spot light is left out: its
    // own Create may still read the image angle it was placed with, which turning would overwrite.
    bool turn = false;
    if (TypeIs(self, "Point Light")) {
        Slot(self, VAR_light) = code.Run(zsl_Script_light_create_point, x, y, v(VAR_Light_Shadow_Length),
                                         v(VAR_Light_Color), v(VAR_Light_Range), v(VAR_Light_Intensity));
        sprite = 221;
    } else if (TypeIs(self, "Spot Light")) {
        // The creators agree on the first six arguments and differ after them: a spot light adds
        // angle and direction, area and line lights add width and direction, and a directional
        // light adds direction alone. The order matters, as they are passed by position.
        Slot(self, VAR_light) =
            code.Run(zsl_Script_light_create_spot, x, y, v(VAR_Light_Shadow_Length), v(VAR_Light_Color),
                     v(VAR_Light_Range), v(VAR_Light_Intensity), v(VAR_Light_Angle), v(VAR_Light_Direction));
        sprite = 227;
    } else if (TypeIs(self, "Area Light")) {
        Slot(self, VAR_light) =
            code.Run(zsl_Script_light_create_area, x, y, v(VAR_Light_Shadow_Length), v(VAR_Light_Color),
                     v(VAR_Light_Range), v(VAR_Light_Intensity), v(VAR_Light_Width), v(VAR_Light_Direction));
        sprite = 225;
        turn = true;
    } else if (TypeIs(self, "Directional Light")) {
        Slot(self, VAR_light) =
            code.Run(zsl_Script_light_create_directional, x, y, v(VAR_Light_Shadow_Length), v(VAR_Light_Color),
                     v(VAR_Light_Range), v(VAR_Light_Intensity), v(VAR_Light_Direction));
        sprite = 224;
        turn = true;
    } else if (TypeIs(self, "Line Light")) {
        Slot(self, VAR_light) =
            code.Run(zsl_Script_light_create_line, x, y, v(VAR_Light_Shadow_Length), v(VAR_Light_Color),
                     v(VAR_Light_Range), v(VAR_Light_Intensity), v(VAR_Light_Width), v(VAR_Light_Direction));
        sprite = 226;
        turn = true;
    }
    if (sprite >= 0) SetBuiltin(self, BV_sprite_index, Real(sprite));
    if (turn) SetBuiltin(self, BV_image_angle, Slot(self, VAR_Light_Direction));
    frame.SetLine(2);
    // Must come after the branches above, because the texture is written into the record they
    // create.
    if (!Equal(Slot(self, VAR_LUT_Intensity), Real(-4))) {
        Local texture = code(FN_sprite_get_texture, Slot(self, VAR_LUT_Intensity), 0);
        code.Set(Slot(self, VAR_light), LIGHT_LUT_TEXTURE, texture);
    }
    frame.SetLine(3);
    // Done last, so the record already has its texture when it joins the world's lights.
    Drop(code.Run(zsl_Script_light_add_to_world, Slot(self, VAR_light)));
}

// The record is destroyed once: here, or by the clean-up of an instance that leaves with its room.
void zsl_Object_obj_light_Destroy_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_Destroy_0");
    Code code(self, other);
    frame.SetLine(1);
    // The record leaves the world before it is destroyed, so the world isn't left with a handle to
    // a dead list.
    Drop(code.Run(zsl_Script_light_remove_from_world, Slot(self, VAR_light)));
    frame.SetLine(2);
    Drop(code.Run(zsl_Script_light_destroy, Slot(self, VAR_light)));
    frame.SetLine(3);
    // GameMaker runs Clean Up after Destroy as well. The undefined value tells that event the
    // record is already gone; list indices get reused, so a second destroy could hit some other
    // list.
    Slot(self, VAR_light) = ScriptValue();
}

void zsl_Object_obj_light_CleanUp_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_light_CleanUp_0");
    Code code(self, other);
    frame.SetLine(1);
    Drop(code.Run(zsl_Script_light_remove_from_world, Slot(self, VAR_light)));
    frame.SetLine(2);
    // Still defined only if Destroy didn't run, as when the room ends. The record is then
    // destroyed here instead.
    if (Defined(Slot(self, VAR_light))) {
        Drop(code.Run(zsl_Script_light_destroy, Slot(self, VAR_light)));
        Slot(self, VAR_light) = ScriptValue();
    }
}

void zsl_Object_obj_spot_light_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_spot_light_Create_0");
    Code code(self, other);
    frame.SetLine(1);
    // Creates the record that the direction below is written to, so it can't be moved down.
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    // A turning light starts from the angle the instance was placed with, replacing the
    // Light_Direction given to the creator.
    if (Truth(Slot(self, VAR_Rotate)))
        code.Set(Slot(self, VAR_light), LIGHT_DIRECTION, GetBuiltin(self, BV_image_angle));
}

void zsl_Object_obj_spot_light_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_spot_light_Step_0");
    Code code(self, other);
    frame.SetLine(1);
    // The angle is kept in the record alone and isn't wrapped here. At 0.1 degrees a step, a full
    // turn takes 3600 steps.
    if (Truth(Slot(self, VAR_Rotate)))
        code.Set(Slot(self, VAR_light), LIGHT_DIRECTION, code.GetN(Slot(self, VAR_light), LIGHT_DIRECTION) + 0.1);
}

void zsl_Object_oMirvoLight_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oMirvoLight_Step_0");
    Code code(self, other);
    frame.SetLine(1);
    // Only the record moves; the light's own instance stays where it was placed.
    code.Set(Slot(self, VAR_light), LIGHT_X, GetBuiltinOf(obj::mirvo, BV_x));
    frame.SetLine(2);
    // Room y grows downwards, so this puts the light 10 pixels above the figure's origin.
    code.Set(Slot(self, VAR_light), LIGHT_Y, ScriptValue_ToReal(GetBuiltinOf(obj::mirvo, BV_y)) - 10);
}

void zsl_Object_oJumpLight_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oJumpLight_Step_0");
    Code code(self, other);
    frame.SetLine(1);
    // For any other value of the global, the light stays as it is.
    if (!Equal(Global(VAR_suicide), Real(1))) return;
    frame.SetLine(2);
    // While the jumping figure exists the light follows it, and the event ends before the
    // replacement below.
    if (ZSL_instance_exists(self, other, obj::obj_suicideJump)) {
        frame.SetLine(3);
        code.Set(Slot(self, VAR_light), LIGHT_X, GetBuiltinOf(obj::obj_suicideJump, BV_x));
        code.Set(Slot(self, VAR_light), LIGHT_Y, GetBuiltinOf(obj::obj_suicideJump, BV_y));
        return;
    }
    frame.SetLine(5);
    // The old record has to go before the slot is overwritten, since the slot holds the handle
    // needed to remove and destroy it.
    Drop(code.Run(zsl_Script_light_remove_from_world, Slot(self, VAR_light)));
    Drop(code.Run(zsl_Script_light_destroy, Slot(self, VAR_light)));
    frame.SetLine(7);
    // GameMaker keeps red in the low byte and blue in the third, so this gives 85 + 255 * 65536 =
    // 16711765.
    const double colour = code.N(FN_make_colour_rgb, 85, 0, 255);
    // The arguments follow the point light's order in obj_light's Create: shadow length 512,
    // colour, range 500, intensity 0.9. The position is this instance's own, not the figure's.
    Slot(self, VAR_light) =
        code.Run(zsl_Script_light_create_point, GetBuiltin(self, BV_x), GetBuiltin(self, BV_y), 512, colour, 500, 0.9);
    frame.SetLine(8);
    SetBuiltin(self, BV_sprite_index, Real(221));
}

void zsl_Object_obj_shadow_caster_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_shadow_caster_Create_0");
    frame.SetLine(1);
    // Casters built on this event must run it before their own setup, or these resets would wipe
    // the polygon and flags they have just stored.
    Slot(self, VAR_polygon) = ScriptValue();
    // An integer rather than a real, as the caster bits are combined in it.
    Slot(self, VAR_flags) = ScriptValue::Int64(0);
    Slot(self, VAR_cached_polygon_area) = ScriptValue();
    Slot(self, VAR_outside_active_camera) = Real(0);
    Slot(self, VAR_last_camera) = ScriptValue();
}

void zsl_Object_oLightBlock_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_oLightBlock_Create_0");
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    PolygonFromSelf(self, other);
    frame.SetLine(3);
    // Ors the bit in and keeps others that are set. From the zero of the inherited event the
    // result is 1.
    Slot(self, VAR_flags) |= CASTER_FLAG_STATIC;
}

void zsl_Object_caster_bonFire_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_caster_bonFire_Create_0");
    Code code(self, other);
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    PolygonFromSelf(self, other);
    frame.SetLine(3);
    // The resting place is remembered because the alarm moves the instance itself, and each jump
    // is measured from here.
    Slot(self, VAR_originalX) = GetBuiltin(self, BV_x);
    Slot(self, VAR_originalY) = GetBuiltin(self, BV_y);
    Slot(self, VAR_alarmTime) = Real(30);
    frame.SetLine(6);
    SetAlarm(code, 0, Num(Slot(self, VAR_alarmTime)));
}

void zsl_Object_caster_bonFire_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_caster_bonFire_Alarm_0");
    Code code(self, other);
    const double x0 = Num(Slot(self, VAR_originalX)), y0 = Num(Slot(self, VAR_originalY));
    frame.SetLine(1);
    // Picked around the original place and not the current one, so the fire flickers without
    // drifting. With an original x of 100 the result lies between 68 and 132.
    SetBuiltin(self, BV_x, Real(RandomRange(code, x0 - 32, x0 + 32)));
    frame.SetLine(2);
    SetBuiltin(self, BV_y, Real(RandomRange(code, y0 - 32, y0 + 32)));
    frame.SetLine(3);
    // An alarm fires once, so it is set again here to keep the flicker going every alarmTime
    // steps.
    SetAlarm(code, 0, Num(Slot(self, VAR_alarmTime)));
}

void zsl_Object_caster_bonFire_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_caster_bonFire_Step_0");
    frame.SetLine(1);
    // Rebuilt every step, so that the shadow follows the last jump; the alarm changes the position
    // but not the polygon.
    PolygonFromSelf(self, other);
}

void zsl_Object_caster_raven_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_caster_raven_Create_0");
    Code code(self, other);
    frame.SetLine(1);
    ZSL_event_inherited(self, other);
    frame.SetLine(2);
    PolygonFromSelf(self, other);
    frame.SetLine(3);
    Slot(self, VAR_originalX) = GetBuiltin(self, BV_x);
    Slot(self, VAR_originalY) = GetBuiltin(self, BV_y);
    Slot(self, VAR_alarmTime) = Real(30);
    frame.SetLine(6);
    // A random first delay of up to 30 steps keeps several ravens from vanishing at the same
    // moment.
    SetAlarm(code, 0, RandomRange(code, 0, Num(Slot(self, VAR_alarmTime))));
}

void zsl_Object_caster_raven_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_caster_raven_Alarm_0");
    Code code(self, other);
    frame.SetLine(1);
    // The raven goes away by moving to the room's origin. The instance stays alive, so its alarms
    // and Step go on running.
    SetBuiltin(self, BV_x, Real(0));
    SetBuiltin(self, BV_y, Real(0));
    frame.SetLine(3);
    // Alarm 1 brings it back after 1 to 30 steps. The two alarms set each other in turn, and
    // dropping either call would stop the cycle.
    SetAlarm(code, 1, RandomRange(code, 1, Num(Slot(self, VAR_alarmTime))));
}

void zsl_Object_caster_raven_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_caster_raven_Alarm_1");
    Code code(self, other);
    frame.SetLine(1);
    SetBuiltin(self, BV_x, Slot(self, VAR_originalX));
    SetBuiltin(self, BV_y, Slot(self, VAR_originalY));
    frame.SetLine(3);
    // The stay is much shorter than the absence: with an alarmTime of 30, the upper limit is 30 /
    // 6 = 5 steps.
    SetAlarm(code, 0, RandomRange(code, 0, Num(Slot(self, VAR_alarmTime)) / 6));
}

void zsl_Object_caster_raven_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_caster_raven_Step_0");
    frame.SetLine(1);
    // Needed after each move between the origin and the resting place, as the polygon doesn't
    // follow the instance by itself.
    PolygonFromSelf(self, other);
}

void zsl_Object_lightCheck_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_lightCheck_Step_0");
    frame.SetLine(1);
    // The zone takes the camera object's position afresh each step, so it trails any camera
    // movement made later in the same step.
    SetBuiltin(self, BV_x, GetBuiltinOf(obj::objCam, BV_x));
    frame.SetLine(2);
    SetBuiltin(self, BV_y, GetBuiltinOf(obj::objCam, BV_y));
    frame.SetLine(3);
    // The scale multiplies the sprite's size, and with it the collision mask: a sprite 16 pixels
    // wide would cover 16 * 64 = 1024 pixels.
    SetBuiltin(self, BV_image_xscale, Real(64));
    frame.SetLine(4);
    SetBuiltin(self, BV_image_yscale, Real(64));
}

// Events with nothing in them return at once and push no frame.
void zsl_Object_oLight_Create_0(CInstance*, CInstance*) {}
void zsl_Object_oLight_Draw_0(CInstance*, CInstance*) {}
// Mouse events 60 and 61 are GameMaker's wheel up and wheel down; turning the wheel has no effect
// on this light.
void zsl_Object_obj_directional_light_Mouse_60(CInstance*, CInstance*) {}
void zsl_Object_obj_directional_light_Mouse_61(CInstance*, CInstance*) {}

}  // namespace secondgame

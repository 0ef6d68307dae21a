/*
 * Script calls on particles arrive here and leave as calls on the particle types, systems,
 * emitters and effects. Each handler reads its arguments by position, converts them and forwards
 * them, keeping no state of its own. Handlers that return something write it to the result; the
 * others leave the result as the caller set it. The tables at the end tie script names to
 * handlers, and the number in a row has to agree with the arguments its handler reads.
 */
#include "Files/Particle/Function_Particle.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Particle/Effects.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Room/Function_LayerCommon.h"

namespace {

using Args = ScriptValue*;

// Positions count from 0, after the script's own order. Nothing here compares i with the number of
// arguments passed, so a handler may read only what its table row asks for.
int32_t I(const Args args, int i) { return VLGetInt32(args, i); }
float F(const Args args, int i) { return VLGetFloat(args, i); }
bool B(const Args args, int i) { return VLGetBool(args, i); }

// ---- types -----------------------------------------------------------------------------------

void F_PartTypeCreate(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    Result_SetReal(result, ParticleType_Create());
}
void F_PartTypeDestroy(ScriptValue&, CInstance*, CInstance*, int, Args args) { ParticleType_Destroy(I(args, 0)); }
void F_PartTypeExists(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    Result_SetBool(result, ParticleType_Exists(I(args, 0)));
}
void F_PartTypeClear(ScriptValue&, CInstance*, CInstance*, int, Args args) { ParticleType_Clear(I(args, 0)); }
// The shape number is passed on as it comes; the drawing code skips a spriteless type whose shape
// is outside 0..kParticleShapeCount - 1.
void F_PartTypeShape(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetShape(I(args, 0), I(args, 1));
}
// The flags keep the script's order. The drawing reads animate and stretch to choose the frame:
// stretch spreads the whole animation over a particle's life, and without it the frame advances by
// one a step.
void F_PartTypeSprite(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetSprite(I(args, 0), I(args, 1), B(args, 2), B(args, 3), B(args, 4));
}
// Size, speed, direction and orientation share one argument order after the type: minimum,
// maximum, change per step, wiggle.
void F_PartTypeSize(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetSize(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
void F_PartTypeScale(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetScale(I(args, 0), F(args, 1), F(args, 2));
}
// Minimum and maximum are read as whole numbers, because a life is counted in steps.
void F_PartTypeLife(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetLife(I(args, 0), I(args, 1), I(args, 2));
}
// Here and in part_type_death the number of particles comes before the type to make. Both are
// plain integers, so the compiler would not notice a swap.
void F_PartTypeStep(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetStep(I(args, 0), I(args, 1), I(args, 2));
}
void F_PartTypeDeath(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetDeath(I(args, 0), I(args, 1), I(args, 2));
}
void F_PartTypeSpeed(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetSpeed(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
void F_PartTypeDirection(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetDirection(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
// The extra last flag makes the angle relative: the drawing then adds the particle's direction, so
// an angle of 10 on a particle heading 90 is drawn at 100.
void F_PartTypeOrientation(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetOrientation(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), B(args, 5));
}
// The amount comes first, then the direction in degrees.
void F_PartTypeGravity(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetGravity(I(args, 0), F(args, 1), F(args, 2));
}
void F_PartTypeColourMix(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetColourMix(I(args, 0), I(args, 1), I(args, 2));
}
// The six numbers are minimum and maximum pairs, channel by channel: red, green, then blue. They
// are not two whole colours.
void F_PartTypeColourRGB(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetColourRGB(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4), I(args, 5), I(args, 6));
}
// Pairs as in the RGB call, for hue, saturation and value.
void F_PartTypeColourHSV(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetColourHSV(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4), I(args, 5), I(args, 6));
}
void F_PartTypeColour1(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetColour1(I(args, 0), I(args, 1));
}
void F_PartTypeColour2(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetColour2(I(args, 0), I(args, 1), I(args, 2));
}
// Also serves the names without a number, part_type_color and part_type_colour, so those need all
// three colours.
void F_PartTypeColour3(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetColour3(I(args, 0), I(args, 1), I(args, 2), I(args, 3));
}
void F_PartTypeAlpha1(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetAlpha1(I(args, 0), F(args, 1));
}
void F_PartTypeAlpha2(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetAlpha2(I(args, 0), F(args, 1), F(args, 2));
}
// Also serves plain part_type_alpha. Alphas are fractions, 1 being opaque, so they are read as
// floats where colours are read as integers.
void F_PartTypeAlpha3(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetAlpha3(I(args, 0), F(args, 1), F(args, 2), F(args, 3));
}
// True selects additive blending, which the drawing switches on and off as neighbouring particles
// differ.
void F_PartTypeBlend(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleType_SetBlend(I(args, 0), B(args, 1));
}

// ---- systems ---------------------------------------------------------------------------------

void F_PartSystemCreate(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    Result_SetReal(result, ParticleSystem_Create(-1, true));
}
void F_PartSystemDestroy(ScriptValue&, CInstance*, CInstance*, int, Args args) { ParticleSystem_Destroy(I(args, 0)); }
void F_PartSystemExists(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    Result_SetBool(result, ParticleSystem_Exists(I(args, 0)));
}
void F_PartSystemClear(ScriptValue&, CInstance*, CInstance*, int, Args args) { ParticleSystem_Clear(I(args, 0)); }
// True draws from the start of the particle array to its end, false the other way round, which
// decides which of two overlapping particles lies on top.
void F_PartSystemDrawOrder(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleSystem_SetDrawOrder(I(args, 0), B(args, 1));
}
// Read as a float, so fractional depths reach the system; drawing by depth matches them to within
// 0.01.
void F_PartSystemDepth(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleSystem_SetDepth(I(args, 0), F(args, 1));
}
// The position is an offset added to each particle as it is drawn, so moving the system moves
// particles that already exist.
void F_PartSystemPosition(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleSystem_SetPosition(I(args, 0), F(args, 1), F(args, 2));
}
// With this off, a script steps the system itself through part_system_update.
void F_PartSystemAutomaticUpdate(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleSystem_SetAutomaticUpdate(I(args, 0), B(args, 1));
}
// With this off, the depth walk and the layer element both pass the system by, and
// part_system_drawit is the script's way to show it.
void F_PartSystemAutomaticDraw(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleSystem_SetAutomaticDraw(I(args, 0), B(args, 1));
}
void F_PartSystemUpdate(ScriptValue&, CInstance*, CInstance*, int, Args args) { ParticleSystem_Update(I(args, 0)); }
// Goes straight to ParticleSystem_Draw, which does not look at the automatic flag. A system still
// on automatic is therefore drawn here as well as in its usual place.
void F_PartSystemDrawit(ScriptValue&, CInstance*, CInstance*, int, Args args) { ParticleSystem_Draw(I(args, 0)); }

// The layer argument (a name or an id) in the layer target room.
CLayer* LayerArgument(const Args args, int i) { return LayerCall_FindLayer(Layer_GetTargetRoom(), args, i); }

// The row's count of -1 leaves the checking of argc to this handler.
void F_PartSystemCreateLayer(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Set first, so that a call without arguments or with an unknown layer returns -1.
    Result_SetReal(result, -1);
    if (argc < 1) return;
    CLayer* layer = LayerArgument(args, 0);
    if (!layer) return;
    // argc is tested before the second argument is read; when it is left out the system is not
    // persistent.
    Result_SetReal(result, ParticleSystem_Create(layer->id, argc > 1 && B(args, 1)));
}
void F_PartSystemGetLayer(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    Result_SetReal(result, ParticleSystem_GetLayer(I(args, 0)));
}
// The result is -1 whether or not the layer was found, so it tells a script nothing about success.
// An unknown layer leaves the system where it was.
void F_PartSystemLayer(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    if (CLayer* layer = LayerArgument(args, 1)) ParticleSystem_SetLayer(I(args, 0), layer->id);
    Result_SetReal(result, -1);
}

// ---- particles, emitters, effects ------------------------------------------------------------

void F_PartParticlesCreate(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleSystem_CreateParticles(I(args, 0), F(args, 1), F(args, 2), I(args, 3), I(args, 4));
}
// The colour sits between the type and the number. The cast keeps its bits and only changes the
// signedness.
void F_PartParticlesCreateColour(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleSystem_CreateParticlesColour(I(args, 0), F(args, 1), F(args, 2), I(args, 3),
                                         static_cast<uint32_t>(I(args, 4)), I(args, 5));
}
void F_PartParticlesClear(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleSystem_ClearParticles(I(args, 0));
}
void F_PartParticlesCount(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    Result_SetReal(result, ParticleSystem_CountParticles(I(args, 0)));
}
// An emitter is addressed by its system and its index together, which is why the later emitter
// calls take both.
void F_PartEmitterCreate(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    Result_SetReal(result, ParticleEmitter_Create(I(args, 0)));
}
void F_PartEmitterDestroy(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleEmitter_Destroy(I(args, 0), I(args, 1));
}
void F_PartEmitterDestroyAll(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleEmitter_DestroyAll(I(args, 0));
}
void F_PartEmitterExists(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    Result_SetBool(result, ParticleEmitter_Exists(I(args, 0), I(args, 1)));
}
void F_PartEmitterClear(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleEmitter_Clear(I(args, 0), I(args, 1));
}
// The bounds are xmin, xmax, ymin, ymax, not two corner points; the shape and the distribution
// follow as integers.
void F_PartEmitterRegion(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleEmitter_SetRegion(I(args, 0), I(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6),
                              I(args, 7));
}
// Emits once, at the call; part_emitter_stream takes the same four arguments but sets what is
// emitted at every step.
void F_PartEmitterBurst(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleEmitter_Burst(I(args, 0), I(args, 1), I(args, 2), I(args, 3));
}
void F_PartEmitterStream(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ParticleEmitter_SetStream(I(args, 0), I(args, 1), I(args, 2), I(args, 3));
}
// The script order is kind, x, y, size, colour. This and the handler for above differ only in the
// flag that picks the system.
void F_EffectCreateBelow(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Effect_Create(true, I(args, 0), F(args, 1), F(args, 2), I(args, 3), static_cast<uint32_t>(I(args, 4)));
}
void F_EffectCreateAbove(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Effect_Create(false, I(args, 0), F(args, 1), F(args, 2), I(args, 3), static_cast<uint32_t>(I(args, 4)));
}
void F_EffectClear(ScriptValue&, CInstance*, CInstance*, int, Args) { Effect_Clear(); }

// Each colour function is listed under both spellings with the same handler, so a change to one
// row must be made to its twin. These handlers ignore argc: a count lower than the highest
// position read plus one would let them read past the arguments.
constexpr BuiltinRow kTypesAndSystems[] = {
    {"part_type_create", F_PartTypeCreate, 0},
    {"part_type_destroy", F_PartTypeDestroy, 1},
    {"part_type_exists", F_PartTypeExists, 1},
    {"part_type_clear", F_PartTypeClear, 1},
    {"part_type_shape", F_PartTypeShape, 2},
    {"part_type_sprite", F_PartTypeSprite, 5},
    {"part_type_size", F_PartTypeSize, 5},
    {"part_type_scale", F_PartTypeScale, 3},
    {"part_type_life", F_PartTypeLife, 3},
    {"part_type_step", F_PartTypeStep, 3},
    {"part_type_death", F_PartTypeDeath, 3},
    {"part_type_speed", F_PartTypeSpeed, 5},
    {"part_type_direction", F_PartTypeDirection, 5},
    {"part_type_orientation", F_PartTypeOrientation, 6},
    {"part_type_gravity", F_PartTypeGravity, 3},
    {"part_type_color_mix", F_PartTypeColourMix, 3},
    {"part_type_color_rgb", F_PartTypeColourRGB, 7},
    {"part_type_color_hsv", F_PartTypeColourHSV, 7},
    {"part_type_color1", F_PartTypeColour1, 2},
    {"part_type_color2", F_PartTypeColour2, 3},
    {"part_type_color3", F_PartTypeColour3, 4},
    {"part_type_color", F_PartTypeColour3, 4},
    {"part_type_colour_mix", F_PartTypeColourMix, 3},
    {"part_type_colour_rgb", F_PartTypeColourRGB, 7},
    {"part_type_colour_hsv", F_PartTypeColourHSV, 7},
    {"part_type_colour1", F_PartTypeColour1, 2},
    {"part_type_colour2", F_PartTypeColour2, 3},
    {"part_type_colour3", F_PartTypeColour3, 4},
    {"part_type_colour", F_PartTypeColour3, 4},
    {"part_type_alpha1", F_PartTypeAlpha1, 2},
    {"part_type_alpha2", F_PartTypeAlpha2, 3},
    {"part_type_alpha3", F_PartTypeAlpha3, 4},
    {"part_type_alpha", F_PartTypeAlpha3, 4},
    {"part_type_blend", F_PartTypeBlend, 2},
    {"part_system_create", F_PartSystemCreate, 0},
    {"part_system_destroy", F_PartSystemDestroy, 1},
    {"part_system_exists", F_PartSystemExists, 1},
    {"part_system_clear", F_PartSystemClear, 1},
    {"part_system_draw_order", F_PartSystemDrawOrder, 2},
    {"part_system_depth", F_PartSystemDepth, 2},
    {"part_system_position", F_PartSystemPosition, 3},
    {"part_system_automatic_update", F_PartSystemAutomaticUpdate, 2},
    {"part_system_automatic_draw", F_PartSystemAutomaticDraw, 2},
    {"part_system_update", F_PartSystemUpdate, 1},
    {"part_system_drawit", F_PartSystemDrawit, 1},
};

// Kept in an array of its own so that these names can be registered apart from the rest.
constexpr BuiltinRow kLayers[] = {
    {"part_system_create_layer", F_PartSystemCreateLayer, -1},
    {"part_system_get_layer", F_PartSystemGetLayer, 1},
    {"part_system_layer", F_PartSystemLayer, 2},
};

constexpr BuiltinRow kParticlesAndEmitters[] = {
    {"part_particles_create", F_PartParticlesCreate, 5},
    {"part_particles_create_color", F_PartParticlesCreateColour, 6},
    {"part_particles_create_colour", F_PartParticlesCreateColour, 6},
    {"part_particles_clear", F_PartParticlesClear, 1},
    {"part_particles_count", F_PartParticlesCount, 1},
    {"part_emitter_create", F_PartEmitterCreate, 1},
    {"part_emitter_destroy", F_PartEmitterDestroy, 2},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll, 1},
    {"part_emitter_exists", F_PartEmitterExists, 2},
    {"part_emitter_clear", F_PartEmitterClear, 2},
    {"part_emitter_region", F_PartEmitterRegion, 8},
    {"part_emitter_burst", F_PartEmitterBurst, 4},
    {"part_emitter_stream", F_PartEmitterStream, 4},
    {"effect_create_below", F_EffectCreateBelow, 5},
    {"effect_create_above", F_EffectCreateAbove, 5},
    {"effect_clear", F_EffectClear, 0},
};

}  // namespace

// The header's extern declarations give these const tables external linkage; without that include
// they would be private to this source file. The arrays behind them have static storage and last
// as long as the program.
const BuiltinTable Particle_Builtins = kTypesAndSystems;
const BuiltinTable Particle_LayerBuiltins = kLayers;
const BuiltinTable Particle_EmitterBuiltins = kParticlesAndEmitters;

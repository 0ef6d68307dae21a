// The weather particle types: twenty builder objects whose game-start events make every particle
// system and type of the game once and keep them in globals.
#include "games/first/GameCode.h"

using namespace firstgame;

namespace {

// Each game-start event here turns one row of constants into a live particle type.
// BuildSystemAndType creates a system and a type, stores both handles in globals, and hands over
// to ApplySettings, which replays the row as a run of part_type calls on the stored type. The
// macro stamps out the builders that differ only in their globals and their row, and sleetLight
// follows the same path by hand. sleetDrop makes a type without a system and then links it to the
// sleet type, so the global for the sleet type has to be filled before that link is made.
constexpr double pt_shape_pixel = 0, pt_shape_square = 2, pt_shape_sphere = 7, pt_shape_spark = 9, pt_shape_cloud = 11,
                 pt_shape_smoke = 12, pt_shape_snow = 13;
// Minus one rather than zero, because zero is a real value here: kInkSnow asks for colour 0 and
// kSleetDrop for shape 0, and both calls must still be made.
constexpr double kNone = -1;  // a setting the builder does not make

// One builder's settings, in the order its calls come.
struct TypeSettings {
    // A row fills sprite or shape and leaves the other at kNone; with both filled, ApplySettings
    // would make both calls and the later shape call would decide the image.
    double sprite;          // part_type_sprite(type, sprite, 1, 1, 0) when not kNone
    double shape;           // else part_type_shape(type, shape) when not kNone
    // The increment is added on every step of a particle's life. kSteam grows by 0.005 a step, so
    // one that starts at 0.02 and lives 120 steps ends near 0.62.
    double size[4];         // min, max, increment, wiggle
    double scale[2];        // x, y
    double colour;          // part_type_color1 when not kNone
    // Chooses between the two-value and three-value alpha calls. With 2 the third entry of alpha
    // is never read, and any number other than 2 or 3 would make no alpha call.
    int alphaCount;         // 2 or 3
    double alpha[3];        //
    double speed[4];        // min, max, increment, wiggle
    // In degrees, counter-clockwise from the right: 90 is up and 270 is down, so the 240 to 250 of
    // kRain falls steeply to the left.
    double direction[4];    //
    double gravity[2];      // amount, direction; kNone amount: not set
    // With relative at 1 the angle is added to the direction of travel. kTearRain falls at 270
    // with an angle of 90, which makes 360, so its sprite is drawn unturned.
    double orientation[5];  // min, max, increment, wiggle, relative
    double blend;           // 1 additive
    // Counted in steps, and the alpha values are spread over it: a kRain particle that lives 60
    // steps goes from 0 to 0.7 across those 60.
    double life[2];         // min, max
    // The image call as sleetLight's builder writes it: sprite 447 in the type's place, 0 after it.
    bool spriteInTypePlace = false;
};

// clang-format off
constexpr TypeSettings kRain            = {429, kNone, {0.1, 0.3, 0, 0}, {1, 1}, kNone, 2, {0, 0.7, 0}, {2, 2, 0, 0}, {240, 250, 0, 0}, {0, 270}, {359, 359, 0, 0, 1}, 1, {60, 600}};
constexpr TypeSettings kHeavyRain       = {429, kNone, {0.1, 0.3, 0, 0}, {5, 1}, kNone, 3, {0.88, 0.9, 0}, {2, 2, 0, 0}, {248, 250, 0, 0}, {0.05, 250}, {359, 359, 0, 0, 1}, 1, {60, 600}};
constexpr TypeSettings kTearRain        = {430, kNone, {0.1, 0.3, 0, 0}, {1, 1}, kNone, 3, {0, 0.7, 0}, {0.5, 0.5, 0, 0}, {270, 270, 0, 0}, {0.01, 270}, {90, 90, 0, 0, 1}, 1, {60, 600}};
constexpr TypeSettings kSnow            = {429, kNone, {0.1, 0.3, 0, 0}, {1, 1}, kNone, 3, {0.7, 0.5, 0}, {1, 1, 0, 0}, {240, 250, 0, 0}, {0.001, 270}, {359, 359, 0, 0, 1}, 1, {60, 600}};
constexpr TypeSettings kDreamSnow       = {403, kNone, {0.1, 0.3, 0, 0.005}, {1, 1}, kNone, 3, {0, 0.7, 0}, {1, 1, 0, 0}, {240, 250, 0, 0}, {0.001, 270}, {359, 359, 0, 0, 1}, 1, {60, 600}};
constexpr TypeSettings kInkSnow         = {431, kNone, {0.01, 0.2, 0, 0}, {1, 1}, 0, 3, {0, 0.7, 0}, {0.3, 0.5, 0, 0}, {240, 250, 0.1, 0}, {0, 270}, {0, 359, 0.01, 0, 1}, 0, {60, 600}};
constexpr TypeSettings kSteam           = {kNone, pt_shape_cloud, {0.02, 0.05, 0.005, 0}, {1, 1}, 10048591, 3, {0.6, 0.6, 0}, {0.5, 0.5, 0, 0}, {260, 270, 0, 0}, {0, 270}, {0, 359, 0, 1, 1}, 1, {120, 540}};
// Drifts in every direction but hardly moves: at no more than 0.01 a step, even 360 steps carry it
// under 4 pixels. The kNone gravity amount leaves the gravity call out.
constexpr TypeSettings kDust            = {kNone, pt_shape_smoke, {0.01, 0.5, 0, 0}, {1, 1.3}, 12632256, 3, {0, 0.01, 0}, {0, 0.01, 0, 0}, {0, 359, 0.1, 0}, {kNone, 0}, {0, 0, 0.01, 0, 1}, 0, {180, 360}};
constexpr TypeSettings kDemonFlame      = {kNone, pt_shape_snow, {0.1, 0.025, 0, 0}, {2, 0.5}, 851973, 3, {0.5, 1, 0}, {0.1, 0.15, 0, 0}, {89, 91, 0, 0}, {0, 270}, {0, 0, 0, 0, 1}, 1, {45, 70}};
constexpr TypeSettings kMenuEffect      = {kNone, pt_shape_sphere, {0.05, 1, 0, 0}, {1, 1}, 14781580, 3, {0, 1, 0}, {0.1, 0.25, 0, 0}, {265, 275, 0, 10}, {0.01, 270}, {0, 0, 0.1, 1, 1}, 1, {200, 300}};
constexpr TypeSettings kFireHeart       = {kNone, pt_shape_square, {0.1, 0.25, 0, 0}, {1, 1}, 8871147, 3, {0, 0.3, 0}, {0.25, 1, 0, 0}, {85, 95, 0, 0.01}, {0.001, 90}, {0, 359, 0.01, 0, 1}, 1, {50, 65}};
constexpr TypeSettings kFireHeartPurple = {kNone, pt_shape_square, {0.1, 0.25, 0, 0}, {1, 1}, 16391573, 3, {0, 0.3, 0}, {0.25, 1, 0, 0}, {85, 95, 0, 0.01}, {0.001, 90}, {0, 359, 0.01, 0, 1}, 1, {50, 65}};
// Differs from the other two fire hearts in its colour, in double the upward gravity, and in an
// alpha that peaks at 0.05 instead of 0.3.
constexpr TypeSettings kFireHeartBlue   = {kNone, pt_shape_square, {0.1, 0.25, 0, 0}, {1, 1}, 16120489, 3, {0, 0.05, 0}, {0.25, 1, 0, 0}, {85, 95, 0, 0.01}, {0.002, 90}, {0, 359, 0.01, 0, 1}, 1, {50, 65}};
constexpr TypeSettings kFlameSmoke      = {kNone, pt_shape_smoke, {0.1, 0.1, 0, 0}, {1, 1}, 255, 3, {0, 0.2, 0}, {1, 1, 0, 0}, {70, 110, 0, 0.01}, {0, 0}, {0, 359, 0.1, 0, 1}, 1, {63, 70}};
constexpr TypeSettings kFlameSpark      = {kNone, pt_shape_spark, {0.01, 0.1, 0, 0}, {1, 1}, 6883094, 3, {0, 0.6, 0}, {0.25, 1, 0, 0}, {85, 95, 0, 0.01}, {0, 175}, {0, 359, 0.01, 0, 1}, 1, {160, 230}};
// The same as kFlameSpark except for its colour and a life of 800 to 1000 steps, so many more of
// these are alive at once for the same rate of creation.
constexpr TypeSettings kFlameSparkBlue  = {kNone, pt_shape_spark, {0.01, 0.1, 0, 0}, {1, 1}, 10811933, 3, {0, 0.6, 0}, {0.25, 1, 0, 0}, {85, 95, 0, 0.01}, {0, 175}, {0, 359, 0.01, 0, 1}, 1, {800, 1000}};
constexpr TypeSettings kSleet           = {444, kNone, {2, 2, -0.5, 0}, {1, 1}, 328965, 2, {0.01, 1, 0}, {2, 2, 0.01, 0}, {240, 240, 0, 0}, {0, 270}, {0, 0, 0, 0, 0}, 0, {20, 20}};
constexpr TypeSettings kSleetCreator1   = {445, kNone, {1.25, 1.5, 0, 0}, {1, 1}, 328965, 3, {0, 0.25, 0}, {2, 3, 0, 0.1}, {315, 315, 0, 2}, {0, 270}, {0, 0, 0, 0, 0}, 0, {60, 160}};
// Thrown into the upper half circle and pulled down by 0.1 a step. One sent straight up at speed 1
// would need ten steps to stop rising, which is its longest life, so drops spread outward more
// than they fall.
constexpr TypeSettings kSleetDrop       = {kNone, pt_shape_pixel, {1, 1, 0, 0}, {1, 1}, 16777215, 3, {0.03, 0.01, 0.02}, {0.9, 1, 0, 0}, {0, 180, 0, 0}, {0.1, 270}, {0, 0, 0, 0, 0}, 0, {5, 10}};
constexpr TypeSettings kSleetLight      = {kNone, kNone, {1, 1, 0, 0}, {1, 1}, 0, 3, {0.1, 0.15, 0.05}, {0.25, 1, 0, 0.25}, {359, 359, 0.1, 20}, {0.01, 330}, {0, 0, 0, 0, 0}, 0, {180, 360}, true};
// clang-format on

// Steps 3 to 13 of a builder on the type held in the global `typeVariable`.
void ApplySettings(CInstance* self, CInstance* other, DebugFrameGuard& frame, GameVariable typeVariable,
                   const TypeSettings& s) {
    Local ignored;
    // Points at the global itself, so the type's handle must be stored there before this function
    // is called.
    ScriptValue* type = &Global(typeVariable);
    // Puts the type in front of the values and counts as it goes: the four sprite values give n =
    // 5. The arrays have room for six values after the type, and the longest list, orientation,
    // uses five.
    auto call = [&](int32_t line, Builtin function, std::initializer_list<double> values) {
        frame.SetLine(line);
        Local args[6];
        ScriptValue* pointers[7] = {type};
        int n = 1;
        for (double value : values) {
            args[n - 1] = Real(value);
            pointers[n] = &args[n - 1];
            ++n;
        }
        // The arguments live in the lambda's own array, so they last exactly as long as this call
        // needs them.
        Function_CallByIndex(self, other, &ignored, n, BuiltinIndex(function), pointers);
    };
    if (s.sprite != kNone) call(3, FN_part_type_sprite, {s.sprite, 1, 1, 0});
    if (s.shape != kNone) call(3, FN_part_type_shape, {s.shape});
    if (s.spriteInTypePlace) {
        frame.SetLine(3);
        Local sprite = Real(447), zero = Real(0);
        Call(self, other, FN_part_type_sprite, &ignored, {&sprite, &zero, &zero, &zero, &zero});
    }
    call(4, FN_part_type_size, {s.size[0], s.size[1], s.size[2], s.size[3]});
    call(5, FN_part_type_scale, {s.scale[0], s.scale[1]});
    if (s.colour != kNone) call(6, FN_part_type_color1, {s.colour});
    if (s.alphaCount == 2) call(7, FN_part_type_alpha2, {s.alpha[0], s.alpha[1]});
    if (s.alphaCount == 3) call(7, FN_part_type_alpha3, {s.alpha[0], s.alpha[1], s.alpha[2]});
    call(8, FN_part_type_speed, {s.speed[0], s.speed[1], s.speed[2], s.speed[3]});
    call(9, FN_part_type_direction, {s.direction[0], s.direction[1], s.direction[2], s.direction[3]});
    // Only the amount is tested; a direction beside a kNone amount is ignored. An amount of 0, as
    // in kRain, still makes the call.
    if (s.gravity[0] != kNone) call(10, FN_part_type_gravity, {s.gravity[0], s.gravity[1]});
    call(11, FN_part_type_orientation,
         {s.orientation[0], s.orientation[1], s.orientation[2], s.orientation[3], s.orientation[4]});
    call(12, FN_part_type_blend, {s.blend});
    call(13, FN_part_type_life, {s.life[0], s.life[1]});
}

// A builder that owns a system: system, type, then the type's settings.
void BuildSystemAndType(CInstance* self, CInstance* other, DebugFrameGuard& frame, GameVariable systemVariable,
                        GameVariable typeVariable, const TypeSettings& settings) {
    // The line numbers given to the frame run on through ApplySettings: 1 and 2 here, 3 to 13
    // there.
    frame.SetLine(1);
    Local system, type;
    Call(self, other, FN_part_system_create, &system);
    // The locals end with this function, so the globals hold the handles from here on. Running a
    // builder a second time would replace them with new ones.
    Global(systemVariable) = system;
    frame.SetLine(2);
    Call(self, other, FN_part_type_create, &type);
    Global(typeVariable) = type;
    ApplySettings(self, other, frame, typeVariable, settings);
}

}  // namespace

// The object name is pasted into the function's name and also turned into the text for the debug
// frame, so the two cannot drift apart.
#define FIRST_PARTICLE_BUILDER(object, system, type, settings)                      \
    void zsl_Object_##object##_Other_2(CInstance* self, CInstance* other) {         \
        DebugFrameGuard frame("zsl_Object_" #object "_Other_2");                    \
        BuildSystemAndType(self, other, frame, VAR_##system, VAR_##type, settings); \
    }

// Expands to zsl_Object_rain_Other_2, which fills VAR_rainSystem and VAR_ParticleRain. Both
// globals are spelled out for each builder because their names follow no single pattern, as with
// fireHeartBlue and blueHeartSystem.
FIRST_PARTICLE_BUILDER(rain, rainSystem, ParticleRain, kRain)
FIRST_PARTICLE_BUILDER(heavyRain, heavyRainSystem, heavyRainParticle, kHeavyRain)
FIRST_PARTICLE_BUILDER(tearRain, tearSystem, tearParticle, kTearRain)
FIRST_PARTICLE_BUILDER(snow, snowSystem, snowParticle, kSnow)
FIRST_PARTICLE_BUILDER(dreamSnow, dreamSnowSystem, dreamSnowParticle, kDreamSnow)
FIRST_PARTICLE_BUILDER(inkSnow, inkSnowSystem, inkSnow, kInkSnow)
FIRST_PARTICLE_BUILDER(steam, steamSystem, steam, kSteam)
FIRST_PARTICLE_BUILDER(dust, dustSystem, dustParticle, kDust)
FIRST_PARTICLE_BUILDER(demonFlame, demonFlameSystem, demonFlameParticle, kDemonFlame)
FIRST_PARTICLE_BUILDER(menuEffect, menuSystem, menuParticle, kMenuEffect)
FIRST_PARTICLE_BUILDER(fireHeart, fireHeartSystem, fireHeartParticle, kFireHeart)
FIRST_PARTICLE_BUILDER(fireHeartPurple, fireHeartPurpleSystem, fireHeartPurpleParticle, kFireHeartPurple)
FIRST_PARTICLE_BUILDER(fireHeartBlue, blueHeartSystem, blueHeartParticle, kFireHeartBlue)
FIRST_PARTICLE_BUILDER(flameSmoke, flameSmokeSystem, flameSmokeParticle, kFlameSmoke)
FIRST_PARTICLE_BUILDER(flameSpark, flameSparkSystem, flameSparkParticle, kFlameSpark)
FIRST_PARTICLE_BUILDER(flameSparkBlue, flameSparkBlueSystem, flameSparkBlueParticle, kFlameSparkBlue)
FIRST_PARTICLE_BUILDER(sleet, sleetSystem, sleetParticle, kSleet)
FIRST_PARTICLE_BUILDER(sleetCreator1, sleetSystem1, sleetParticle1, kSleetCreator1)

// sleetLight's image call passes sprite 447 where the type goes and 0 for the rest; it is kept as
// written, so it names no type and the type keeps the pixel shape of a new type.
void zsl_Object_sleetLight_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sleetLight_Other_2");
    BuildSystemAndType(self, other, frame, VAR_sleetLightSystem, VAR_sleetLightParticle, kSleetLight);
}

// The drop type lives in no system of its own: it is the death particle of the sleet type, set
// once for every sleet and every rain builder present.
void zsl_Object_sleetDrop_Other_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sleetDrop_Other_2");
    frame.SetLine(1);
    Local type;
    Call(self, other, FN_part_type_create, &type);
    Global(VAR_sleetDropParticle) = type;
    // The settings come before the link below, so the type is complete when the sleet type starts
    // to refer to it.
    ApplySettings(self, other, frame, VAR_sleetDropParticle, kSleetDrop);
    for (int32_t builder : {int32_t(obj::sleet), int32_t(obj::rain)}) {
        frame.SetLine(builder == obj::sleet ? 14 : 15);
        // The body runs once per instance of the builder, so with none present that pass does
        // nothing. Repeats are harmless: each sets the same death type and number on the same
        // sleet type.
        WithIterator_Run(self, other, builder, [&] {
            // Five drops appear where each sleet particle ends its life.
            Local count = Real(5), ignored;
            Call(self, other, FN_part_type_death, &ignored,
                 {&Global(VAR_sleetParticle), &count, &Global(VAR_sleetDropParticle)});
        });
    }
}

// The weather emitters: objects that feed the particle systems built at game start. Each puts its
// system at its own depth when created and makes a few particles every step somewhere in a region
// (the room, a band above the player, a square around the player or itself, a fixed rectangle).
// Heavy rain also keeps its looping sound going, and the random rain chooses which rain to leave.
#include "Files/Compiled/CompiledKit.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

constexpr double kHeavyRainSound = 49, kSilencedByRain = 26;

double PlayerX() { return PlayerGet(BV_x); }
double PlayerY() { return PlayerGet(BV_y); }
double RoomWidth(CInstance* self) { return Get(self, BV_room_width); }
double RoomHeight(CInstance* self) { return Get(self, BV_room_height); }
double Random(double low, double high) { return Math_RandomRange(low, high); }

// part_system_depth(system, depth);
void SystemAtOwnDepth(CInstance* self, CInstance* other, GameVariable system) {
    Local depth = GetBuiltin(self, BV_depth), ignored;
    Call(self, other, FN_part_system_depth, &ignored, {&Global(system), &depth});
}

// repeat (count) part_particles_create(system, x(), y(), type, 1);   (x drawn before y)
template <class X, class Y>
void Emit(CInstance* self, CInstance* other, GameVariable system, GameVariable type, int count, X x, Y y) {
    for (int i = 0; i < count; ++i) {
        Local px = Real(x());
        Local py = Real(y());
        Local one = Real(1), ignored;
        Call(self, other, FN_part_particles_create, &ignored, {&Global(system), &px, &py, &Global(type), &one});
    }
}

}  // namespace

// An emitter of the plain family: Create sets its system's depth, Step makes `count` particles.
#define FIRST_EMITTER(object, system, type, count, xExpr, yExpr)                             \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) {                 \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");                            \
        frame.SetLine(1);                                                                    \
        SystemAtOwnDepth(self, other, system);                                               \
    }                                                                                        \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) {                   \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");                              \
        frame.SetLine(1);                                                                    \
        Emit(                                                                                \
            self, other, system, type, count, [&] { return xExpr; }, [&] { return yExpr; }); \
    }

FIRST_EMITTER(rainCaller, VAR_rainSystem, VAR_ParticleRain, 30, Random(0, RoomWidth(self)), PlayerY() - 200)
FIRST_EMITTER(lightRainCaller, VAR_rainSystem, VAR_ParticleRain, 1, Random(0, RoomWidth(self)), PlayerY() - 200)
FIRST_EMITTER(rainCallerLargeRoom, VAR_rainSystem, VAR_ParticleRain, 1, Random(PlayerX() - 500, PlayerX() + 500),
              PlayerY() - 200)
FIRST_EMITTER(snowCaller, VAR_snowSystem, VAR_snowParticle, 30, Random(0, RoomWidth(self)), PlayerY() - 200)
FIRST_EMITTER(tearRainCaller, VAR_tearSystem, VAR_tearParticle, 5, Random(0, RoomWidth(self)), PlayerY() - 200)
FIRST_EMITTER(dreamSnowCaller, VAR_dreamSnowSystem, VAR_dreamSnowParticle, 5, Random(0, RoomWidth(self)),
              Random(-50, RoomHeight(self)))
FIRST_EMITTER(menuCaller, VAR_menuSystem, VAR_menuParticle, 1, Random(0, RoomWidth(self)), Random(0, RoomHeight(self)))
FIRST_EMITTER(hallwayInkSnowCaller, VAR_inkSnowSystem, VAR_inkSnow, 1, Random(0, RoomWidth(self)), Random(0, 100))
FIRST_EMITTER(cityInkSnowCaller, VAR_inkSnowSystem, VAR_inkSnow, 1, Random(500, 1250), Random(0, 600))
FIRST_EMITTER(inkSnowCaller, VAR_inkSnowSystem, VAR_inkSnow, 1, Random(PlayerX() - 200, PlayerX() + 200),
              Random(PlayerY() - 200, PlayerY() + 200))
FIRST_EMITTER(dustCaller, VAR_dustSystem, VAR_dustParticle, 5, Random(PlayerX() - 200, PlayerX() + 200),
              Random(PlayerY() - 200, PlayerY() + 200))

// Alarm 0 (armed by nothing in the game): the depth again, as in Create.
void zsl_Object_menuCaller_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_menuCaller_Alarm_0");
    frame.SetLine(1);
    SystemAtOwnDepth(self, other, VAR_menuSystem);
}

// Emitters that burn on a chance per step: one particle in a box around themselves when
// random_range(0, 100) falls below the chance.
#define FIRST_CHANCE_EMITTER(object, system, type, chance, left, right, top, bottom)       \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) {               \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");                          \
        frame.SetLine(1);                                                                  \
        SystemAtOwnDepth(self, other, system);                                             \
    }                                                                                      \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) {                 \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");                            \
        frame.SetLine(1);                                                                  \
        if (!Less(Real(Random(0, 100)), Real(chance))) return;                             \
        frame.SetLine(2);                                                                  \
        const double x = Get(self, BV_x), y = Get(self, BV_y);                             \
        Emit(                                                                              \
            self, other, system, type, 1, [&] { return Random(x + (left), x + (right)); }, \
            [&] { return Random(y + (top), y + (bottom)); });                              \
    }

FIRST_CHANCE_EMITTER(demonFlameCaller, VAR_demonFlameSystem, VAR_demonFlameParticle, 5, -60, 60, -62, 60)
FIRST_CHANCE_EMITTER(waterDripCaller, VAR_tearSystem, VAR_tearParticle, 1, -30, 30, -30, 30)

// part_system_depth(global.steamSystem, depth); counter = 0;
void zsl_Object_steamCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_steamCaller_Create_0");
    frame.SetLine(1);
    SystemAtOwnDepth(self, other, VAR_steamSystem);
    frame.SetLine(2);
    Slot(self, VAR_counter) = Real(0);
}

// if (counter < 15) counter += 1; if (counter == 15) part_particles_create(steamSystem, x, y, steam, 1);
void zsl_Object_steamCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_steamCaller_Step_0");
    frame.SetLine(1);
    if (Less(Slot(self, VAR_counter), Real(15))) Slot(self, VAR_counter) = Real(SlotReal(self, VAR_counter) + 1);
    frame.SetLine(2);
    if (Equal(Slot(self, VAR_counter), Real(15))) {
        Emit(
            self, other, VAR_steamSystem, VAR_steam, 1, [&] { return Get(self, BV_x); },
            [&] { return Get(self, BV_y); });
    }
}

// End Step: if (counter == 15) counter = 0;
void zsl_Object_steamCaller_Step_2(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_steamCaller_Step_2");
    frame.SetLine(1);
    if (Equal(Slot(self, VAR_counter), Real(15))) Slot(self, VAR_counter) = Real(0);
}

void zsl_Object_sleetCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sleetCaller_Create_0");
    frame.SetLine(1);
    SystemAtOwnDepth(self, other, VAR_sleetSystem);
    frame.SetLine(2);
    SystemAtOwnDepth(self, other, VAR_sleetSystem1);
    frame.SetLine(3);
    SystemAtOwnDepth(self, other, VAR_sleetLightSystem);
}

// Sleet around the player, drops in a band above it, and a few lights among the sleet.
void zsl_Object_sleetCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sleetCaller_Step_0");
    auto nearX = [] { return Random(PlayerX() - 200, PlayerX() + 200); };
    auto nearY = [] { return Random(PlayerY() - 200, PlayerY() + 200); };
    frame.SetLine(1);
    Emit(self, other, VAR_sleetSystem, VAR_sleetParticle, 15, nearX, nearY);
    frame.SetLine(2);
    Emit(
        self, other, VAR_sleetSystem1, VAR_sleetParticle1, 2, [] { return Random(PlayerX() - 500, PlayerX() + 500); },
        [] { return Random(PlayerY() - 200, PlayerY() - 100); });
    frame.SetLine(3);
    Emit(self, other, VAR_sleetLightSystem, VAR_sleetLightParticle, 1, nearX, nearY);
}

// part_system_depth(global.heavyRainSystem, depth); firstExist = 0; audio_sound_pitch(49, 1);
void zsl_Object_heavyRainCaller_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_heavyRainCaller_Create_0");
    frame.SetLine(1);
    SystemAtOwnDepth(self, other, VAR_heavyRainSystem);
    frame.SetLine(2);
    Slot(self, VAR_firstExist) = Real(0);
    frame.SetLine(3);
    SetPitch(self, other, kHeavyRainSound, 1);
}

// Rain anywhere in the room, sound 26 silenced, and the rain loop started when no voice plays it.
void zsl_Object_heavyRainCaller_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_heavyRainCaller_Step_0");
    frame.SetLine(1);
    Emit(
        self, other, VAR_heavyRainSystem, VAR_heavyRainParticle, 30, [&] { return Random(0, RoomWidth(self)); },
        [&] { return Random(0, RoomHeight(self)); });
    frame.SetLine(2);
    StopSound(self, other, kSilencedByRain);
    frame.SetLine(3);
    if (!SoundPlaying(self, other, kHeavyRainSound)) PlaySoundAt100(self, other, kHeavyRainSound, true);
}

// An emitter carried in from the room before goes; the rain loop goes with it unless the new room
// rains heavily too, which shows as another emitter that has not lived through a room end.
void zsl_Object_heavyRainCaller_Other_4(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_heavyRainCaller_Other_4");
    frame.SetLine(1);
    CInstance* const me = self;
    bool rainGoesOn = false;
    WithIterator_Run(self, other, obj::heavyRainCaller, [&] {
        if (self != me && Equal(Slot(self, VAR_firstExist), Real(0))) rainGoesOn = true;
    });
    frame.SetLine(2);
    if (!Equal(Slot(self, VAR_firstExist), Real(1))) return;
    frame.SetLine(3);
    ZSL_instance_destroy(self, other, 0, nullptr);
    frame.SetLine(4);
    if (!rainGoesOn) StopSound(self, other, kHeavyRainSound);
}

// firstExist = 1;
void zsl_Object_heavyRainCaller_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_heavyRainCaller_Other_5");
    frame.SetLine(1);
    Slot(self, VAR_firstExist) = Real(1);
}

// Leaves the rain that global.rainSeed names in its place and removes itself.
void zsl_Object_rainCallerRandom_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainCallerRandom_Create_0");
    frame.SetLine(1);
    Local object;
    frame.SetLine(2);
    if (Equal(Global(VAR_rainSeed), Real(0))) object = Real(obj::lightRainCaller);
    frame.SetLine(3);
    if (Equal(Global(VAR_rainSeed), Real(1))) object = Real(obj::rainCaller);
    frame.SetLine(4);
    if (Equal(Global(VAR_rainSeed), Real(2))) {
        object = Real(obj::heavyRainCaller);
        StopSound(self, other, kSilencedByRain);
    }
    frame.SetLine(5);
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), depth = GetBuiltin(self, BV_depth), made;
    Call(self, other, FN_instance_create_depth, &made, {&x, &y, &depth, &object});
    frame.SetLine(6);
    ZSL_instance_destroy(self, other, 0, nullptr);
}

// if (global.rainSeed == 2) audio_stop_sound(26);
void zsl_Object_rainCallerRandom_Destroy_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_rainCallerRandom_Destroy_0");
    frame.SetLine(1);
    if (Equal(Global(VAR_rainSeed), Real(2))) StopSound(self, other, kSilencedByRain);
}

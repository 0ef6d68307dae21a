/*
 * Creates ready-made particle effects such as explosions, smoke and rain, in two particle systems,
 * one drawn below and one above the game. Effect_Create makes sure the systems and a fixed set of
 * particle types exist, picks system, type and size step, then hands over to a helper that sets up
 * the type and emits the particles. The setup is repeated on each call because speeds, growth and
 * lives are scaled by a factor taken from the current frame rate. The ids of systems and types are
 * shared state, kept until they are forgotten or reset.
 */
#include "Files/Particle/Effects.h"

#include <cmath>

#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Base/FrameState.h"
#include "Files/File/LoadedGame.h"
#include "Files/Support/Support_Random.h"

namespace {

// Explosion 6, then three each for ring .. cloud, then one each for rain and snow.
constexpr int32_t kEffectTypeCount = 35;
// Index of the first type of each kind; the size step is added to it. A kind that starts at 6 uses
// slot 8 for size 2.
constexpr int32_t kFirstType[12] = {0, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 34};

// The type ids mean something only while typesMade is set; -1 stands for a system not yet created.
struct EffectState {
    int32_t below = -1, above = -1;
    int32_t types[kEffectTypeCount] = {};
    bool typesMade = false;
};
EffectState g_effects;

// A life in steps at the game speed: v / k to the nearest whole number (halves to even).
int32_t Life(float v, float k) { return static_cast<int32_t>(std::nearbyint(v / k)); }

// Without a current room the size counts as 0.
int32_t RoomWidth() { return Room_Current() ? Room_Current()->width : 0; }
int32_t RoomHeight() { return Room_Current() ? Room_Current()->height : 0; }

float Random(double x) { return static_cast<float>(Random_Random(x)); }

// Uses two types: 20 pieces that fly apart in the given colour and slow down, and one black core
// that stays in place, grows twice as fast and lasts as long as the longest-lived piece.
void Explosion(int32_t ps, int32_t size, float x, float y, uint32_t colour, float k) {
    static const float kSize[3] = {0.1f, 0.3f, 0.4f};
    static const float kGrowth[3] = {0.05f, 0.1f, 0.2f}, kCoreGrowth[3] = {0.1f, 0.2f, 0.4f};
    static const float kSpeed[3] = {2, 4, 7}, kSlowing[3] = {-0.1f, -0.18f, -0.2f};
    static const float kLifeMin[3] = {10, 12, 15}, kLifeMax[3] = {15, 17, 20};
    // Each size owns a pair of neighbouring slots, so size 1 takes slots 2 and 3.
    const int32_t pieces = g_effects.types[kFirstType[EF_EXPLOSION] + size * 2];
    const int32_t core = g_effects.types[kFirstType[EF_EXPLOSION] + size * 2 + 1];
    ParticleType_SetShape(pieces, PT_SHAPE_EXPLOSION);
    ParticleType_SetSize(pieces, kSize[size], kSize[size], kGrowth[size] * k, 0);
    ParticleType_SetOrientation(pieces, 0, 360, 0, 0, false);
    ParticleType_SetDirection(pieces, 0, 360, 0, 0);
    ParticleType_SetSpeed(pieces, kSpeed[size] * k, kSpeed[size] * k, kSlowing[size] * k, 0);
    ParticleType_SetAlpha2(pieces, 0.6f, 0);
    ParticleType_SetLife(pieces, Life(kLifeMin[size], k), Life(kLifeMax[size], k));
    ParticleType_SetShape(core, PT_SHAPE_EXPLOSION);
    ParticleType_SetSize(core, kSize[size], kSize[size], kCoreGrowth[size] * k, 0);
    ParticleType_SetOrientation(core, 0, 360, 0, 0, false);
    ParticleType_SetAlpha2(core, 0.8f, 0);
    ParticleType_SetLife(core, Life(kLifeMax[size], k), Life(kLifeMax[size], k));
    ParticleSystem_CreateParticlesColour(ps, x, y, pieces, colour, 20);
    ParticleSystem_CreateParticlesColour(ps, x, y, core, 0, 1);
}

void Ring(int32_t ps, int32_t t, int32_t size, float x, float y, uint32_t colour, float k, bool ellipse) {
    static const float kRingGrowth[3] = {0.15f, 0.25f, 0.4f}, kEllipseGrowth[3] = {0.2f, 0.35f, 0.6f};
    static const float kLifeMin[3] = {10, 13, 18}, kLifeMax[3] = {12, 15, 20};
    ParticleType_SetShape(t, PT_SHAPE_RING);
    // The ring starts at nothing and its whole extent comes from growth: size 2 at factor 1 grows
    // 0.4 a step for 18 to 20 steps, reaching about 7 to 8.
    ParticleType_SetSize(t, 0, 0, (ellipse ? kEllipseGrowth : kRingGrowth)[size] * k, 0);
    // Rings and ellipses have types of their own, so this flattening does not carry over to rings.
    if (ellipse) ParticleType_SetScale(t, 1, 0.5f);
    ParticleType_SetAlpha2(t, 1, 0);
    ParticleType_SetLife(t, Life(kLifeMin[size], k), Life(kLifeMax[size], k));
    ParticleSystem_CreateParticlesColour(ps, x, y, t, colour, 1);
}

void Firework(int32_t ps, int32_t t, int32_t size, float x, float y, uint32_t colour, float k) {
    static const float kSpeedMax[3] = {3, 6, 8}, kGravity[3] = {0.1f, 0.15f, 0.17f};
    static const float kLifeMin[3] = {15, 20, 30}, kLifeMax[3] = {25, 30, 40};
    static const int32_t kCount[3] = {75, 150, 250};
    ParticleType_SetShape(t, PT_SHAPE_FLARE);
    ParticleType_SetSize(t, 0.1f, 0.2f, 0, 0);
    ParticleType_SetSpeed(t, 0.5f * k, kSpeedMax[size] * k, 0, 0);
    ParticleType_SetDirection(t, 0, 360, 0, 0);
    ParticleType_SetAlpha2(t, 1, 0.4f);
    // Direction 270 points down, so the sparks burst evenly to all sides and then sink.
    ParticleType_SetGravity(t, kGravity[size] * k, 270);
    ParticleType_SetLife(t, Life(kLifeMin[size], k), Life(kLifeMax[size], k));
    ParticleSystem_CreateParticlesColour(ps, x, y, t, colour, kCount[size]);
}

void Smoke(int32_t ps, int32_t t, int32_t size, float x, float y, uint32_t colour, float k, bool rising) {
    static const float kSizeMin[3] = {0.2f, 0.4f, 0.4f}, kSizeMax[3] = {0.4f, 0.7f, 1.0f};
    static const float kLife[3] = {25, 30, 50};
    static const float kSpeedMin[3] = {3, 5, 6}, kSpeedMax[3] = {4, 6, 7};
    static const int32_t kCount[3] = {6, 11, 16}, kSpread[3] = {10, 30, 60};
    ParticleType_SetShape(t, PT_SHAPE_EXPLOSION);
    ParticleType_SetSize(t, kSizeMin[size], kSizeMax[size], -0.01f * k, 0);
    ParticleType_SetAlpha2(t, 0.4f, 0);
    ParticleType_SetLife(t, Life(kLife[size], k), Life(kLife[size], k));
    // Plain smoke gets no speed and shrinks where it appears. Its types are separate from those of
    // rising smoke, so no upward speed is left over in them.
    if (rising) {
        ParticleType_SetSpeed(t, kSpeedMin[size] * k, kSpeedMax[size] * k, 0, 0);
        ParticleType_SetDirection(t, 90, 90, 0, 0);
    }
    const int32_t spread = kSpread[size], half = spread / 2;
    for (int32_t i = 0; i < kCount[size]; ++i) {
        // Taking off half the spread centres the puffs on the position: a spread of 30 shifts them
        // by up to about 15 either way. The vertical draw comes first; swapping the two would
        // change the pattern a given random seed produces.
        const int32_t dy = static_cast<int32_t>(Random_IRandom(spread)) - half;
        const int32_t dx = static_cast<int32_t>(Random_IRandom(spread)) - half;
        ParticleSystem_CreateParticlesColour(ps, x + dx, y + dy, t, colour, 1);
    }
}

void Star(int32_t ps, int32_t t, int32_t kind, int32_t size, float x, float y, uint32_t colour, float k) {
    static const float kSizeMin[3] = {0.4f, 0.75f, 1.2f}, kSizeMax[3] = {0.3f, 0.75f, 1.2f};
    static const float kShrink[3] = {-0.02f, -0.03f, -0.04f}, kLife[3] = {20, 25, 30};
    const int32_t shape = kind == EF_STAR ? PT_SHAPE_STAR : kind == EF_SPARK ? PT_SHAPE_SPARK : PT_SHAPE_FLARE;
    // The two tables differ only for size 0, so from size 1 on the three kinds start at the same
    // fixed size.
    const float max = kind == EF_STAR ? kSizeMax[size] : kSizeMin[size];
    ParticleType_SetShape(t, shape);
    // Shrinking is matched to the life so that the shape reaches zero as it ends: size 2 starts at
    // 1.2 and loses 0.04 a step for 30 steps. Changing one table means changing the others.
    ParticleType_SetSize(t, kSizeMin[size], max, kShrink[size] * k, 0);
    ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
    ParticleType_SetLife(t, Life(kLife[size], k), Life(kLife[size], k));
    ParticleSystem_CreateParticlesColour(ps, x, y, t, colour, 1);
}

void Cloud(int32_t ps, int32_t t, int32_t size, float x, float y, uint32_t colour, float k) {
    static const float kSize[3] = {2, 4, 8};
    ParticleType_SetShape(t, PT_SHAPE_EXPLOSION);
    ParticleType_SetSize(t, kSize[size], kSize[size], 0, 0);
    ParticleType_SetScale(t, 1, 0.5f);
    // Fades in from nothing to 0.3 and out again, so the cloud neither pops up nor vanishes
    // abruptly.
    ParticleType_SetAlpha3(t, 0, 0.3f, 0);
    ParticleType_SetLife(t, Life(100, k), Life(100, k));
    ParticleSystem_CreateParticlesColour(ps, x, y, t, colour, 1);
}

// Rain and snow fall over the whole room (and a fifth more), whatever the position given.
void Weather(int32_t ps, int32_t t, int32_t size, uint32_t colour, float k, bool snow) {
    static const int32_t kRain[3] = {2, 5, 9}, kSnow[3] = {1, 3, 7};
    const float height = static_cast<float>(RoomHeight()), width = static_cast<float>(RoomWidth());
    if (snow) {
        ParticleType_SetShape(t, PT_SHAPE_SNOW);
        ParticleType_SetSize(t, 0.1f, 0.25f, 0, 0);
        ParticleType_SetAlpha1(t, 0.6f);
        ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
        ParticleType_SetSpeed(t, 2.5f * k, 3.0f * k, 0, 0);
        ParticleType_SetDirection(t, 240, 300, 0, 20);
        // The life follows the room height so that flakes can cross it: 400 pixels give 200 steps
        // at factor 1, and 2.5 pixels a step cover 500.
        ParticleType_SetLife(t, Life(height * 0.5f, k), Life(height * 0.5f, k));
    } else {
        ParticleType_SetShape(t, PT_SHAPE_LINE);
        ParticleType_SetSize(t, 0.2f, 0.3f, 0, 0);
        ParticleType_SetOrientation(t, 0, 0, 0, 0, true);
        ParticleType_SetSpeed(t, 7 * k, 7 * k, 0, 0);
        ParticleType_SetDirection(t, 260, 260, 0, 0);
        ParticleType_SetAlpha1(t, 0.4f);
        // The same reckoning for the faster rain: a height of 400 gives 80 steps, and 7 pixels a
        // step cover 560.
        ParticleType_SetLife(t, Life(height * 0.2f, k), Life(height * 0.2f, k));
    }
    const int32_t count = (snow ? kSnow : kRain)[size];
    const float left = snow ? -60.0f : 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        // Starts 10 to 30 pixels above the top edge, so drops do not appear in view.
        const float y = Random(20) - 30;
        // In a room 1,000 wide rain starts between 0 and 1,200 and snow between -60 and 1,140.
        // Rain falls slightly to the left, so the surplus on the right keeps that edge covered.
        const float x = Random(1) * 1.2f * width + left;
        ParticleSystem_CreateParticlesColour(ps, x, y, t, colour, 1);
    }
}

}  // namespace

float Effect_SpeedFactor() {
    const float rate = static_cast<float>(Frame_TargetRate(Game_IsNewerModel()));
    const float measured = static_cast<float>(g_FrameClock.framesPerSecond);
    if (rate <= 30 || measured <= 30) return 1;
    // A measured rate close to the target counts as the target, which keeps small wobbles out of
    // the factor: target 60 and measured 58 give 30 / 60 = 0.5. Measured 40 is too far off and
    // gives 30 / 40 = 0.75. The result is never above 1.
    return rate / measured < 1.2f ? 30 / rate : 30 / measured;
}

void Effect_EnsureSystems() {
    const bool newer = Game_IsNewerModel();
    // Existence is asked on every call, so a system that was destroyed in the meantime is created
    // anew. Types have no such test and rely on typesMade.
    if (!ParticleSystem_Exists(g_effects.below)) {
        g_effects.below = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(g_effects.below, newer ? 50.0f : 100000.0f);
    }
    if (!ParticleSystem_Exists(g_effects.above)) {
        g_effects.above = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(g_effects.above, newer ? -15000.0f : -100000.0f);
    }
    if (!g_effects.typesMade) {
        for (int32_t& t : g_effects.types) t = ParticleType_Create();
        g_effects.typesMade = true;
    }
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour) {
    Effect_EnsureSystems();
    if (kind < EF_EXPLOSION || kind > EF_SNOW) return;
    const int32_t ps = below ? g_effects.below : g_effects.above;
    // Sizes other than 0 and 2 count as the middle one, so 7 and -1 both become 1 and the size
    // tables are never read out of range.
    const int32_t s = size == 0 ? 0 : size == 2 ? 2 : 1;
    const float k = Effect_SpeedFactor();
    // Rain and snow have one type for all sizes; adding the size to rain's 33 would reach 35, past
    // the last slot. Explosions ignore this type and pick their own pair.
    const int32_t t = g_effects.types[kFirstType[kind] + (kind >= EF_RAIN ? 0 : s)];
    switch (kind) {
        case EF_EXPLOSION: Explosion(ps, s, x, y, colour, k); break;
        case EF_RING: Ring(ps, t, s, x, y, colour, k, false); break;
        case EF_ELLIPSE: Ring(ps, t, s, x, y, colour, k, true); break;
        case EF_FIREWORK: Firework(ps, t, s, x, y, colour, k); break;
        case EF_SMOKE: Smoke(ps, t, s, x, y, colour, k, false); break;
        case EF_SMOKEUP: Smoke(ps, t, s, x, y, colour, k, true); break;
        case EF_STAR:
        case EF_SPARK:
        case EF_FLARE: Star(ps, t, kind, s, x, y, colour, k); break;
        case EF_CLOUD: Cloud(ps, t, s, x, y, colour, k); break;
        case EF_RAIN: Weather(ps, t, s, colour, k, false); break;
        case EF_SNOW: Weather(ps, t, s, colour, k, true); break;
        default: break;
    }
}

// Empties both systems but keeps them and the types for the next effect.
void Effect_Clear() {
    ParticleSystem_ClearParticles(g_effects.below);
    ParticleSystem_ClearParticles(g_effects.above);
}

// Destroys nothing; it makes the next effect create a full new set, as is needed once the old ids
// no longer stand for these types.
void Effect_ForgetTypes() { g_effects.typesMade = false; }

int32_t Effect_BelowSystem() { return g_effects.below; }
int32_t Effect_AboveSystem() { return g_effects.above; }

// Drops the ids without destroying what they stand for, so the next effect starts with new systems
// and types.
void Effect_Reset() { g_effects = EffectState{}; }

#pragma once
// The legacy effects (effect_create_above / effect_create_below): twelve ready-made particle
// effects drawn in two particle systems of the runner's own, one far behind everything and one in
// front. Speeds, increments and lives follow the game speed, so an effect looks the same at any rate.

#include <cstdint>

enum EffectKind : int32_t {
    EF_EXPLOSION = 0,
    EF_RING,
    EF_ELLIPSE,
    EF_FIREWORK,
    EF_SMOKE,
    EF_SMOKEUP,
    EF_STAR,
    EF_SPARK,
    EF_FLARE,
    EF_CLOUD,
    EF_RAIN,
    EF_SNOW,
};

// Size 0 is small, 2 large, anything else medium; kinds outside 0..11 do nothing.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour);
// Removes the particles of both effect systems (effect_clear, and every room start).
void Effect_Clear();
// Makes the two systems and the effect types when they are missing.
void Effect_EnsureSystems();
// The factor speeds and increments are multiplied by (lives divided by): 1 up to 30 frames a second.
float Effect_SpeedFactor();
// The effect types are gone (all types were destroyed): they are made again on the next effect.
void Effect_ForgetTypes();
// The systems' indices (-1 before the first effect).
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
// Start-up state: no systems, no types.
void Effect_Reset();

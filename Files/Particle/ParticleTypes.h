#pragma once
// Particle types: how a particle looks, moves and lives. Scripts address types by their index in
// the type table; a destroyed slot is empty and the next new type takes it again. Every operation
// ignores an index outside the table or an empty slot.

#include <cstdint>

// The particle shapes (pt_shape_ constants), in the order of their images.
enum ParticleShape : int32_t {
    PT_SHAPE_PIXEL = 0,
    PT_SHAPE_DISK,
    PT_SHAPE_SQUARE,
    PT_SHAPE_LINE,
    PT_SHAPE_STAR,
    PT_SHAPE_CIRCLE,
    PT_SHAPE_RING,
    PT_SHAPE_SPHERE,
    PT_SHAPE_FLARE,
    PT_SHAPE_SPARK,
    PT_SHAPE_EXPLOSION,
    PT_SHAPE_CLOUD,
    PT_SHAPE_SMOKE,
    PT_SHAPE_SNOW,
};
constexpr int32_t kParticleShapeCount = 14;

// How a type picks its particles' colours.
enum ParticleColourMode : int32_t {
    PT_COLOUR_ONE = 0,
    PT_COLOUR_TWO = 1,    // from colour 1 to colour 2 over the life
    PT_COLOUR_THREE = 2,  // 1 to 2 over the first half, 2 to 3 over the second
    PT_COLOUR_RGB = 3,    // random red, green and blue in the ranges colour 1..6
    PT_COLOUR_HSV = 4,    // random hue, saturation and value in the ranges colour 1..6
    PT_COLOUR_MIX = 5,    // a random blend of colours 1 and 2, chosen at birth
};

// Float ranges of a type: the value at birth lies in [min, max]; increment is added every step;
// wiggle is the amplitude of a periodic swing around the value.
struct ParticleRange {
    float min, max, increment, wiggle;
};

struct ParticleType {
    int32_t sprite = -1;  // -1: the shape is drawn
    bool animate = true;
    bool stretch = false;
    bool randomStart = false;
    int32_t shape = PT_SHAPE_PIXEL;
    ParticleRange size{1, 1, 0, 0};
    float xscale = 1, yscale = 1;
    int32_t lifeMin = 100, lifeMax = 100;
    int32_t deathType = 0, deathNumber = 0;
    int32_t stepType = 0, stepNumber = 0;
    ParticleRange speed{0, 0, 0, 0};
    ParticleRange direction{0, 0, 0, 0};
    float gravityAmount = 0, gravityDirection = 270;
    ParticleRange angle{0, 0, 0, 0};
    bool angleRelative = false;
    int32_t colourMode = PT_COLOUR_ONE;
    int32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
    float alpha[3] = {1, 1, 1};
    bool additive = false;
};

int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t t);
bool ParticleType_Exists(int32_t t);
// Null for a missing type.
ParticleType* ParticleType_Get(int32_t t);
// Frees every type and the table, and forgets that the legacy effects made theirs.
void ParticleType_DestroyAll();
// The number of existing types (statistics).
int32_t ParticleType_Count();

// The defaults of a new type; colours 4 to 6 and the blend stay.
void ParticleType_Clear(int32_t t);
// The shape, and the sprite none.
void ParticleType_SetShape(int32_t t, int32_t shape);
// The sprite and its three flags; the shape stays for when the sprite is missing.
void ParticleType_SetSprite(int32_t t, int32_t sprite, bool animate, bool stretch, bool randomStart);
void ParticleType_SetSize(int32_t t, float min, float max, float increment, float wiggle);
void ParticleType_SetScale(int32_t t, float xscale, float yscale);
void ParticleType_SetLife(int32_t t, int32_t min, int32_t max);
void ParticleType_SetStep(int32_t t, int32_t number, int32_t type);
void ParticleType_SetDeath(int32_t t, int32_t number, int32_t type);
void ParticleType_SetSpeed(int32_t t, float min, float max, float increment, float wiggle);
void ParticleType_SetDirection(int32_t t, float min, float max, float increment, float wiggle);
void ParticleType_SetOrientation(int32_t t, float min, float max, float increment, float wiggle, bool relative);
void ParticleType_SetGravity(int32_t t, float amount, float direction);
void ParticleType_SetColour1(int32_t t, int32_t c1);
void ParticleType_SetColour2(int32_t t, int32_t c1, int32_t c2);
void ParticleType_SetColour3(int32_t t, int32_t c1, int32_t c2, int32_t c3);
void ParticleType_SetColourMix(int32_t t, int32_t c1, int32_t c2);
void ParticleType_SetColourRGB(int32_t t, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                               int32_t bmax);
void ParticleType_SetColourHSV(int32_t t, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                               int32_t vmax);
void ParticleType_SetAlpha1(int32_t t, float a);
// Alpha 1, their mean, alpha 2.
void ParticleType_SetAlpha2(int32_t t, float a1, float a2);
void ParticleType_SetAlpha3(int32_t t, float a1, float a2, float a3);
void ParticleType_SetBlend(int32_t t, bool additive);

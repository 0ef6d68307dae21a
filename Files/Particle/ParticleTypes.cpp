/*
 * Keeps the table of particle types: it hands out and frees slots, and writes the settings that
 * creation and the system step read later. The setters reach their type through ParticleType_Get,
 * whose null for a bad index or empty slot turns the call into no action. Values are stored as
 * given, without range checks. Since particles hold a type's index and not a copy, a change to
 * gravity or increments also reaches living particles, while life or starting speed, drawn at
 * birth, stay as they were.
 */
#include "Files/Particle/ParticleTypes.h"

#include <initializer_list>
#include <memory>
#include <vector>

#include "Files/Particle/Effects.h"
#include "Files/Particle/ParticleTables.h"

// The lowest empty slot is taken first: with 0 and 2 in use and 1 destroyed the result is 1, and
// the table grows when there is no gap. Particles that still carry a reused index follow the new
// type from then on.
int32_t ParticleType_Create() {
    auto& types = ParticleTables().types;
    int32_t slot = 0;
    while (slot < static_cast<int32_t>(types.size()) && types[slot]) ++slot;
    if (slot == static_cast<int32_t>(types.size())) types.emplace_back();
    types[slot] = std::make_unique<ParticleType>();
    return slot;
}

ParticleType* ParticleType_Get(int32_t t) {
    auto& types = ParticleTables().types;
    // Each type is its own allocation, so the pointer survives growth of the table but not the
    // destruction of the type.
    return t >= 0 && t < static_cast<int32_t>(types.size()) ? types[t].get() : nullptr;
}

bool ParticleType_Exists(int32_t t) { return ParticleType_Get(t) != nullptr; }

void ParticleType_Destroy(int32_t t) {
    // The slot itself stays, so the indices of later types do not shift.
    if (ParticleType_Exists(t)) ParticleTables().types[t].reset();
}

void ParticleType_DestroyAll() {
    ParticleTables().types.clear();
    ParticleTables().types.shrink_to_fit();
    // Indices start again at 0 after this, so those remembered for the effects would point at
    // nothing or at other types.
    Effect_ForgetTypes();
}

int32_t ParticleType_Count() {
    int32_t n = 0;
    for (const auto& type : ParticleTables().types) n += type != nullptr;
    return n;
}

void ParticleType_Clear(int32_t t) {
    ParticleType* type = ParticleType_Get(t);
    if (!type) return;
    // Filled aside and then assigned in place, so pointers to the type stay valid.
    ParticleType fresh;
    for (int i = 3; i < 6; ++i) fresh.colour[i] = type->colour[i];
    fresh.additive = type->additive;
    *type = fresh;
}

void ParticleType_SetShape(int32_t t, int32_t shape) {
    if (ParticleType* type = ParticleType_Get(t)) {
        type->shape = shape;
        // The three sprite flags keep their values; with randomStart still set, births go on
        // drawing a number for it.
        type->sprite = -1;
    }
}

void ParticleType_SetSprite(int32_t t, int32_t sprite, bool animate, bool stretch, bool randomStart) {
    if (ParticleType* type = ParticleType_Get(t)) {
        type->sprite = sprite;
        type->animate = animate;
        type->stretch = stretch;
        type->randomStart = randomStart;
    }
}

void ParticleType_SetSize(int32_t t, float min, float max, float increment, float wiggle) {
    if (ParticleType* type = ParticleType_Get(t)) type->size = {min, max, increment, wiggle};
}

void ParticleType_SetScale(int32_t t, float xscale, float yscale) {
    if (ParticleType* type = ParticleType_Get(t)) {
        type->xscale = xscale;
        type->yscale = yscale;
    }
}

void ParticleType_SetLife(int32_t t, int32_t min, int32_t max) {
    if (ParticleType* type = ParticleType_Get(t)) {
        type->lifeMin = min;
        type->lifeMax = max;
    }
}

// Number 0 turns step spawning off and a negative number means a chance of 1 in |number|. A
// stepType equal to t is stored, but reported as an error when the particles are updated.
void ParticleType_SetStep(int32_t t, int32_t number, int32_t stepType) {
    if (ParticleType* type = ParticleType_Get(t)) {
        type->stepNumber = number;
        type->stepType = stepType;
    }
}

// The number reads as in ParticleType_SetStep, but here the type itself may be the one spawned.
void ParticleType_SetDeath(int32_t t, int32_t number, int32_t deathType) {
    if (ParticleType* type = ParticleType_Get(t)) {
        type->deathNumber = number;
        type->deathType = deathType;
    }
}

void ParticleType_SetSpeed(int32_t t, float min, float max, float increment, float wiggle) {
    if (ParticleType* type = ParticleType_Get(t)) type->speed = {min, max, increment, wiggle};
}

void ParticleType_SetDirection(int32_t t, float min, float max, float increment, float wiggle) {
    if (ParticleType* type = ParticleType_Get(t)) type->direction = {min, max, increment, wiggle};
}

void ParticleType_SetOrientation(int32_t t, float min, float max, float increment, float wiggle, bool relative) {
    if (ParticleType* type = ParticleType_Get(t)) {
        type->angle = {min, max, increment, wiggle};
        type->angleRelative = relative;
    }
}

void ParticleType_SetGravity(int32_t t, float amount, float direction) {
    if (ParticleType* type = ParticleType_Get(t)) {
        type->gravityAmount = amount;
        type->gravityDirection = direction;
    }
}

namespace {

// Writes just the colours given, so two colours leave the third to sixth as they were. The list
// must not exceed the six entries of the array.
void SetColours(int32_t t, int32_t mode, std::initializer_list<int32_t> colours) {
    ParticleType* type = ParticleType_Get(t);
    if (!type) return;
    type->colourMode = mode;
    int i = 0;
    for (int32_t c : colours) type->colour[i++] = c;
}

}  // namespace

void ParticleType_SetColour1(int32_t t, int32_t c1) { SetColours(t, PT_COLOUR_ONE, {c1}); }
void ParticleType_SetColour2(int32_t t, int32_t c1, int32_t c2) { SetColours(t, PT_COLOUR_TWO, {c1, c2}); }
void ParticleType_SetColour3(int32_t t, int32_t c1, int32_t c2, int32_t c3) {
    SetColours(t, PT_COLOUR_THREE, {c1, c2, c3});
}
void ParticleType_SetColourMix(int32_t t, int32_t c1, int32_t c2) { SetColours(t, PT_COLOUR_MIX, {c1, c2}); }
void ParticleType_SetColourRGB(int32_t t, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                               int32_t bmax) {
    SetColours(t, PT_COLOUR_RGB, {rmin, rmax, gmin, gmax, bmin, bmax});
}
void ParticleType_SetColourHSV(int32_t t, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                               int32_t vmax) {
    SetColours(t, PT_COLOUR_HSV, {hmin, hmax, smin, smax, vmin, vmax});
}

void ParticleType_SetAlpha1(int32_t t, float a) { ParticleType_SetAlpha3(t, a, a, a); }
// The mean in the middle makes one straight fade of the two halves: 1 and 0 store 1, 0.5, 0.
void ParticleType_SetAlpha2(int32_t t, float a1, float a2) { ParticleType_SetAlpha3(t, a1, (a1 + a2) * 0.5f, a2); }
void ParticleType_SetAlpha3(int32_t t, float a1, float a2, float a3) {
    if (ParticleType* type = ParticleType_Get(t)) {
        type->alpha[0] = a1;
        type->alpha[1] = a2;
        type->alpha[2] = a3;
    }
}

void ParticleType_SetBlend(int32_t t, bool additive) {
    if (ParticleType* type = ParticleType_Get(t)) type->additive = additive;
}

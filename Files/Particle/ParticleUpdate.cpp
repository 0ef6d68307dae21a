// Particle creation (every random draw in a fixed order, so a seed gives the same particles),
// emitter bursts and the three-stage step of a system.
#include <cmath>
#include <cstdlib>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Graphics/ColourConvert.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTables.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Support/Support_Random.h"

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
// Slots added at a time when Append runs out of room.
constexpr int32_t kParticleArrayStep = 100;

// The generator is shared, so one draw more or less anywhere shifts every later value of a seeded
// run.
double Random1() { return Random_Random(1.0); }

// min, or a uniform value in [min, max) when the range is not empty.
float RandomRange(float min, float max) {
    // An empty or reversed range takes no number from the generator, so a type's ranges also
    // decide how many draws a birth makes.
    if (max - min > 0) return static_cast<float>(min + Random1() * (max - min));
    return min;
}

// Cuts toward zero and wraps instead of clamping: 255.9 gives 255, 256 gives 0.
int32_t LowByte(float value) { return static_cast<int32_t>(value) & 0xFF; }

// The colour for the particle's present age. At age 0 the first colour or a random one is picked;
// from age 1 the two- and three-colour modes are computed from the age, and the others keep the
// colour the particle has. A life below 1 also takes the first branch, which keeps the divisions
// below from dividing by zero.
uint32_t ColourAt(const ParticleType& type, const Particle& p) {
    const int32_t* c = type.colour;
    const float a = static_cast<float>(p.age), life = static_cast<float>(p.life);
    if (p.age < 1 || p.life < 1) {
        switch (type.colourMode) {
            case PT_COLOUR_ONE:
            case PT_COLOUR_TWO:
            case PT_COLOUR_THREE: return static_cast<uint32_t>(c[0]);
            case PT_COLOUR_RGB: {
                // One statement for each channel fixes the order of the draws; as operands of a
                // single expression their order would be unspecified.
                const int32_t r = LowByte(RandomRange(float(c[0]), float(c[1])));
                const int32_t g = LowByte(RandomRange(float(c[2]), float(c[3])));
                const int32_t b = LowByte(RandomRange(float(c[4]), float(c[5])));
                // Red sits in the low byte: r 1, g 2, b 3 give 0x030201.
                return static_cast<uint32_t>(b << 16 | g << 8 | r);
            }
            case PT_COLOUR_HSV: {
                const float h = float(int32_t(RandomRange(float(c[0]), float(c[1]))));
                const float s = float(int32_t(RandomRange(float(c[2]), float(c[3]))));
                const float v = float(int32_t(RandomRange(float(c[4]), float(c[5]))));
                return Colour_FromHSV(Colour_ClampHSV(h, s, v));
            }
            case PT_COLOUR_MIX: return Colour_Merge(uint32_t(c[0]), uint32_t(c[1]), static_cast<float>(Random1()));
            default: return p.colour;
        }
    }
    if (type.colourMode == PT_COLOUR_TWO)
        return Colour_Merge(uint32_t(c[0]), uint32_t(c[1]), std::fmin(1.0f, a / life));
    if (type.colourMode == PT_COLOUR_THREE) {
        // Runs from 0 to 2 over the life: age 3 of 10 gives 0.6 between colours 1 and 2, age 7
        // gives 1.4, which is 0.4 between colours 2 and 3.
        const float f = std::fmin(2.0f, 2.0f * a / life);
        return f < 1 ? Colour_Merge(uint32_t(c[0]), uint32_t(c[1]), f)
                     : Colour_Merge(uint32_t(c[1]), uint32_t(c[2]), f - 1);
    }
    return p.colour;
}

// The draws come in the order speed, direction, angle, life, colour, size, sprite start, wiggle.
// Moving one changes what every seed produces.
void InitParticle(Particle& p, const ParticleType& type, int32_t t, float x, float y) {
    // The slot may still hold a particle that died or was moved down by UpdateLife.
    p = Particle{};
    p.alive = true;
    p.type = t;
    p.x = x;
    p.y = y;
    p.speed = RandomRange(type.speed.min, type.speed.max);
    p.direction = RandomRange(type.direction.min, type.direction.max);
    p.angle = RandomRange(type.angle.min, type.angle.max);
    p.life = static_cast<int32_t>(RandomRange(static_cast<float>(type.lifeMin), static_cast<float>(type.lifeMax)));
    p.age = 0;
    p.colour = ColourAt(type, p);
    p.alpha = type.alpha[0];
    p.size = RandomRange(type.size.min, type.size.max);
    p.spriteStart = type.randomStart ? static_cast<int32_t>(Random_IRandom(10000)) : 0;
    // Drawn even for a type without wiggle, so adding a wiggle does not shift the random sequence.
    // The offset keeps particles born together from swinging in step.
    p.wiggleOffset = static_cast<int32_t>(Random_IRandom(100000));
}

// Appends n particles; the caller checked the system and the type.
void Append(ParticleSystem& ps, const ParticleType& type, int32_t t, float x, float y, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // Resizing may move the array, so a reference to a particle held across a call of this is
        // no longer valid. Slots from count upwards are spare.
        if (ps.count >= static_cast<int32_t>(ps.particles.size())) ps.particles.resize(ps.count + kParticleArrayStep);
        InitParticle(ps.particles[ps.count++], type, t, x, y);
    }
}

bool CheckedTarget(int32_t s, int32_t t, ParticleSystem** ps, ParticleType** type) {
    *ps = ParticleSystem_Get(s);
    // The system is checked first: when both are missing, just this message appears.
    if (!*ps) {
        ReleaseConsole->Output("part_particles_create :: particle system does not exist!\n");
        return false;
    }
    *type = ParticleType_Get(t);
    if (!*type) {
        ReleaseConsole->Output("part_particles_create :: particle type does not exist!\n");
        return false;
    }
    return true;
}

// Whether n more particles fit in the system; when not, prints the line of the built-in named
// (nothing when none is named).
bool RoomFor(const ParticleSystem& ps, int64_t n, const char* builtin) {
    // Compared in 64 bits, because count + n could overflow 32 bits. A negative n passes, and
    // Append then makes nothing.
    if (n <= static_cast<int64_t>(kParticleSystemMaxParticles) - ps.count) return true;
    if (builtin) {
        ReleaseConsole->Output("%s :: a particle system holds at most %d particles\n", builtin,
                               kParticleSystemMaxParticles);
    }
    return false;
}

// Creates n particles, or none when they do not fit (refusedBy: see RoomFor).
void CreateIn(int32_t s, float x, float y, int32_t t, int32_t n, const char* refusedBy) {
    ParticleSystem* ps = nullptr;
    ParticleType* type = nullptr;
    // The order matters: RoomFor needs the system that CheckedTarget has found.
    if (CheckedTarget(s, t, &ps, &type) && RoomFor(*ps, n, refusedBy)) Append(*ps, *type, t, x, y, n);
}

// How many particles a spawn number makes: n < 0 one with a chance of 1 in |n|.
int32_t SpawnCount(int32_t n) {
    // For -4 the product lies in [0, 4) and is cut to 0 a quarter of the time. Converting to
    // double before taking the magnitude also copes with the smallest 32-bit number, which has no
    // positive counterpart.
    if (n < 0) return static_cast<int32_t>(Random1() * std::abs(static_cast<double>(n))) == 0 ? 1 : 0;
    return n;
}

// Folds a phase in [0, 4) to a triangle wave in [-1, 1].
float Triangle(float p) { return (p > 2 ? 4 - p : p) - 1; }

// Takes a velocity with y pointing down and stores it as speed and counter-clockwise degrees. A
// zero vector keeps the old direction, as it has none of its own.
void SetMotionFromVector(Particle& p, double vx, double vy) {
    double direction = p.direction;
    if (vx != 0) {
        const double a = std::atan2(vy, vx) / kRadiansPerDegree;
        // Turns the y-down angle round: (1, 1) has a = 45 and gives 315, (1, -1) has a = -45 and
        // gives 45.
        direction = a <= 0 ? -a : 360 - a;
    } else if (vy > 0) {
        direction = 270;
    } else if (vy < 0) {
        direction = 90;
    }
    // Brings a kept direction into one turn as well: -90 becomes 270.
    direction -= 360 * std::floor(direction / 360);
    p.direction = static_cast<float>(direction);
    p.speed = static_cast<float>(std::sqrt(vx * vx + vy * vy));
}

// The life stage: ages every particle, lets deaths and steps spawn, then closes the gaps. Spawned
// particles land at the end of the array, where the same loop still reaches them, so they are aged
// in the step of their birth unless marked bornThisStage.
void UpdateLife(int32_t s, ParticleSystem& ps) {
    // Neighbouring particles mostly share a type; no type is made or destroyed during the update.
    int32_t lastId = -1;
    const ParticleType* last = nullptr;
    // Spawns append to the array (which may move): index afresh and re-read the count each time.
    for (int32_t i = 0; i < ps.count; ++i) {
        Particle& p = ps.particles[i];
        if (p.bornThisStage) {
            p.bornThisStage = false;
            continue;
        }
        p.age += 1;
        const int32_t own = p.type;
        // Copied before any spawn, since an append can move the array and leave p dangling.
        const float x = p.x, y = p.y;
        if (own != lastId) lastId = own, last = ParticleType_Get(own);
        const ParticleType* type = last;
        if (p.age >= p.life) {
            // The dead keep their slots until the loop is over, so they still count towards the
            // system's limit while others spawn.
            p.alive = false;
            if (!type) continue;
            const int32_t n = SpawnCount(type->deathNumber);
            if (n <= 0) continue;
            const int32_t first = ps.count;
            CreateIn(s, x, y, type->deathType, n, nullptr);
            if (type->deathType == own) {
                // Without the mark, a type of life 1 that spawns itself would be born and die
                // again within this loop until the system is full. A refused spawn leaves count at
                // first, and nothing is marked.
                for (int32_t k = first; k < ps.count; ++k) ps.particles[k].bornThisStage = true;
            }
            continue;
        }
        if (!type || type->stepNumber == 0) continue;
        // Drawn before the own-type check, so a negative number uses up a random value even when
        // the spawn is refused.
        const int32_t n = SpawnCount(type->stepNumber);
        // The new particle would be reached by this same loop and spawn in turn, so this is
        // refused, with one report per particle and step.
        if (type->stepType == own) {
            Error_Report("Error: a particle cannot spawn another of the same type", false);
            continue;
        }
        if (n > 0) CreateIn(s, x, y, type->stepType, n, nullptr);
    }
    // Moves the living down in their order: alive, dead, alive becomes two particles, the third
    // now at index 1. The array keeps its size for later births.
    int32_t live = 0;
    for (int32_t i = 0; i < ps.count; ++i) {
        if (!ps.particles[i].alive) continue;
        if (live != i) ps.particles[live] = ps.particles[i];
        ++live;
    }
    ps.count = live;
}

// What the motion and look stages need of a type, worked out once for a run of particles of one
// type (neighbouring particles mostly share one).
struct TypeOfRun {
    // Matches no particle, because births need an existing type, so the first particle forces a
    // lookup.
    int32_t id = -1;
    const ParticleType* type = nullptr;
    bool gravity = false;
    double gravityX = 0, gravityY = 0;  // the gravity's components, y up

    void For(int32_t of) {
        id = of;
        type = ParticleType_Get(of);
        if (!type) return;
        gravity = type->gravityAmount != 0;
        // The components may be left from an earlier type here, so read them only when gravity is
        // set.
        if (!gravity) return;
        const double g = type->gravityDirection * kRadiansPerDegree;
        gravityX = std::cos(g) * type->gravityAmount;
        gravityY = std::sin(g) * type->gravityAmount;
    }
};

// Increments and gravity change the stored speed and direction for good; the wiggle is applied to
// this step's movement alone and does not build up.
void Move(Particle& p, const ParticleType& type, const TypeOfRun& run) {
    p.speed += type.speed.increment;
    // A negative increment brings the particle to rest instead of sending it backwards.
    if (p.speed < 0) p.speed = 0;
    p.direction += type.direction.increment;
    p.angle += type.angle.increment;
    if (run.gravity) {
        const double d = p.direction * kRadiansPerDegree;
        const double vx = std::cos(d) * p.speed + run.gravityX;
        const double vy = -std::sin(d) * p.speed - run.gravityY;
        SetMotionFromVector(p, vx, vy);
    }
    // A swing of 24 steps, beside one of 20 for the speed, so both together repeat after 120. With
    // offset 0, age 6 gives 0 and age 12 gives 1.
    const float w1 = Triangle(static_cast<float>((p.age + 3 * p.wiggleOffset) % 24) / 6.0f);
    const float w2 = Triangle(static_cast<float>((p.age + 4 * p.wiggleOffset) % 20) / 5.0f);
    const double direction = (p.direction + type.direction.wiggle * w1) * kRadiansPerDegree;
    const double speed = p.speed + type.speed.wiggle * w2;
    p.x = static_cast<float>(p.x + std::cos(direction) * speed);
    p.y = static_cast<float>(p.y - std::sin(direction) * speed);
}

void Look(Particle& p, const ParticleType& type) {
    p.size += type.size.increment;
    if (p.size < 0) p.size = 0;
    p.colour = ColourAt(type, p);
    const float* a = type.alpha;
    // As in ColourAt, 0 to 2 over the life: age 3 of 10 gives 0.6, so alpha is 0.4 of the first
    // value plus 0.6 of the second.
    const float f = p.life >= 1 ? 2.0f * static_cast<float>(p.age) / static_cast<float>(p.life) : 1.0f;
    p.alpha = f < 1 ? (1 - f) * a[0] + f * a[1] : (2 - f) * a[1] + (f - 1) * a[2];
}

// The motion and look stages in one pass: each touches only its own particle, and only the look
// draws random numbers, so they are drawn in the same order as by two passes.
void UpdateMotionAndLook(ParticleSystem& ps) {
    TypeOfRun run;
    // The pointer holds for the whole loop because neither Move nor Look creates particles.
    Particle* particles = ps.particles.data();
    for (int32_t i = 0; i < ps.count; ++i) {
        Particle& p = particles[i];
        if (p.type != run.id) run.For(p.type);
        // Particles of a destroyed type stay where they are and look as they did; UpdateLife still
        // ages them.
        if (!run.type) continue;
        Move(p, *run.type, run);
        Look(p, *run.type);
    }
}

}  // namespace

float Particle_RandomDistributed(float min, float max, int32_t distribution) {
    const float range = max - min;
    if (range <= 0) return min;
    // An unknown distribution counts as linear.
    if (distribution != PS_DISTR_GAUSSIAN && distribution != PS_DISTR_INVGAUSSIAN) {
        return static_cast<float>(min + Random1() * range);
    }
    double g = 0;
    for (;;) {
        // Rejection sampling: g is uniform in [-3, 3) and kept with probability e^(-g²/2), so 0 is
        // kept every time and 2 about one time in seven. The number of draws varies from value to
        // value.
        g = (Random1() - 0.5) * 6;
        const double w = std::exp(-0.5 * g * g);
        if (w > Random1()) break;
    }
    // Gaussian puts the peak in the middle, at 3 of 6. The inverse moves the negative half up by
    // 6, so values crowd at both ends: -0.5 becomes 5.5 and 0.5 stays.
    const double v = distribution == PS_DISTR_GAUSSIAN ? g + 3 : (g < 0 ? g + 6 : g);
    return static_cast<float>(v * (1.0 / 6.0) * range + min);
}

void ParticleSystem_CreateParticles(int32_t s, float x, float y, int32_t t, int32_t n) {
    CreateIn(s, x, y, t, n, "part_particles_create");
}

void ParticleSystem_CreateParticlesColour(int32_t s, float x, float y, int32_t t, uint32_t colour, int32_t n) {
    ParticleSystem* ps = nullptr;
    ParticleType* type = nullptr;
    if (!CheckedTarget(s, t, &ps, &type) || !RoomFor(*ps, n, "part_particles_create")) return;
    const int32_t first = ps->count;
    Append(*ps, *type, t, x, y, n);
    // Set after the births, which made their own colour draws as usual. The two- and three-colour
    // modes compute a new colour from age 1 on, so there it lasts until the first such look.
    for (int32_t i = first; i < ps->count; ++i) ps->particles[i].colour = colour;
}

void ParticleEmitter_Burst(int32_t s, int32_t e, int32_t t, int32_t n) {
    ParticleSystem* ps = ParticleSystem_Get(s);
    const ParticleEmitter* found = ParticleEmitter_Get(s, e);
    if (!ps || !found) return;
    const ParticleEmitter emitter = *found;
    if (n < 0) {
        // Happens about once in |n| calls: -4 bursts on a quarter of them.
        if (Random_IRandom(n) != 0) return;
        n = 1;
    }
    // Asked for the whole burst at once, so a burst too large makes nothing instead of a part.
    if (!RoomFor(*ps, n, "part_emitter_burst")) return;
    if (static_cast<int64_t>(ps->particles.size()) <= static_cast<int64_t>(ps->count) + n) {
        ps->particles.resize(static_cast<size_t>(ps->count) + static_cast<size_t>(n));
    }
    const int32_t d = emitter.distribution;
    for (int32_t i = 0; i < n; ++i) {
        float fx = 0, fy = 0;
        for (;;) {
            fx = Particle_RandomDistributed(0, 1, d);
            // The same fraction for both axes puts a line's particles on the diagonal from (xmin,
            // ymin) to (xmax, ymax).
            fy = emitter.shape == PS_SHAPE_LINE ? fx : Particle_RandomDistributed(0, 1, d);
            if (d == PS_DISTR_INVGAUSSIAN && emitter.shape != PS_SHAPE_LINE) {
                // Two inverse values would gather the particles in the corners; making one of them
                // uniform spreads them along the edges.
                if (Random1() < 0.5) {
                    fx = static_cast<float>(Random1());
                } else {
                    fy = static_cast<float>(Random1());
                }
            }
            const float u = fx - 0.5f, v = fy - 0.5f;
            // A circle of radius 0.5 in the unit square, stretched to an ellipse by the region.
            // (0.9, 0.9) gives 0.32 and is drawn again.
            if (emitter.shape == PS_SHAPE_ELLIPSE && u * u + v * v > 0.25f) continue;
            if (emitter.shape == PS_SHAPE_DIAMOND && std::fabs(u) + std::fabs(v) > 0.5f) continue;
            break;
        }
        CreateIn(s, emitter.xmin + (emitter.xmax - emitter.xmin) * fx,
                 emitter.ymin + (emitter.ymax - emitter.ymin) * fy, t, 1, "part_particles_create");
    }
}

// Life comes first, so a particle whose time is up neither moves nor changes its look. Streams
// come last, so their particles appear unmoved at age 0 and are first aged in the next step.
void ParticleSystem_Update(int32_t s) {
    ParticleSystem* ps = ParticleSystem_Get(s);
    if (!ps) return;
    UpdateLife(s, *ps);
    UpdateMotionAndLook(*ps);
    for (int32_t e = 0; e < static_cast<int32_t>(ps->emitters.size()); ++e) {
        const ParticleEmitter& emitter = ps->emitters[e];
        if (emitter.exists && emitter.streamNumber != 0)
            ParticleEmitter_Burst(s, e, emitter.streamType, emitter.streamNumber);
    }
}

void ParticleSystem_UpdateAll() {
    const int32_t count = static_cast<int32_t>(ParticleTables().systems.size());
    // Systems share one random generator, so stepping them in index order is part of what makes a
    // seeded run repeatable.
    for (int32_t s = 0; s < count; ++s) {
        ParticleSystem* ps = ParticleSystem_Get(s);
        if (ps && ps->automaticUpdate) ParticleSystem_Update(s);
    }
}

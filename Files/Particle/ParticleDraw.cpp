/*
 * Draws particle systems, newest or oldest particle first, as sprites or as built-in shapes.
 * ParticleSystem_Draw looks up what a run of same-typed particles draws with and hands each live
 * one to DrawParticle. Shapes come from texture page entries, cached on first use, or else from
 * separate fallback textures that must have been created beforehand. The depth functions let a
 * caller step from the deepest automatic system to the nearest.
 */
#include "Files/Particle/ParticleDraw.h"

#include <algorithm>
#include <cmath>

#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/EmbeddedImage.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/TexturePageDraw.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Particle/ParticleTables.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;
// Returned when no system is left, so real depths have to lie above it.
constexpr float kNoDepth = -1e9f;
constexpr float kShapeOrigin = 32;  // shape images are 64 × 64, drawn about their centre
constexpr float kShapeHalfExtent = 32;
// The position in this list is the shape number, and the embedded fallback images are numbered in
// step with it.
constexpr const char* kShapeNames[kParticleShapeCount] = {
    "pt_shape_pixel",     "pt_shape_disk",  "pt_shape_square", "pt_shape_line",  "pt_shape_star",
    "pt_shape_circle",    "pt_shape_ring",  "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke",  "pt_shape_snow"};

struct ShapeImages {
    int32_t fallback[kParticleShapeCount];
    TexturePageEntry* entry[kParticleShapeCount];
    // True once the lookup has run, even if it found nothing, so missing images are not searched
    // for at every draw.
    bool resolved;
};
// Texture ids start at 0, so each shape needs its own -1; one left out would become 0 and pass for
// a real texture.
ShapeImages g_shapes = {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {}, false};

// Indexes unchecked: the caller has already tested the shape's range.
TexturePageEntry* ShapeEntry(int32_t shape) {
    if (!g_shapes.resolved) Particle_InitShapes();
    return g_shapes.entry[shape];
}

// A wave for p from 0 up to 4: 0 gives -1, 1 gives 0, 2 gives 1 and 3 gives 0 again.
float Triangle(float p) { return (p > 2 ? 4 - p : p) - 1; }

void DrawFallback(TextureD3D* texture, float x, float y, float halfWidth, float halfHeight, float degrees,
                  uint32_t colour, float alpha) {
    // Only the centre snaps to a whole pixel; the corner offsets keep their fractions.
    const float cx = std::trunc(x), cy = std::trunc(y);
    const float u[4] = {-halfWidth, halfWidth, halfWidth, -halfWidth};
    const float v[4] = {-halfHeight, -halfHeight, halfHeight, halfHeight};
    float px[4], py[4];
    if (std::fabs(degrees) < 0.0001f) {
        for (int i = 0; i < 4; ++i) px[i] = cx + u[i], py[i] = cy + v[i];
    } else {
        const float a = degrees * kRadiansPerDegree, c = std::cos(a), s = std::sin(a);
        // Screen y grows downwards, so the sine is subtracted from y to turn anticlockwise: at 90
        // degrees the right edge points up.
        for (int i = 0; i < 4; ++i) px[i] = cx + u[i] * c + v[i] * s, py[i] = cy - u[i] * s + v[i] * c;
    }
    // An alpha of 0.5 becomes 127; values outside 0..1 are clamped so they cannot spill into other
    // bits.
    const uint32_t alphaByte = static_cast<uint32_t>(std::clamp(static_cast<int>(alpha * 255.0f), 0, 255));
    const uint32_t word = (colour & 0xFFFFFFu) | alphaByte << 24;
    GR_Texture_DrawQuad(texture, px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3], 0, 0, 1, 1, word, word, word,
                        word);
}

// What a run of particles of one type draws with, looked up once for the run: neighbouring
// particles mostly share a type, and nothing the drawing does makes or frees a type, sprite or
// texture.
struct TypeOfRun {
    int32_t id = -1;
    const ParticleType* type = nullptr;  // null: the run draws nothing
    CSprite* sprite = nullptr;
    TexturePageEntry* entry = nullptr;
    TextureD3D* fallback = nullptr;

    // Tries the sprite, then the page image, then the fallback texture. Ending with a null type
    // means there is nothing to draw, and the caller skips the run.
    void For(int32_t of) {
        id = of;
        type = ParticleType_Get(of);
        sprite = nullptr;
        entry = nullptr;
        fallback = nullptr;
        if (!type) return;
        if (type->sprite >= 0) sprite = Sprite_Data(type->sprite);
        if (sprite) {
            // A sprite without frames draws nothing; it does not fall back to the shape.
            if (sprite->frameCount <= 0) type = nullptr;
            return;
        }
        if (type->shape < 0 || type->shape >= kParticleShapeCount) {
            type = nullptr;
            return;
        }
        entry = ShapeEntry(type->shape);
        if (entry) return;
        const int32_t texture = g_shapes.fallback[type->shape];
        fallback = texture >= 0 ? GR_Texture_Get(texture) : nullptr;
        if (!fallback) type = nullptr;
    }
};

// additiveOn carries the current blend mode from particle to particle, so the mode is set only
// when it changes.
void DrawParticle(const ParticleSystem& ps, const Particle& p, const TypeOfRun& run, bool& additiveOn) {
    const ParticleType& type = *run.type;
    // Wiggle repeats every 16 steps, and the offset keeps particles out of step. Age 5 with offset
    // 3 gives q1 = 2.75 and q2 = 2, so the angle gets 0.25 of its wiggle and the size all of it.
    const float q1 = static_cast<float>((p.age + 2 * p.wiggleOffset) % 16) * 0.25f;
    const float q2 = static_cast<float>((p.age + p.wiggleOffset) % 16) * 0.25f;
    const float angle = p.angle + (type.angleRelative ? p.direction : 0.0f) + type.angle.wiggle * Triangle(q1);
    const float size = p.size + type.size.wiggle * Triangle(q2);

    if (type.additive != additiveOn) {
        additiveOn = type.additive;
        GR_SetBlendMode(additiveOn ? 1 : 0);
    }
    const float x = p.x + ps.x, y = p.y + ps.y;
    const float xscale = type.xscale * size, yscale = type.yscale * size;
    if (CSprite* sprite = run.sprite) {
        int32_t frame = p.spriteStart;
        if (type.animate) {
            // Multiplying before the integer division keeps the progress: age 10 of 40 with 8
            // frames gives frame 2. The life is above 0 here because ParticleSystem_Draw skips the
            // others.
            frame = type.stretch ? p.age * sprite->frameCount / p.life + p.spriteStart : p.spriteStart + p.age;
        }
        sprite->Draw(static_cast<float>(frame), x, y, xscale, yscale, angle, p.colour, p.alpha);
    } else if (run.entry) {
        // This call takes radians, while the sprite and the fallback take degrees.
        GR_TPE_Draw(run.entry, kShapeOrigin, kShapeOrigin, x, y, xscale, yscale, angle * kRadiansPerDegree, p.colour,
                    p.alpha);
    } else {
        DrawFallback(run.fallback, x, y, kShapeHalfExtent * xscale, kShapeHalfExtent * yscale, angle, p.colour,
                     p.alpha);
    }
}

}  // namespace

void Particle_CreateShapeTextures() {
    for (int32_t shape = 0; shape < kParticleShapeCount; ++shape) {
        // Shapes that already have a texture are kept, so a repeated call fills only the gaps.
        if (g_shapes.fallback[shape] >= 0) continue;
        TextureD3D* texture = GR_D3D_CreateEmbeddedTexture(kBuiltinImageFirstParticleShape + shape);
        g_shapes.fallback[shape] = texture ? GR_Texture_AddExisting(texture, 64, 64) : -1;
    }
}

void Particle_FreeShapeTextures() {
    for (int32_t& id : g_shapes.fallback) {
        if (id >= 0) GR_Texture_Free(id);
        id = -1;
    }
    Particle_ForgetShapes();
}

// Drops the ids without freeing them, so it suits only textures that are already gone.
void Particle_ForgetShapeTextures() {
    std::fill(std::begin(g_shapes.fallback), std::end(g_shapes.fallback), -1);
    Particle_ForgetShapes();
}

void Particle_InitShapes() {
    for (int32_t shape = 0; shape < kParticleShapeCount; ++shape) {
        g_shapes.entry[shape] = EmbeddedImage_Entry(EmbeddedImage_Find(kShapeNames[shape], false));
    }
    g_shapes.resolved = true;
}

// The entries are borrowed pointers, so this must run before the pages behind them go away; the
// next shape drawn looks them up again.
void Particle_ForgetShapes() {
    std::fill(std::begin(g_shapes.entry), std::end(g_shapes.entry), nullptr);
    g_shapes.resolved = false;
}

void ParticleSystem_Draw(int32_t s) {
    const ParticleSystem* ps = ParticleSystem_Get(s);
    if (!ps || ps->count <= 0) return;
    bool additiveOn = false;
    TypeOfRun run;
    const int32_t count = ps->count;
    for (int32_t k = 0; k < count; ++k) {
        // With three particles this visits 0, 1, 2 or else 2, 1, 0.
        const Particle& p = ps->particles[ps->drawOldToNew ? k : count - 1 - k];
        if (p.type != run.id) run.For(p.type);
        if (!run.type || p.life <= 0) continue;
        DrawParticle(*ps, p, run, additiveOn);
    }
    // Restores normal blending, or an additive last particle would affect whatever is drawn next.
    GR_SetBlendMode(0);
}

void ParticleSystem_DrawElement(int32_t s) {
    const ParticleSystem* ps = ParticleSystem_Get(s);
    if (ps && ps->automaticDraw) ParticleSystem_Draw(s);
}

float ParticleSystem_GetMaxDepth() {
    float best = kNoDepth;
    for (const auto& ps : ParticleTables().systems) {
        if (ps && ps->automaticDraw && ps->depth > best) best = ps->depth;
    }
    return best;
}

// Strictly below the given depth, so the walk ends: depths 50 and -15000 give 50, then -15000,
// then kNoDepth.
float ParticleSystem_GetNextDepth(float depth) {
    float best = kNoDepth;
    for (const auto& ps : ParticleTables().systems) {
        if (ps && ps->automaticDraw && ps->depth < depth && ps->depth > best) best = ps->depth;
    }
    return best;
}

// Systems sharing a depth are drawn in index order, the later ones on top.
void ParticleSystem_DrawAtDepth(float depth) {
    const auto& systems = ParticleTables().systems;
    for (int32_t s = 0; s < static_cast<int32_t>(systems.size()); ++s) {
        const ParticleSystem* ps = systems[s].get();
        if (ps && ps->automaticDraw && std::fabs(ps->depth - depth) < 0.01f) ParticleSystem_Draw(s);
    }
}

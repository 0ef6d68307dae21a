/*
 * Draws a sprite frame at the position of each selected particle of a world. Both entry points
 * prepare their look and pass a callback to one shared loop, which looks up the frame once,
 * filters the particles, converts metres to pixels and calls back per particle. The plain version
 * reads colour and alpha from the particle, the extended one from the given look. Without a usable
 * frame nothing is drawn.
 */
#include "Files/Physics/PhysicsParticleDraw.h"

#include <algorithm>
#include <cmath>

#include "Files/Graphics/TexturePageDraw.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

// The frame's page entry, or null when the sprite, frame or its texture is missing.
TexturePageEntry* FrameEntry(int32_t spriteIndex, int32_t subImage, const CSprite** sprite) {
    const CSprite* s = Sprite_Data(spriteIndex);
    if (!s || s->frameCount <= 0 || s->frameEntries.empty()) return nullptr;
    // Wraps the index both ways: with 4 frames, 5 becomes 1 and -1 becomes 3.
    int32_t frame = subImage % s->frameCount;
    if (frame < 0) frame += s->frameCount;
    // The entry list can be shorter than the frame count.
    if (frame >= static_cast<int32_t>(s->frameEntries.size())) return nullptr;
    TexturePageEntry* entry = s->frameEntries[frame];
    if (!entry) return nullptr;
    *sprite = s;
    return entry;
}

bool Selected(const ParticleWorld& particles, int32_t i, uint32_t typeMask, int32_t category) {
    const uint32_t flags = particles.flags[i];
    // Particles without flags pass whatever the mask is, so a mask of 0 selects exactly those.
    if (flags != 0 && !(flags & typeMask)) return false;
    return category == 0 || particles.categories[i] == category;
}

template <typename Quad>
void DrawSelected(CPhysicsWorld& world, uint32_t typeMask, int32_t category, int32_t spriteIndex, int32_t subImage,
                  Quad quad) {
    const CSprite* sprite = nullptr;
    TexturePageEntry* entry = FrameEntry(spriteIndex, subImage, &sprite);
    if (!entry) return;
    const ParticleWorld& particles = world.Particles();
    // At scale 0.1 a particle at 5 m is drawn at pixel 50.
    const float toPixels = 1.0f / world.Scale();
    for (int32_t i = 0; i < particles.Count(); ++i) {
        if (!Selected(particles, i, typeMask, category)) continue;
        quad(entry, *sprite, particles.positions[i].x * toPixels, particles.positions[i].y * toPixels, i);
    }
}

}  // namespace

void PhysicsParticle_Draw(CPhysicsWorld& world, uint32_t typeMask, int32_t category, int32_t sprite, int32_t subImage) {
    const ParticleWorld& particles = world.Particles();
    DrawSelected(world, typeMask, category, sprite, subImage,
                 [&](TexturePageEntry* entry, const CSprite& s, float x, float y, int32_t i) {
                     const ParticleColour& c = particles.colours[i];
                     // Red goes in the lowest byte, so pure red is 0x0000FF.
                     const uint32_t colour = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
                     GR_TPE_Draw(entry, float(s.xOrigin), float(s.yOrigin), x, y, 1, 1, 0, colour, c.a / 255.0f);
                 });
}

void PhysicsParticle_DrawExt(CPhysicsWorld& world, uint32_t typeMask, int32_t category, int32_t sprite,
                             int32_t subImage, const PhysicsParticleLook& look) {
    // Alpha is cut to steps of 1/255 and limited to 0 to 1: 0.5 becomes 127/255 and 2 becomes 1.
    const float alpha = std::clamp(static_cast<int>(look.alpha * 255.0f), 0, 255) / 255.0f;
    const float angle = std::fabs(look.angle) < 0.001f ? 0.0f : look.angle;
    DrawSelected(world, typeMask, category, sprite, subImage,
                 [&](TexturePageEntry* entry, const CSprite& s, float x, float y, int32_t) {
                     // The mask drops the colour's top byte; opacity comes from alpha alone.
                     GR_TPE_Draw(entry, float(s.xOrigin), float(s.yOrigin), x, y, look.xScale, look.yScale, angle,
                                 look.colour & 0xFFFFFF, alpha);
                 });
}

#pragma once
// Drawing a world's particles with a sprite frame, one quad per selected particle through the
// texture-page drawing and its vertex batch, at the particles' positions in pixels.

#include <cstdint>

class CPhysicsWorld;

struct PhysicsParticleLook {
    float xScale = 1, yScale = 1;
    float angle = 0;  // radians
    uint32_t colour = 0xFFFFFF;
    float alpha = 1;
};

// A particle is drawn when its flags are 0 or share a bit with the type mask, and the category is 0
// or its own. Each uses its own colour and alpha.
void PhysicsParticle_Draw(CPhysicsWorld& world, uint32_t typeMask, int32_t category, int32_t sprite, int32_t subImage);
// Every particle uses the look's colour, alpha, scales and angle.
void PhysicsParticle_DrawExt(CPhysicsWorld& world, uint32_t typeMask, int32_t category, int32_t sprite,
                             int32_t subImage, const PhysicsParticleLook& look);

#pragma once
// Drawing particle systems: each particle as its type's sprite frame, else its shape's image from
// the game data, else the shape's built-in texture; additive types switch the blend mode. The room
// drawing reaches systems through their layer elements (newer model) or by depth.

#include <cstdint>

// One texture per shape from the runner's built-in images (graphics start-up); freed at shutdown.
void Particle_CreateShapeTextures();
void Particle_FreeShapeTextures();
// Forgets the textures without freeing them (the texture table was emptied by its owner).
void Particle_ForgetShapeTextures();
// Looks the shapes' images up in the game data's embedded images; done again before the next draw
// after Particle_ForgetShapes.
void Particle_InitShapes();
void Particle_ForgetShapes();

// The system's particles, oldest or newest first.
void ParticleSystem_Draw(int32_t s);
// A layer element's system, when its automatic drawing is on.
void ParticleSystem_DrawElement(int32_t s);
// Systems with automatic drawing on: the greatest depth (-1e9 when none), the greatest depth below
// d, and drawing every system within 0.01 of d, in index order.
float ParticleSystem_GetMaxDepth();
float ParticleSystem_GetNextDepth(float depth);
void ParticleSystem_DrawAtDepth(float depth);

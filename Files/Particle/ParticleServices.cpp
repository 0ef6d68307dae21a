/*
 * Connects the particle tables to the room drawing and the room changes by filling two global
 * structs of function pointers, and holds the clear-ups that empty the tables. One kind of
 * clear-up destroys systems one by one so that their elements leave the current room; the other
 * drops the tables whole and touches no room.
 */
#include "Files/Particle/ParticleServices.h"

#include "Files/Particle/Effects.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/Particle/ParticleTables.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Base/AreaModule.h"
#include "Files/Base/RunHooks.h"
#include "Files/Particle/Particle_Module.h"

namespace {

// Drops every table without leaving layers.
void ForgetAll() {
    // Assigning a fresh state frees the systems without ParticleSystem_Clear, so no layer is
    // looked up.
    ParticleTables() = ParticleTableState{};
    Effect_Reset();
    Particle_ForgetShapes();
}

}  // namespace

void Particle_InstallServices() {
    // Both structs are replaced whole, so installing twice leaves the same pointers.
    g_ParticleDraw = ParticleDrawServices{
        .drawSystem = ParticleSystem_DrawElement,
        .maxDepth = ParticleSystem_GetMaxDepth,
        .nextDepth = ParticleSystem_GetNextDepth,
        .drawAtDepth = ParticleSystem_DrawAtDepth,
        .systemCount = ParticleSystem_Count,
    };
    g_RoomParticleHooks = RoomParticleHooks{
        .roomStart = Particle_RoomStart,
        .roomEnd = ParticleSystem_RoomEnd,
        .flushDepths = ParticleSystem_ApplyQueuedDepths,
    };
}

void Particle_ClearAll() {
    // Unlike ForgetAll, this takes each system's element out of the current room.
    ParticleSystem_DestroyAll();
    ParticleType_DestroyAll();
    Effect_Reset();
    Particle_ForgetShapes();
}

void Particle_Shutdown() {
    ForgetAll();
    Particle_FreeShapeTextures();
}

void Particle_RoomStart() {
    Effect_Clear();
    ParticleSystem_RoomStart();
}

void Particle_Reset() {
    ForgetAll();
    Particle_ForgetShapeTextures();
}

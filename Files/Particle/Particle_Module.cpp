/*
 * Joins the particle area to the program through one module record, which bundles its install
 * step, its reset, the draw and room hooks it uses and its table of script constants.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/RunHooks.h"
#include "Files/Particle/ParticleServices.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Particle/Particle_Module.h"

namespace {

// The start options do not matter here; the parameter fits the record's signature.
void Install(const StartOptions&) {
    Particle_InstallServices();
    Particle_ClearAll();
}

const HookSlot kHooks[] = {
    AREA_HOOK(g_ParticleDraw.drawSystem),   AREA_HOOK(g_ParticleDraw.maxDepth),
    AREA_HOOK(g_ParticleDraw.nextDepth),    AREA_HOOK(g_ParticleDraw.drawAtDepth),
    AREA_HOOK(g_ParticleDraw.systemCount),  AREA_HOOK(g_RoomParticleHooks.roomStart),
    AREA_HOOK(g_RoomParticleHooks.roomEnd), AREA_HOOK(g_RoomParticleHooks.flushDepths),
};

}  // namespace

const AreaModule Particle_Module = {"Particle", {}, Install, Particle_Reset, kHooks, &Particle_Constants};

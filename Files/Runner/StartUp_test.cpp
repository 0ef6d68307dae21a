#include "Files/Runner/StartUp.h"

#include <gtest/gtest.h>

#include "Files/Code/Code_Function.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Surface.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/Particle/ParticleServices.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Runner/RunState.h"

namespace {

// What a game draws through is installed by pre-start, before the game file's header registers
// the built-in groups; the camera built-ins are entered there too.
TEST(PreStart, InstallsTheDrawingServicesAndEntersTheCameraBuiltins) {
    const DrawServices savedDraw = g_DrawServices;
    const GRServices savedGR = g_GRServices;
    g_DrawServices.spriteDraw = nullptr;
    g_DrawServices.setSurfaceTarget = nullptr;
    g_GRServices.freeAllSurfaces = nullptr;
    Function_FreeAll();

    ASSERT_TRUE(Runner_PreStart());
    EXPECT_NE(g_DrawServices.spriteDraw, nullptr);
    EXPECT_EQ(g_DrawServices.setSurfaceTarget, &Surface_SetTargetExt);
    EXPECT_EQ(g_GRServices.freeAllSurfaces, &Surface_FreeAll);
    int32_t index = -1;
    EXPECT_TRUE(Function_Find("camera_create", &index));
    // Particle systems are updated by the frame, drawn by the room, made and freed with the game.
    EXPECT_EQ(g_FrameServices.particlesUpdate, &ParticleSystem_UpdateAll);
    EXPECT_EQ(g_RunHooks.createParticleTextures, &Particle_CreateShapeTextures);
    EXPECT_EQ(g_RunHooks.freeParticles, &Particle_Shutdown);
    EXPECT_NE(g_ParticleDraw.drawSystem, nullptr);
    EXPECT_NE(g_ParticleDraw.drawAtDepth, nullptr);
    EXPECT_NE(g_RoomParticleHooks.roomStart, nullptr);
    EXPECT_NE(g_RoomParticleHooks.roomEnd, nullptr);
    EXPECT_NE(g_RoomParticleHooks.flushDepths, nullptr);

    Function_FreeAll();
    g_DrawServices = savedDraw;
    g_GRServices = savedGR;
}

}  // namespace

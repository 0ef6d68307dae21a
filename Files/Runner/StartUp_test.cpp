#include "Files/Runner/StartUp.h"

#include <gtest/gtest.h>

#include "Files/Code/Code_Function.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Surface.h"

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

    Function_FreeAll();
    g_DrawServices = savedDraw;
    g_GRServices = savedGR;
}

}  // namespace

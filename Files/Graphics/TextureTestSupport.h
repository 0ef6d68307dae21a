#pragma once
// Shared by the texture tests: a headless device with the back end started, and a console that
// keeps what was printed.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Base/CapturedConsole.h"
#include "Files/Graphics/Graphics_FrontEnd.h"

// Routes the release and output consoles into `console` and starts a 64 × 64 headless device.
class HeadlessDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRelease_ = ReleaseConsole;
        savedOutput_ = OutputConsole;
        ReleaseConsole = &console;
        OutputConsole = &console;
        g_Headless = true;
        StateManager_Reset();
        GR_InstallBackEndServices();  // as start-up does
        ASSERT_TRUE(GR_D3D_InitDisplay(nullptr, 64, 64, 0));
        console.text.clear();
    }
    void TearDown() override {
        GR_D3D_ResetRenderTargets();
        GR_D3D_Shutdown();
        ReleaseConsole = savedRelease_;
        OutputConsole = savedOutput_;
    }

    CapturedConsole console;

private:
    tagIConsole* savedRelease_ = nullptr;
    tagIConsole* savedOutput_ = nullptr;
};

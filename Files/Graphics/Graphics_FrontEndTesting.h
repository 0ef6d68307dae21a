#pragma once
// A started front end for tests: a headless 64 × 64 device, a frame open on the screen texture with
// the 2D view of the whole screen, a white opaque draw colour, and the consoles captured.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/TextureTestSupport.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Platform/MemoryManager.h"

constexpr int kScreenSize = 64;

class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRelease_ = ReleaseConsole;
        savedOutput_ = OutputConsole;
        ReleaseConsole = &console;
        OutputConsole = &console;
        g_Headless = true;
        g_FramePacing = FramePacing{};
        GR_InstallBackEndServices();  // as start-up does
        ASSERT_TRUE(GR_D3D_Init(nullptr, kScreenSize, kScreenSize, 0));
        ASSERT_TRUE(Start_Frame());
        StateManager_SetRenderState(RS_BlendEnable, 0);
        Draw_SetAlpha(1.0);
        Draw_SetColour(0xFFFFFF);
        Draw_Clear(0xFF000000u);
        VertexBuilder_Flush();
        g_VertexBuilder.drawCalls = 0;
        g_LastError.clear();
        console.text.clear();
    }
    void TearDown() override {
        End_Frame(false);
        GR_Shutdown();
        GR_D3D_ResetRenderTargets();
        g_Projection = ProjectionState{};
        g_GRState.mode3D = false;
        GR_D3D_SetNewerModel(false);
        ReleaseConsole = savedRelease_;
        OutputConsole = savedOutput_;
    }

    std::vector<uint32_t> Screen() {
        VertexBuilder_Flush();
        std::vector<uint32_t> pixels(kScreenSize * kScreenSize);
        uint8_t* block = GR_D3D_ReadTexturePixels(g_ScreenTexture, 0, 0, kScreenSize, kScreenSize);
        EXPECT_NE(block, nullptr);
        if (block) std::memcpy(pixels.data(), block, pixels.size() * 4);
        Mem_Free(block);
        return pixels;
    }

    // The vertices of the running batch, in the layout they were written.
    template <typename Vertex>
    const Vertex* Batch() const {
        return reinterpret_cast<const Vertex*>(g_VertexBuilder.storage);
    }

    CapturedConsole console;

private:
    tagIConsole* savedRelease_ = nullptr;
    tagIConsole* savedOutput_ = nullptr;
};

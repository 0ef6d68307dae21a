/*
 * Gives a drawing test a running device for its lifetime and lets it check results as pixels and
 * report text. SetUp replaces process-wide state (consoles, error hooks, device, draw state) and
 * TearDown clears it or puts it back, because tests in one process share those globals. Built-ins
 * are called by name; what they draw is batched in the vertex builder, and the pixel readers flush
 * that batch before they read a texture. Reports land in g_LastError and in the captured console,
 * which Reported and Count search, and ClearReports empties both between steps.
 */
#pragma once
// A started front end for the drawing tests of textures, sprites and surfaces: a headless 160 × 120
// device with a frame open on the screen texture, the 2D view of the whole screen, an opaque white
// draw colour, the "Graphic.." group registered, and reports captured. Fatal script errors return
// (as in a game started by another) so that their text can be read.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/CodeSeams.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ValueTesting.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/GraphicsDraw.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/TexturePageDraw.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/TextureTestSupport.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Runner/Functions.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/MemoryManager.h"
#include "tests/support/BuiltinCall.h"

constexpr int kDrawWidth = 160;
constexpr int kDrawHeight = 120;
constexpr uint32_t kBlack = 0xFF000000u;
// Alpha is the top byte and red the lowest, so opaque red is 0xFF0000FF and opaque blue
// 0xFFFF0000.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;
constexpr uint32_t kWhiteWord = 0xFFFFFFFFu;

class GraphicsDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything can fail: TearDown runs even when an ASSERT below ends SetUp
        // early, and it writes both pointers back.
        savedRelease_ = ReleaseConsole;
        savedOutput_ = OutputConsole;
        ReleaseConsole = &console;
        OutputConsole = &console;
        g_Headless = true;
        g_FramePacing = FramePacing{};
        Function_RegisterGroup("Graphic..", false);
        GraphicsDraw_InstallServices();
        Sprite_InstallDrawServices();
        g_ErrorHooks.isLaunchedGame = [] { return true; };
        g_ErrorHooks.endGame = [] {};
        GR_InstallBackEndServices();  // as start-up does
        ASSERT_TRUE(GR_D3D_Init(nullptr, kDrawWidth, kDrawHeight, 0));
        ASSERT_TRUE(Start_Frame());
        // With blending off a drawn texel replaces the pixel, alpha included, so tests can compare
        // whole colour words.
        StateManager_SetRenderState(RS_BlendEnable, 0);
        Draw_SetAlpha(1.0);
        Draw_SetColour(0xFFFFFF);
        Draw_Clear(kBlack);
        VertexBuilder_Flush();
        // Done last, so that no report from start-up is counted by a test.
        ClearReports();
    }

    void TearDown() override {
        // The frame ends while the device still exists, and the device shuts down before the
        // surface records are replaced, so the shutdown still finds the surfaces it frees.
        End_Frame(false);
        GR_Shutdown();
        GR_D3D_ResetRenderTargets();
        // This also puts nextId back to 0, so the next test numbers its surfaces from 0.
        g_Surfaces = SurfaceState{};
        g_Projection = ProjectionState{};
        g_GRState.mode3D = false;
        g_DrawState.cornerIdMode = false;
        g_CameraManager.Clear();
        GR_D3D_SetNewerModel(false);
        ErrorHooks_Reset();
        g_ErrorAborting = false;
        // Until here both pointers lead to the console member, which is destroyed with the
        // fixture.
        ReleaseConsole = savedRelease_;
        OutputConsole = savedOutput_;
    }

    void ClearReports() {
        g_LastError.clear();
        g_ErrorAborting = false;
        console.text.clear();
    }

    // How many times the console shows the text.
    int Count(const std::string& text) const {
        int n = 0;
        // The search resumes one character after a match, so overlapping matches count: "aa" is
        // found twice in "aaa".
        for (size_t at = console.text.find(text); at != std::string::npos; at = console.text.find(text, at + 1)) ++n;
        return n;
    }

    bool Reported(const std::string& text) const { return g_LastError.find(text) != std::string::npos; }

    std::vector<uint32_t> ReadTexture(TextureD3D* texture, int width, int height) {
        VertexBuilder_Flush();
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        uint8_t* block = GR_D3D_ReadTexturePixels(texture, 0, 0, width, height);
        EXPECT_NE(block, nullptr);
        // After a failed read the vector keeps its zeros at full size, so the callers' indexing
        // stays inside it.
        if (block) std::memcpy(pixels.data(), block, pixels.size() * 4);
        Mem_Free(block);
        return pixels;
    }
    uint32_t ScreenPixel(int x, int y) {
        // Row y starts at y * 160: pixel (10, 20) is element 3210.
        return ReadTexture(g_ScreenTexture, kDrawWidth, kDrawHeight)[y * kDrawWidth + x];
    }
    uint32_t SurfacePixel(int id, int x, int y) {
        const int w = Surface_GetWidth(id), h = Surface_GetHeight(id);
        return ReadTexture(GR_Texture_Get(Surface_GetTexture(id)), w, h)[y * w + x];
    }

    // A texture-table entry of one colour.
    int SolidTexture(int width, int height, uint32_t colour) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
        return GR_Texture_CreateFromData(width, height, reinterpret_cast<const uint8_t*>(pixels.data()),
                                         pixels.size() * 4);
    }

    // Calls a registered built-in by name.
    ScriptValue Call(const char* name, std::vector<ScriptValue> args = {}, CInstance* self = nullptr) {
        return CallBuiltin(name, std::move(args), self);
    }
    // Reads the real field without looking at the kind of the result; a test that expects another
    // kind uses Call and checks Kind().
    double Number(const char* name, std::vector<ScriptValue> args = {}) { return Call(name, std::move(args)).real; }
    static ScriptValue N(double value) { return ScriptValue::Real(value); }

    CapturedConsole console;

private:
    tagIConsole* savedRelease_ = nullptr;
    tagIConsole* savedOutput_ = nullptr;
};

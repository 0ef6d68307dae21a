/*
 * Tests built on RoomDrawWorld share one cycle: SetUp resets the drawing globals, brings up the
 * device and opens a frame cleared to black, and TearDown closes that frame and resets the globals
 * again. In between, a test makes its images from pixel vectors, draws, takes one copy of the
 * screen with Screen and probes it with At. Sprites, backgrounds and surfaces live in global
 * tables, so an index obtained in one test must not be used in another.
 */
#pragma once
// A room world with a headless device for the room drawing tests: the objects and rooms of
// RoomWorld, a 160 × 120 screen with a frame open, textures, sprites and backgrounds made from
// pixel lists, and the screen read back.

#include <cstring>
#include <memory>
#include <vector>

#include "Files/Background/Background.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/GraphicsDraw.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomTestWorld.h"
#include "Files/Runner/Functions.h"
#include "Files/Image/Bitmap.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"

constexpr int kScreenWidth = 160, kScreenHeight = 120;
// Pixel words as read back: bytes red, green, blue, alpha.
constexpr uint32_t kBlackPixel = 0xFF000000u;
// The lowest byte of the word comes first in memory: 0xFF0000FF is stored as FF 00 00 FF, so red
// and alpha are full.
constexpr uint32_t kRedPixel = 0xFF0000FFu;
constexpr uint32_t kGreenPixel = 0xFF00FF00u;
constexpr uint32_t kBluePixel = 0xFFFF0000u;
constexpr uint32_t kWhitePixel = 0xFFFFFFFFu;

class RoomDrawWorld : public RoomWorld {
protected:
    void SetUp() override {
        RoomWorld::SetUp();
        Function_RegisterGroup("Graphic..", false);
        GraphicsDraw_InstallServices();
        Sprite_InstallDrawServices();
        Surface_InstallServices();
        RoomDraw_InstallServices();
        RoomDraw_Reset();
        SpriteServices_Reset();
        Sprite_Free();
        Background_Free();
        g_AppSurface = AppSurfaceInfo{};
        g_AppSurface.inUse = false;
        GR_D3D_SetNewerModel(false);
        GR_InstallBackEndServices();  // as start-up does
        // A failed assertion leaves SetUp at once and the test body is skipped, but TearDown still
        // runs.
        ASSERT_TRUE(GR_D3D_Init(nullptr, kScreenWidth, kScreenHeight, 0));
        ASSERT_TRUE(Start_Frame());
        // With blending off, a drawn pixel replaces the one beneath it, so tests can compare exact
        // words.
        StateManager_SetRenderState(RS_BlendEnable, 0);
        Draw_SetAlpha(1.0);
        Draw_SetColour(0xFFFFFF);
        Draw_Clear(kBlackPixel);
        VertexBuilder_Flush();
    }

    void TearDown() override {
        // Resources are freed while the device still exists; GR_Shutdown comes after them.
        Background_Free();
        Sprite_Free();
        Surface_FreeAll();
        End_Frame(false);
        GR_Shutdown();
        GR_D3D_ResetRenderTargets();
        g_Surfaces = SurfaceState{};
        g_Projection = ProjectionState{};
        g_GRState.mode3D = false;
        g_CameraManager.Clear();
        g_AppSurface = AppSurfaceInfo{};
        SpriteServices_Reset();
        RoomDraw_Reset();
        RoomWorld::TearDown();
    }

    std::vector<uint32_t> Screen() {
        // Queued vertices must reach the target before the read, or the latest drawing would be
        // absent from the copy.
        VertexBuilder_Flush();
        std::vector<uint32_t> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight);
        uint8_t* block = GR_D3D_ReadTexturePixels(g_ScreenTexture, 0, 0, kScreenWidth, kScreenHeight);
        EXPECT_NE(block, nullptr);
        // If the read fails, the vector stays all zero, which differs even from kBlackPixel
        // because its alpha is 0.
        if (block) std::memcpy(pixels.data(), block, pixels.size() * 4);
        Mem_Free(block);
        return pixels;
    }
    // Rows are stored one after another, so (10, 2) is element 2 * 160 + 10 = 330. The caller
    // keeps x below 160 and y below 120.
    uint32_t At(const std::vector<uint32_t>& screen, int x, int y) { return screen[y * kScreenWidth + x]; }

    // The result is empty when no loader could be made; otherwise the caller owns the bitmap.
    static std::unique_ptr<TBitmap> Image(int width, int height, const std::vector<uint32_t>& pixels) {
        std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels.data(), width, height));
        return std::unique_ptr<TBitmap>(loader ? loader->CreateBitmap(0) : nullptr);
    }
    static std::vector<uint32_t> Solid(int width, int height, uint32_t pixel) {
        return std::vector<uint32_t>(static_cast<size_t>(width) * height, pixel);
    }
    // A run-time sprite of one frame with its own texture.
    int MakeSprite(int width, int height, const std::vector<uint32_t>& pixels, int xOrigin = 0, int yOrigin = 0) {
        const int index = Sprite_CreateEmpty();
        auto image = Image(width, height, pixels);
        // The sprite only borrows the bitmap, which is destroyed on return.
        Sprite_Data(index)->CreateFromBitmap(image.get(), false, false, false, true, xOrigin, yOrigin, true);
        return index;
    }
    int MakeTexture(int width, int height, const std::vector<uint32_t>& pixels) {
        // The size is in bytes: a 2 × 2 image has 4 words, so 16 is passed.
        return GR_Texture_CreateFromData(width, height, reinterpret_cast<const uint8_t*>(pixels.data()),
                                         pixels.size() * 4);
    }
};

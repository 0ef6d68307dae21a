#pragma once
// Helpers for sprite tests: images from pixel lists, run-time sprites from frames, and sprite
// tables loaded from data files that the gamedata library builds.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Image/Bitmap.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tools/gamedata/GameData.h"
#include "Files/Graphics/Graphics_Module.h"
#include "Files/Sprite/Sprite_Module.h"

namespace sprite_test {

constexpr uint32_t O = 0xFF0000FFu;  // an opaque red pixel
constexpr uint32_t _ = 0x00000000u;  // a transparent pixel

// A 32-bit image of the pixels, row by row.
inline std::unique_ptr<TBitmap> Image(int width, int height, const std::vector<uint32_t>& pixels) {
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels.data(), width, height));
    return std::unique_ptr<TBitmap>(loader ? loader->CreateBitmap(0) : nullptr);
}

// A run-time sprite whose frames keep their alpha (precise and transparent), like one grabbed
// from a surface.
inline void MakeFrames(CSprite& sprite, int width, int height, const std::vector<std::vector<uint32_t>>& frames,
                       int xOrigin = 0, int yOrigin = 0) {
    for (size_t i = 0; i < frames.size(); ++i) {
        auto image = Image(width, height, frames[i]);
        if (i == 0) {
            sprite.CreateFromBitmap(image.get(), true, true, false, true, xOrigin, yOrigin, true);
        } else {
            sprite.AddFrameFromBitmap(image.get(), true, false, true);
        }
    }
}

// The mask bytes of a frame as a list, for comparing with a picture.
inline std::vector<uint8_t> MaskOf(const CSprite& sprite, int frame) {
    const SpriteMask* mask = sprite.MaskForFrame(frame);
    if (!mask || !mask->pixels) return {};
    return std::vector<uint8_t>(mask->pixels, mask->pixels + mask->size);
}

// Builds a data file from a description and loads its sprite chunk into the table.
class LoadedFile {
public:
    // `sprites` is the JSON array of sprite descriptions; `pageEntries`, when given, the entries of a
    // TPAG chunk written before it (frames name them "TPAG#i"); `modelVersion` 1 is the older model.
    explicit LoadedFile(const std::string& sprites, const std::string& pageEntries = "", int modelVersion = 2) {
        std::string json = R"({"chunks": [{"tag": "GEN8", "model_version": )" + std::to_string(modelVersion) + "}, ";
        if (!pageEntries.empty()) json += R"({"tag": "TPAG", "entries": )" + pageEntries + "}, ";
        json += R"({"tag": "SPRT", "sprites": )" + sprites + "}]}";
        std::string error;
        EXPECT_TRUE(GameData_Build(json, bytes, error)) << error;
        block = GameFileBlock::Copy(bytes.data(), bytes.size());
        Sprite_Free();
        TexturePages_Reset();
        GameFile_InstallChunks(Graphics_Module.chunks);
        GameFile_InstallChunks(Sprite_Module.chunks);
        loaded = GameFile_LoadChunks(block);
    }
    ~LoadedFile() {
        Sprite_Free();
        TexturePages_Reset();
    }

    std::vector<uint8_t> bytes;
    GameFileBlock block;
    bool loaded = false;
};

// A headless device for its lifetime, for the tests that watch textures become resident (a
// texture's device copy exists only with a device). The sprite table is emptied before the device
// goes, so that no sprite keeps a device texture past it.
class HeadlessDevice {
public:
    HeadlessDevice() {
        StateManager_Reset();
        GR_InstallBackEndServices();  // as start-up does
        ok = GR_D3D_InitDisplay(nullptr, 16, 16, 0) && g_D3DDisplay.hasDevice;
    }
    ~HeadlessDevice() {
        Sprite_Free();
        GR_D3D_Shutdown();
    }
    HeadlessDevice(const HeadlessDevice&) = delete;
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;
    bool ok = false;
};

// Whether the texture has its device copy.
inline bool TextureResident(int textureId) {
    const TextureD3D* texture = GR_Texture_Get(textureId);
    return texture && texture->gpu;
}

// Puts the sprite table and its services back as a fresh runner has them.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Sprite_Free();
        SpriteServices_Reset();
    }
    void TearDown() override {
        Sprite_Free();
        SpriteServices_Reset();
    }
};

}  // namespace sprite_test

// Skeletons drawn on a headless device: the test skeleton at two animation times against golden
// images, slot blend modes, and bounding boxes that are never drawn.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Files/Graphics/DrawState.h"
#include "Files/Graphics_API/WinMetro/DrawTestSupport.h"
#include "Files/Sprite/Image.h"
#include "Files/Sprite/SkeletonTesting.h"

using namespace skeleton_test;

namespace {

class SkeletonDrawing : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        Sprite_Free();
        SpriteServices_Reset();
        InstallHeroFiles();
        hero = AddSkeleton();
        ASSERT_GE(hero, 0) << console_.text;
    }
    void TearDown() override {
        g_DrawState.skeletonBlendModes = false;
        VertexBuilder_Flush();
        Sprite_Free();
        SpriteServices_Reset();
        DrawFixture::TearDown();
    }
    CSkeletonSprite& Hero() { return *Sprite_Data(hero)->skeleton; }

    // The target compared with a golden image (RUNNER_UPDATE_GOLDEN=1 writes it).
    void MatchGolden(const char* name) {
        const std::vector<uint32_t> pixels = Pixels();
        const char* root = std::getenv("RUNNER_TEST_DATA");
        const std::string path = std::string(root ? root : "tests/fixtures") + "/skeleton/" + name;
        if (std::getenv("RUNNER_UPDATE_GOLDEN")) {
            std::vector<uint8_t> png =
                BuiltinImages_EncodePNG(reinterpret_cast<const uint8_t*>(pixels.data()), kTargetSize, kTargetSize);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            return;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "missing golden image " << path << " (RUNNER_UPDATE_GOLDEN=1 writes it)";
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int w = 0, h = 0;
        uint8_t* golden = Image_DecodePNG(bytes.data(), static_cast<int>(bytes.size()), &w, &h, false);
        ASSERT_NE(golden, nullptr);
        ASSERT_EQ(w, kTargetSize);
        ASSERT_EQ(h, kTargetSize);
        std::vector<uint32_t> expected(pixels.size());
        std::memcpy(expected.data(), golden, expected.size() * 4);
        Image_ReleasePNG();
        for (size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_EQ(pixels[i], expected[i]) << name << " pixel " << i % kTargetSize << "," << i / kTargetSize;
        }
    }

    int hero = -1;
};

// At half scale: the body 8 x 8 above the root at (8, 14), the head (tinted by its slot) above it,
// the hand on the arm to the right, turned by the idle animation over time.
TEST_F(SkeletonDrawing, TheTestSkeletonAtTwoAnimationTimesMatchesItsGoldenImages) {
    Hero().DrawAtTime("idle", nullptr, 0.0f, 8, 14, 0.5f, 0.5f, 0, 0xFFFFFF, 1.0f);
    EXPECT_EQ(Pixel(8, 10), kBodyColour);
    EXPECT_EQ(Pixel(8, 4), 0xFF008000u);  // green × the slot's 0x80
    EXPECT_EQ(Pixel(14, 14), kHandColour);
    MatchGolden("hero_idle_start.png");

    GR_D3D_Clear(kOpaqueBlack, 1.0f, 0, 7);
    Hero().DrawAtTime("idle", nullptr, 0.5f, 8, 14, 0.5f, 0.5f, 0, 0xFFFFFF, 1.0f);
    EXPECT_EQ(Pixel(15, 15), kOpaqueBlack);  // the arm has turned the hand up by 45 degrees
    EXPECT_EQ(Pixel(8, 10), kBodyColour);
    MatchGolden("hero_idle_half.png");
}

// The hand's slot is additive. With skeleton blend modes off it draws with the game's blend (here
// plain alpha blending: blue over red stays blue); with them on it adds (red + blue).
TEST_F(SkeletonDrawing, SlotBlendModesApplyOnlyWhenSwitchedOn) {
    Files()["stack.json"] = R"({"bones": [{"name": "root"}],
        "slots": [{"name": "under", "bone": "root", "attachment": "body"},
                  {"name": "over", "bone": "root", "attachment": "hand", "blend": "additive"}],
        "skins": [{"name": "default", "attachments": [
            {"slot": "under", "name": "body", "x": 0, "y": 8, "width": 16, "height": 16},
            {"slot": "over", "name": "hand", "x": 0, "y": 8, "width": 8, "height": 8}]}]})";
    Files()["stack.atlas"] = Fixture("hero.atlas");
    const int stack = AddSkeleton("stack.json");
    ASSERT_GE(stack, 0) << console_.text;
    StateManager_SetRenderState(RS_BlendEnable, 1);
    const uint32_t gameSource = StateManager_GetRenderState(RS_SrcBlend);
    struct Case {
        bool blendModes;
        uint32_t centre;
    } cases[] = {{false, kHandColour}, {true, 0xFFFF00FFu}};
    for (const Case& c : cases) {
        GR_D3D_Clear(kOpaqueBlack, 1.0f, 0, 7);
        g_DrawState.skeletonBlendModes = c.blendModes;
        Sprite_Data(stack)->skeleton->DrawAtTime(nullptr, nullptr, 0, 8, 16, 1, 1, 0, 0xFFFFFF, 1.0f);
        EXPECT_EQ(Pixel(8, 8), c.centre) << "blend modes " << c.blendModes;
        EXPECT_EQ(Pixel(1, 1), kBodyColour);
        EXPECT_EQ(StateManager_GetRenderState(RS_SrcBlend), gameSource);  // put back after the draw
    }
}

TEST_F(SkeletonDrawing, BoundingBoxesAreNeverDrawn) {
    Files()["boxes.json"] = R"({"bones": [{"name": "root"}],
        "slots": [{"name": "hitbox", "bone": "root", "attachment": "hitbox"}],
        "skins": [{"name": "default", "attachments": [
            {"slot": "hitbox", "name": "hitbox", "type": "boundingbox", "vertices": [-8, 0, 8, 0, 8, 16, -8, 16]}]}]})";
    Files()["boxes.atlas"] = Fixture("hero.atlas");
    const int boxes = AddSkeleton("boxes.json");
    ASSERT_GE(boxes, 0) << console_.text;
    Sprite_Data(boxes)->skeleton->DrawAtTime(nullptr, nullptr, 0, 8, 16, 1, 1, 0, 0xFFFFFF, 1.0f);
    for (uint32_t pixel : Pixels()) EXPECT_EQ(pixel, kOpaqueBlack);
}

}  // namespace

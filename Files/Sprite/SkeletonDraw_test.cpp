// Skeletons drawn on a headless device: the test skeleton at two animation times against golden
// images, slot blend modes, and bounding boxes that are never drawn.

#include <string>

#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/ShaderTesting.h"
#include "Files/Graphics_API/Device/ShaderM.h"
#include "Files/Graphics_API/Device/DrawTesting.h"
#include "Files/Sprite/SkeletonTesting.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GoldenImage.h"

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
        Shader_Set(-1);
        Shader_FreeAll();
        g_DrawState.skeletonBlendModes = false;
        VertexBuilder_Flush();
        Sprite_Free();
        SpriteServices_Reset();
        RemoveHeroFiles();
        DrawFixture::TearDown();
    }
    CSkeletonSprite& Hero() { return *Sprite_Data(hero)->skeleton; }

    // The target compared with a golden image (RUNNER_UPDATE_GOLDEN=1 writes it).
    void MatchGolden(const char* name) {
        ExpectMatchesGolden(Pixels(), kTargetSize, kTargetSize, Fixture_Path(std::string("skeleton/") + name));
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

// A shader declaring the tint-black uniform gets each slot's dark colour (black for a slot without
// one) times the draw tint, and the draw's alpha; the values reach the shader that draws.
TEST_F(SkeletonDrawing, TheTintBlackUniformCarriesTheDarkColourTimesTheTint) {
    TestShaderEntry entry;
    entry.name = "two_colour";
    entry.vertex = TestVertexShader();
    entry.pixel = TestPixelShader("o_colour = v_colour + vec4(zd_SpineTintBlackColour.rgb, 0.0) * 0.001;",
                                  "uniform vec4 zd_SpineTintBlackColour;\n");
    ASSERT_TRUE(LoadTestShaders({entry}));
    Shader* shader = Shader_Get(0);
    ASSERT_NE(shader, nullptr);
    ASSERT_FALSE(shader->hasError) << shader->error;
    const int handle = GR_D3D_GetUniformHandle(shader, "zd_SpineTintBlackColour");
    ASSERT_GE(handle, 0);
    Shader_Set(0);
    const struct {
        bool hasDark;
        float expected[4];
    } cases[] = {{true, {0.5f, 0.0f, 0.25f * (128 / 255.0f), 0.75f}}, {false, {0, 0, 0, 0.75f}}};
    for (const auto& c : cases) {
        for (auto& slot : Hero().data->slots) {
            slot.hasDark = c.hasDark;
            slot.dark = {0.5f, 1.0f, 0.25f, 1.0f};
        }
        // Tint: red 1, green 0, blue 0.5.
        Hero().DrawAtTime("idle", nullptr, 0.0f, 8, 14, 0.5f, 0.5f, 0, 0x8000FF, 0.75f);
        VertexBuilder_Flush();
        int size = 0;
        const auto* sent = reinterpret_cast<const float*>(ShaderD3D_UniformBytes(shader->deviceShader, handle, &size));
        ASSERT_NE(sent, nullptr);
        ASSERT_GE(size, 16);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(sent[i], c.expected[i]) << i << (c.hasDark ? " dark" : " none");
    }
    EXPECT_NE(Pixel(8, 10), kOpaqueBlack) << "it still draws";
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

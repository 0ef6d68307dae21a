// The drawing actions on a headless screen: the health bar's colour tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Function/ActionTesting.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Function/Function_Action.h"
#include "Files/Graphics/Graphics_FrontEndTesting.h"
#include "Files/Run/RoomFlow.h"

namespace {

using ActionDrawing = FrontEndTest;

// The health bar fills from the left; bar colour 0 runs red, yellow, green; back 0 draws no back.
TEST_F(ActionDrawing, HealthBarColoursFollowTheirTables) {
    const struct {
        double health;
        int32_t back, bar;
        uint32_t inside;  // a pixel in the left part of the bar
        uint32_t right;   // a pixel near the right end
    } cases[] = {
        {100, 0, 0, Pixel(0x00FF00), Pixel(0x00FF00)},  {50, 0, 0, Pixel(0x00FFFF), Pixel(0x000000)},
        {0, 0, 0, Pixel(0x000000), Pixel(0x000000)},    {0, 4, 0, Pixel(0xFFFFFF), Pixel(0xFFFFFF)},
        {100, 0, 11, Pixel(0x808000), Pixel(0x808000)}, {100, 0, 99, Pixel(0x000000), Pixel(0x000000)},
    };
    for (const auto& c : cases) {
        Draw_Clear(0xFF000000u);
        g_GameValues.health = c.health;
        Act("action_draw_health", {N(10), N(10), N(50), N(20), N(c.back), N(c.bar)});
        const std::vector<uint32_t> px = Screen();
        EXPECT_EQ(px[15 * kScreenSize + 15], c.inside) << c.health << " " << c.back << " " << c.bar;
        EXPECT_EQ(px[15 * kScreenSize + 45], c.right) << c.health << " " << c.back << " " << c.bar;
        EXPECT_EQ(px[5 * kScreenSize + 5], Pixel(0)) << "nothing outside";
    }
    uint32_t low, middle, high;
    Action_HealthBarColours(17, &low, &middle, &high);
    EXPECT_EQ(high, 0xFFFF00u);
    EXPECT_EQ(Action_HealthBackColour(16), 0xFFFF00u);
    EXPECT_EQ(Action_HealthBackColour(17), 0u);
}

}  // namespace

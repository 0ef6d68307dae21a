// test-runs: parts
// Every room of the first game, entered in turn after game start and run for 600 frames, once
// with no key held and once with the arrow keys held: no script error, and the game goes on. Every
// 20th frame is drawn, so the draw events of every room run while the sweep stays quick. The rooms
// are split into groups so that the groups run side by side. Camera 0, the game's main camera, is
// view 0's camera in every room outside the menus, the top-down sequence and the side-scrolling
// rooms.
#include <gtest/gtest.h>

#include "Files/Graphics/CameraViews.h"
#include "Files/Graphics/DrawState.h"
#include "games/first/testing/FirstGameFixture.h"

using namespace firstgame;

namespace {

struct RoomGroup {
    const char* name;
    int first, last;
};

class RoomSweep : public FirstGameTest, public ::testing::WithParamInterface<RoomGroup> {
protected:
    void Sweep(bool arrowsHeld) {
        const int arrows[] = {37, 38, 39, 40};
        for (int room = GetParam().first; room <= GetParam().last; ++room) {
            if (arrowsHeld) {
                for (int key : arrows) KeyDown(key);
            }
            // The top-down rooms expect the player carried in from the entrance field; a walk that
            // took it out of the sequence brings it back through the field.
            if (room > 85 && room <= 89 && Count(obj::rpgVelmari) == 0) {
                GotoRoom(85);
                ASSERT_FALSE(Step(1)) << Console();
            }
            GotoRoom(room);
            std::optional<int> exit = Step(1);
            // View 0 shows the game's main camera (the camera its code names 0) in every room but
            // the first, the menus and the top-down ones, or the side-scrolling camera where the
            // room places one; neither is the runner's default camera.
            if (!exit && room >= 4 && (room < 85 || room > 89)) {
                const double shown = Count(obj::scrollCamera) > 0 ? Global(VAR_scrollCam) : Global(VAR_cam);
                EXPECT_EQ(ViewVariable_Get(ViewField::Camera, 0), shown) << "room " << room;
                EXPECT_NE(shown, ScriptValue_ToReal(CallBuiltin("camera_get_default", {}))) << "room " << room;
            }
            for (int frame = 0; frame < 600 && !exit; ++frame) {
                Run_DrawEnabled = frame % 20 == 19;
                exit = Step(1);
            }
            Run_DrawEnabled = true;
            for (int key : arrows) KeyUp(key);
            ASSERT_FALSE(exit) << "room " << room << " ended the game with code " << *exit << "\n" << Console();
            ASSERT_EQ(ConsoleCount("ERROR!!!"), 0) << "room " << room << "\n" << Console();
        }
    }
};

TEST_P(RoomSweep, EveryRoomRunsWithNoKeyHeld) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    Sweep(false);
}

TEST_P(RoomSweep, EveryRoomRunsWithTheArrowsHeld) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    Sweep(true);
}

const RoomGroup kGroups[] = {
    {"MenuSaveHome", 0, 7}, {"NexusAndWorlds", 8, 18},          {"Underground", 19, 32},
    {"Castle", 33, 46},     {"CityEntranceApartments", 47, 69}, {"CityEast", 70, 84},
    {"TopDown", 85, 89},    {"ForestToEnding", 90, 102},
};

INSTANTIATE_TEST_SUITE_P(Rooms, RoomSweep, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<RoomGroup>& info) { return std::string(info.param.name); });

}  // namespace

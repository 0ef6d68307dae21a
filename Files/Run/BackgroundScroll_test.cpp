// A room's legacy backgrounds scroll by their speed once a frame, in either engine model, from a
// data file started as the runner starts it.

#include <gtest/gtest.h>

#include <string>

#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "tests/support/InProcessGame.h"

namespace {

std::string ScrollingRoomGame(int modelVersion) {
    return R"({"chunks": [
    {"tag": "GEN8", "project_name": "Scrolling", "model_version": )" +
           std::to_string(modelVersion) + R"(, "room_order": [0]},
    {"tag": "OPTN", "bit_names": ["show_cursor"]},
    {"tag": "ROOM", "rooms": [{"name": "rm_scroll", "width": 320, "height": 240,
                               "backgrounds": [{"visible": true, "hspeed": 2, "vspeed": -1},
                                               {"visible": false, "hspeed": 3}]}]}
]})";
}

// The parameter is the data file's engine model version (1 legacy, 2 newer).
class BackgroundScroll : public InProcessGameTest, public ::testing::WithParamInterface<int> {};

TEST_P(BackgroundScroll, LegacyBackgroundsMoveByTheirSpeedEveryFrame) {
    DrawNoPixels();
    ASSERT_NO_FATAL_FAILURE(StartGame(ScrollingRoomGame(GetParam()), "scroll.win", nullptr));
    CRoom* room = Room_Current();
    ASSERT_NE(room, nullptr);
    const float startX = room->backgrounds[0].x;
    const float startY = room->backgrounds[0].y;
    const float hiddenX = room->backgrounds[1].x;
    for (int frame = 0; frame < 4; ++frame) {
        ApplyPixelChoice();
        Run_FrameBody();
    }
    EXPECT_FLOAT_EQ(room->backgrounds[0].x - startX, 8);
    EXPECT_FLOAT_EQ(room->backgrounds[0].y - startY, -4);
    EXPECT_FLOAT_EQ(room->backgrounds[1].x - hiddenX, 12) << "a hidden background scrolls too";
}

INSTANTIATE_TEST_SUITE_P(EngineModels, BackgroundScroll, ::testing::Values(1, 2));

}  // namespace

#pragma once
// Key codes, room ids and sounds that the first game's tests name, each defined once: the tests of
// this folder are built together into one program.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Key codes as the runner's keyboard functions take them.
inline constexpr int kEnter = 13, kShift = 16, kCtrl = 17, kEscape = 27;
inline constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// Room ids in the game's room order.
inline constexpr int kHome = 4, kNexus = 8, kRainWorld = 13, kClockWorld = 14, kDarkWorld = 15, kDarkBeach = 16;
inline constexpr int kDarkWorldBus = 17, kClosedRoomNormal = 19, kUnderGroundBeginning = 20;
inline constexpr int kDarkHallway = 25;  // a dark room: its light controller is at 0.5
inline constexpr int kClosedRoom = 29, kCastleGate = 33;
inline constexpr int kCastleHallway = 35;  // a castle hallway: no weather of its own
inline constexpr int kStaircaseHallway = 36, kCastleGarden = 38, kWispGarden = 39, kCastleField = 41;
inline constexpr int kBetonHallway3 = 49, kRainMoonHallway = 53, kFountainRoom = 69, kCityTowerView = 71;
inline constexpr int kAuroraRoom = 76, kBackAlley = 78, kCityMazeCorridor = 79, kEastWater = 82;
inline constexpr int kForestEntrance = 90, kMoonFarm = 93, kForestPath = 94, kElectricWorld = 95, kSkyCity = 97;
inline constexpr int kHomeTrainStation = 98, kMirvoRoom = 99, kEndingParallax = 100, kEndingRoom = 101;
inline constexpr int kEndingMenu = 102;

// Sounds.
inline constexpr double kRainLoop = 49, kLanternOn = 522;

// Frames computed with pixels before each picture a case compares (DrawPixelsOnlyUpTo): the game's
// route pictures come out the same to the byte with only their own frame and the one before
// computed (its light surfaces are drawn anew every frame); the rest is a margin.
inline constexpr int64_t kPictureWarmUp = 30;

// The build folder, where the game's program and data files are.
inline const std::filesystem::path kBuild = RUNNER_BUILD_DIR;

// A file's whole text, empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

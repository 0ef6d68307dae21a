// test-runs: each
// The first game's rooms as its generated data file lays them out, checked against what its code
// expects of them: each door's creation code names the room behind it and the point where the
// player arrives there; that point is not inside a wall of that room, and a door out of that room
// stands within a minute's walk of it. In the rooms laid out with walls, the door back stands beside
// each arrival point, a few steps' walk inside the walls away, no door stands on an arrival point,
// and a few steps from an arrival point walk through a door. The doors' picture and the player's
// are told apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Files/Object/Function_Instance.h"
#include "Files/Object/Instance.h"
#include "games/first/testing/FirstGameFixture.h"
#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"
#include "tests/support/BuiltinCall.h"

using namespace firstgame;

namespace {

struct Placed {
    std::string room, object;
    int x, y;
    std::string code;  // the creation code's function name; empty: none
};
struct RoomSize {
    std::string name;
    int width, height;
};

const std::vector<RoomSize> kRoomSizes = {
#define FIRST_ROOM(name, width, height) {#name, width, height},
#include "games/first/FirstGame.def"
};
const std::vector<Placed> kPlaced = {
#define FIRST_PLACED(room, object, x, y) {#room, #object, x, y, ""},
#define FIRST_INSTANCE(room, n, object, x, y) {#room, #object, x, y, "zsl_RoomCC_" #room "_" #n "_Create"},
#include "games/first/FirstGame.def"
};
// A wall's rectangle: a stretched wall, or a single 16-pixel wall square.
struct LayoutWall {
    std::string room;
    int x, y, width, height;
};
const std::vector<LayoutWall> kStretchedWalls = {
#define FIRST_WALL(room, x, y, width, height) {#room, x, y, width, height},
#include "games/first/FirstGame.def"
};
// The rooms laid out with walls round the way between their doors and arrival points.
const std::vector<std::string> kRoomsLaidOut = {
    "hikikomero",
    "balcony",
    // The dream side and the underground.
    "dreamBalcony",
    "dreamHikikomero",
    "nexus",
    "rainWorld",
    "underGround_beginning",
    "underGround_hallway1",
    "underGround_hallway2",
    "underGround_trainStation",
    "nexusGate",
    "clockWorld",
    "closedRoom",
    "inkWorldEntrance",
    "reverseUnder_beginning",
    "reverseUnder_hallway1",
    "reverseUnder_hallway2",
    "reverseUnder_hallway3",
    "reverseConstructionSite",
    "darkWorld",
    "darkBeach",
    "darkWorldBus",
    "darkWorldBird",
    "inkWorld",
    "inkFarmHouse",
    "inkForest",
    "inkHallway",
    "inkClosedRoom",
    "closedRoomNormal",
    // The castle and the city.
    "rm_castleGate",
    "rm_castleEntrance",
    "rm_castleHallway",
    "rm_castleStaircaseHallway",
    "castleStaircase",
    "castleGarden",
    "castleVirvatuli",
    "castleGardenHallway",
    "castleFountainRoom",
    "betonHallway1",
    "betonHallway2",
    "betonHallway3",
    "cityEntrance",
    "rainMoonEntrance",
    "rainMoonEntranceHallwayLink",
    "rainMoonEntranceHallway",
    "rainMoonEntranceEnd",
    "apartment01",
    "apartment01return",
    "apartment01upper",
    "apartmentRoom01",
    "apartment01upperRoomReturn",
    "aFountainRoom",
    "cityMaze",
    "cityTowerView",
    "robotRestaurant",
    "mazeSewer",
    "sewerRoom",
    "auroraRoom",
    "robotDistrict",
    "cityMazeCorridor",
    "backAlleyApart",
    "eastWaterEnd",
    "jacketRoom",
    // The forest and the sky.
    "moonFarm",
    "forestPath",
    "electricWorld",
    "skyCityPort",
    "skyCity",
    "elevator1",
    "elevator1_f2",
    "apartmentRoof",
    "apartElevator1F",
    "apartElevator2F",
    "backElevator2F",
    "backElevator1F",
    // The back alley, the east water and the forest's way to the home station.
    "backAlleyBegin",
    "eastDistrictCorridor",
    "eastWater",
    "forestEntrance",
    "forestEntranceDecontamination",
    "dashRoom",
    "homeTrainStation",
    "castleField",
};
// Rooms without edges: the field wraps the player, its doors and everything in it round when the
// view nears an edge, so walls at its edges would be pushed onto the floor; it keeps none.
const std::vector<std::string> kEndlessRooms = {"castleField"};

// Rooms that are one place met again on the way back: a door back may lead to either.
const std::vector<std::pair<std::string, std::string>> kSamePlace = {
    {"apartment01", "apartment01return"},
    {"apartment01upper", "apartment01upperRoomReturn"},
};
bool SamePlace(const std::string& a, const std::string& b) {
    if (a == b) return true;
    for (const auto& [one, other] : kSamePlace) {
        if ((a == one && b == other) || (a == other && b == one)) return true;
    }
    return false;
}
// Doors that open one way: the castle staircase's doors let the player out into other worlds, whose
// rooms have no door back to the staircase; the nexus's doors into the dark world have none back
// either (the dream is left by waking), nor the nexus's door into the ink world (whose way out is
// its entrance); the ink's closed room has no door at all; the nexus's forest door leaves the dream
// for the forest's entrance, whose ways out lead on into the forest and the jacket room.
const std::vector<std::pair<std::string, std::string>> kOneWayDoors = {
    {"castleStaircase", "rainWorld"},
    {"castleStaircase", "underGround_hallway1"},
    {"nexus", "darkWorld"},
    {"nexus", "inkWorld"},
    {"underGround_beginning", "inkClosedRoom"},
    {"nexus", "forestEntrance"},
};
// Rooms with no door back to the room that sent the player: the way back goes through another room,
// whose door stands beside the arrival point instead. The corridor leads on into the east water,
// whose way back is its door to the back alley at the corridor's far end; the water returns the
// player to the back alley beside the door to that corridor.
const std::vector<std::pair<std::string, std::string>> kWayBackThrough = {
    {"eastDistrictCorridor", "backAlleyBegin"},
    {"eastWater", "eastDistrictCorridor"},
};
bool LeadsBack(const std::string& from, const std::string& target) {
    if (SamePlace(target, from)) return true;
    return std::find(kWayBackThrough.begin(), kWayBackThrough.end(), std::pair(from, target)) != kWayBackThrough.end();
}

// A door as its creation code sets it up: where it stands and where it sends the player.
struct Door {
    std::string room;
    int x, y;
    int targetRoom;
    double targetX, targetY;
};

// The player walks one pixel a step at 60 steps a second.
constexpr double kMinuteOfWalking = 60 * 60;
// The walls' picture (sprite 40) is 16 pixels square with its origin at the top left.
constexpr int kWallSide = 16;
constexpr int kDoorSprite = 41;
// The doors' box (sprite 41, origin at the top left) and the walking player's box about its position.
constexpr int kDoorSide = 32;
constexpr int kWalkerLeft = -10, kWalkerRight = 10, kWalkerTop = -8, kWalkerBottom = 24;
// A door beside an arrival point is at most this far from the player's box standing there.
constexpr double kBesideArrival = 64;

struct LayoutBox {
    double left, top, right, bottom;  // right and bottom exclusive
    bool Overlaps(const LayoutBox& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    // The gap between two boxes, walked along the axes; 0 when they touch or overlap.
    double GapTo(const LayoutBox& o) const {
        return std::max({0.0, o.left - right, left - o.right}) + std::max({0.0, o.top - bottom, top - o.bottom});
    }
};
LayoutBox WalkerAt(double x, double y) {
    return {x + kWalkerLeft, y + kWalkerTop, x + kWalkerRight, y + kWalkerBottom};
}
std::vector<LayoutBox> WallsOf(const std::string& room) {
    std::vector<LayoutBox> walls;
    for (const Placed& wall : kPlaced) {
        if (wall.room == room && wall.object == "object_solid")
            walls.push_back({double(wall.x), double(wall.y), double(wall.x + kWallSide), double(wall.y + kWallSide)});
    }
    for (const LayoutWall& wall : kStretchedWalls) {
        if (wall.room == room)
            walls.push_back(
                {double(wall.x), double(wall.y), double(wall.x + wall.width), double(wall.y + wall.height)});
    }
    return walls;
}
// The player's pictures: walking in its five forms, sitting, standing up, the head shake, the dash
// poses and top-down walk, and the soul form.
constexpr int kPlayerSprites[] = {0,  1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                  14, 15, 21, 22, 23, 24, 25, 26, 27, 28, 36, 37};

class WorldLayout : public FirstGameTest {
protected:
    // Every placed door whose creation code gives it a target room, the code run on a stand-in.
    std::vector<Door> Doors() {
        std::map<std::string, CompiledCode> code;
        CompiledGameLink link{};
        FirstGame_FillLinkRecord(&link);
        for (intptr_t i = 0; i < link.functionCount; ++i) {
            if (link.functions[i].kind == CompiledKind::Code)
                code[link.functions[i].name] = CompiledFunction_AsCode(&link.functions[i]);
        }
        std::vector<Door> doors;
        CInstance* probe = Instance_CreateLayerByName(obj::element_biological, 0, 0, "Instances");
        EXPECT_NE(probe, nullptr);
        if (!probe) return doors;
        for (const Placed& placed : kPlaced) {
            if (placed.code.empty() || placed.object.find("oor") == std::string::npos) continue;
            auto found = code.find(placed.code);
            EXPECT_NE(found, code.end()) << placed.code;
            if (found == code.end()) continue;
            for (GameVariable v : {VAR_targetroom, VAR_targetX, VAR_targetY}) Slot(probe, v) = ScriptValue();
            found->second(probe, probe);
            const bool targeted = Slot(probe, VAR_targetroom).IsNumber() && Slot(probe, VAR_targetX).IsNumber() &&
                                  Slot(probe, VAR_targetY).IsNumber();
            if (!targeted) continue;
            int x = placed.x, y = placed.y;
            // An elevator's examine door waits out of the room until the called car opens the
            // elevator's doors and brings it onto them: it is entered where those doors stand.
            if (placed.object == "object_CheckDoor") {
                for (const Placed& lift : kPlaced) {
                    if (lift.room == placed.room && lift.object == "obj_elevatorSprite") x = lift.x, y = lift.y;
                }
            }
            // The ink hallway's way out waits out of the room until its ink door opens and brings it
            // onto itself.
            if (placed.object == "object_inkHwDoor") {
                for (const Placed& ink : kPlaced) {
                    if (ink.room == placed.room && ink.object == "inkHallwayDoor") x = ink.x, y = ink.y;
                }
            }
            doors.push_back({placed.room, x, y, static_cast<int>(ScriptValue_ToReal(Slot(probe, VAR_targetroom))),
                             ScriptValue_ToReal(Slot(probe, VAR_targetX)),
                             ScriptValue_ToReal(Slot(probe, VAR_targetY))});
        }
        ScriptValue id = ScriptValue::Real(probe->id);
        ZSL_instance_destroy(nullptr, nullptr, 1, &id);
        LiftAirlockDoors(doors);
        return doors;
    }
    // The decontamination room is an airlock: its doors wait under its floor until the
    // decontamination is over and lifts them onto it, the door nearest (the controller's x, 666) to
    // y 175 and the door nearest (1000, 666) to y 145. They are entered where they end.
    static void LiftAirlockDoors(std::vector<Door>& doors) {
        for (const Placed& controller : kPlaced) {
            if (controller.object != "decontaminationController") continue;
            auto nearest = [&](double x, double y) {
                Door* found = nullptr;
                for (Door& door : doors) {
                    if (door.room == controller.room &&
                        (!found || std::hypot(door.x - x, door.y - y) < std::hypot(found->x - x, found->y - y)))
                        found = &door;
                }
                return found;
            };
            Door* back = nearest(controller.x, 666);
            Door* on = nearest(1000, 666);
            if (back) back->y = 175;
            if (on) on->y = 145;
        }
    }

    // The picture of frame 0 of a sprite, drawn at the top left of a cleared surface, as RGBA words.
    std::vector<uint32_t> Picture(int sprite, int width, int height) {
        const ScriptValue surface = CallBuiltin("surface_create", {Real(width), Real(height)});
        CallBuiltin("surface_set_target", {surface});
        CallBuiltin("draw_clear_alpha", {Real(0), Real(0)});
        CallBuiltin("draw_sprite", {Real(sprite), Real(0), Real(CallSpriteNumber(sprite, "sprite_get_xoffset")),
                                    Real(CallSpriteNumber(sprite, "sprite_get_yoffset"))});
        CallBuiltin("surface_reset_target", {});
        std::vector<uint32_t> pixels;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                pixels.push_back(static_cast<uint32_t>(
                    ScriptValue_ToReal(CallBuiltin("surface_getpixel_ext", {surface, Real(x), Real(y)}))));
            }
        }
        CallBuiltin("surface_free", {surface});
        return pixels;
    }
    static double CallSpriteNumber(int sprite, const char* builtin) {
        return ScriptValue_ToReal(CallBuiltin(builtin, {Real(sprite)}));
    }
};

TEST_F(WorldLayout, EveryArrivalPointIsClearOfWallsAndAMinutesWalkFromADoorOut) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    const std::vector<Door> doors = Doors();
    ASSERT_GT(doors.size(), 100u) << "the doors' creation code gives them their targets";
    std::string failures;
    for (const Door& door : doors) {
        ASSERT_GE(door.targetRoom, 0);
        ASSERT_LT(door.targetRoom, static_cast<int>(kRoomSizes.size())) << door.room;
        const std::string& behind = kRoomSizes[door.targetRoom].name;
        const std::string from = door.room + " (" + std::to_string(door.x) + ", " + std::to_string(door.y) + ") -> " +
                                 behind + " (" + std::to_string(static_cast<int>(door.targetX)) + ", " +
                                 std::to_string(static_cast<int>(door.targetY)) + ")";
        for (const LayoutBox& wall : WallsOf(behind)) {
            if (door.targetX >= wall.left && door.targetX < wall.right && door.targetY >= wall.top &&
                door.targetY < wall.bottom)
                failures += from + ": arrives inside the wall at (" + std::to_string(int(wall.left)) + ", " +
                            std::to_string(int(wall.top)) + ")\n";
        }
        // The nearest way out, walked along the axes.
        double nearest = INFINITY;
        for (const Door& out : doors) {
            if (out.room != behind) continue;
            nearest = std::min(nearest, std::abs(out.x - door.targetX) + std::abs(out.y - door.targetY));
        }
        if (std::isfinite(nearest) && nearest > kMinuteOfWalking)
            failures +=
                from + ": the nearest door out is " + std::to_string(static_cast<int>(nearest)) + " pixels away\n";
    }
    EXPECT_EQ(failures, "");
}

// In a room laid out with walls, the player arriving from another room stands clear of the walls and
// of every door, and the door back stands a few steps away with no wall across the way there.
TEST_F(WorldLayout, InALaidOutRoomTheDoorBackStandsBesideEachArrivalPoint) {
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    const std::vector<Door> doors = Doors();
    std::string failures;
    std::map<std::string, int> arrivals;
    for (const Door& door : doors) {
        const std::string& behind = kRoomSizes[door.targetRoom].name;
        if (std::find(kRoomsLaidOut.begin(), kRoomsLaidOut.end(), behind) == kRoomsLaidOut.end()) continue;
        ++arrivals[behind];
        const std::string from = door.room + " -> " + behind + " (" + std::to_string(int(door.targetX)) + ", " +
                                 std::to_string(int(door.targetY)) + ")";
        const LayoutBox walker = WalkerAt(door.targetX, door.targetY);
        const std::vector<LayoutBox> walls = WallsOf(behind);
        if (walls.empty() && std::find(kEndlessRooms.begin(), kEndlessRooms.end(), behind) == kEndlessRooms.end())
            failures += from + ": the room has no walls\n";
        for (const LayoutBox& wall : walls) {
            if (walker.Overlaps(wall)) failures += from + ": the arriving player stands in a wall\n";
        }
        // Of several doors back (a wide shore, say), the nearest.
        const Door* back = nullptr;
        for (const Door& out : doors) {
            if (out.room != behind) continue;
            if (LeadsBack(door.room, kRoomSizes[out.targetRoom].name)) {
                if (!back || std::hypot(out.x - door.targetX, out.y - door.targetY) <
                                 std::hypot(back->x - door.targetX, back->y - door.targetY))
                    back = &out;
            } else if (walker.Overlaps(
                           {double(out.x), double(out.y), double(out.x + kDoorSide), double(out.y + kDoorSide)})) {
                failures += from + ": the player arrives on the door to " + kRoomSizes[out.targetRoom].name + "\n";
            }
        }
        if (!back) {
            const bool oneWay =
                std::find(kOneWayDoors.begin(), kOneWayDoors.end(), std::pair(door.room, behind)) != kOneWayDoors.end();
            if (!oneWay) failures += from + ": no door leads back\n";
            continue;
        }
        const LayoutBox backBox = {double(back->x), double(back->y), double(back->x + kDoorSide),
                                   double(back->y + kDoorSide)};
        if (walker.Overlaps(backBox)) failures += from + ": the player arrives on the door back and leaves again\n";
        if (walker.GapTo(backBox) > kBesideArrival)
            failures += from + ": the door back is " + std::to_string(int(walker.GapTo(backBox))) + " pixels away\n";
        // The walk there: the box swept from the arrival to the door crosses no wall.
        const LayoutBox way = {std::min(walker.left, backBox.left), std::min(walker.top, backBox.top),
                               std::max(walker.right, backBox.right), std::max(walker.bottom, backBox.bottom)};
        for (const LayoutBox& wall : walls) {
            if (way.Overlaps(wall)) failures += from + ": a wall stands across the way to the door back\n";
        }
    }
    for (const std::string& room : kRoomsLaidOut)
        EXPECT_GT(arrivals[room], 0) << room << ": each laid-out room is the arrival of another's door";
    EXPECT_EQ(failures, "");
}

class LaidOutRoomWalk : public FirstWorldTest {
protected:
    // Holds a key until the room changes; false when it did not within the limit.
    bool HoldUntilTheRoomChanges(int key, int limit) {
        const int from = Room();
        KeyDown(key);
        for (int step = 0; step < limit && Room() == from; ++step) {
            if (Step(1)) break;
        }
        KeyUp(key);
        return Room() != from;
    }
};

// A room's upper wall holding the player, then a walk out through a door and back: from the point
// where the room behind returns the player, a key held leads out, and from that room's arrival point
// the opposite key leads back.
struct RoundTrip {
    const char* name;
    int room;
    int startX, startY, upSteps, heldY;  // walking up from the start stops under the wall at heldY
    int fromX, fromY, keyOut;            // where the room behind returns the player, the key out
    int toRoom, arriveX, arriveY;        // where the door out sets the player down
    int settleSteps, keyBack;            // the wait there, the key back
};
const RoundTrip kRoundTrips[] = {
    // The home's walls hold the player on its floor; the balcony is a few steps right.
    {"HomeAndBalcony", 4, 934, 625, 120, 536, 821, 704, 39, 5, 481, 329, 150, 37},
    // The castle staircase stops at its upper wall; its fountain room is a few steps right.
    {"CastleStaircaseAndFountainRoom", 37, 700, 400, 300, 168, 260, 413, 39, 46, 310, 420, 30, 37},
};

class LaidOutRoundTrip : public LaidOutRoomWalk, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(LaidOutRoundTrip, TheWallsHoldThePlayerAndTheDoorsAreAFewStepsApart) {
    DrawNoPixels();
    const RoundTrip& trip = GetParam();
    StartIn(trip.room, trip.startX, trip.startY);
    KeyDown(kUp);
    ASSERT_FALSE(Step(trip.upSteps)) << Console();
    KeyUp(kUp);
    EXPECT_EQ(Get(Player(), "y"), trip.heldY) << "held under the room's upper wall";

    PlacePlayer(trip.fromX, trip.fromY);
    ASSERT_TRUE(HoldUntilTheRoomChanges(trip.keyOut, 400)) << Console();
    ASSERT_EQ(Room(), trip.toRoom);
    EXPECT_EQ(Get(Player(), "x"), trip.arriveX);
    EXPECT_EQ(Get(Player(), "y"), trip.arriveY);
    ASSERT_FALSE(Step(trip.settleSteps)) << Console();
    ASSERT_TRUE(HoldUntilTheRoomChanges(trip.keyBack, 400)) << Console();
    EXPECT_EQ(Room(), trip.room);
    EXPECT_EQ(Get(Player(), "x"), trip.fromX);
    EXPECT_EQ(Get(Player(), "y"), trip.fromY);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

INSTANTIATE_TEST_SUITE_P(Trips, LaidOutRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// A walk from an arrival point of a laid-out room, a key held into one of its doors, and where the
// door sets the player down.
struct DoorWalk {
    const char* name;
    int room;
    int x, y;  // the arrival point the walk starts from
    int key;
    int toRoom, toX, toY;
};
const DoorWalk kDoorWalks[] = {
    {"DreamBalconyToDreamHome", 6, 481, 353, 37, 7, 821, 704},
    {"DreamHomeToDreamBalcony", 7, 821, 704, 39, 6, 481, 329},
    {"DreamHomeToNexus", 7, 821, 704, 38, 8, 310, 277},
    {"NexusToDreamHome", 8, 310, 277, 37, 7, 864, 552},
    {"DreamHomeFromNexusToDreamBalcony", 7, 864, 552, 40, 6, 481, 329},
    {"NexusToRainWorld", 8, 374, 179, 39, 13, 192, 146},
    {"NexusToClockWorld", 8, 598, 186, 39, 14, 300, 230},
    {"NexusToGate", 8, 480, 20, 39, 9, 505, 745},
    {"RainWorldToNexus", 13, 192, 146, 39, 8, 374, 179},
    {"RainWorldToUnderground", 13, 548, 743, 39, 20, 494, 45},
    {"UndergroundToRainWorld", 20, 494, 45, 39, 13, 548, 743},
    {"UndergroundToFirstHallway", 20, 14, 192, 39, 21, 490, 128},
    {"FirstHallwayToUnderground", 21, 490, 128, 39, 20, 14, 192},
    {"FirstHallwayToSecond", 21, 14, 128, 39, 22, 1037, 128},
    {"FirstHallwayToClosedRoom", 21, 90, 45, 39, 19, 835, 742},
    {"SecondHallwayToFirst", 22, 1037, 128, 39, 21, 14, 128},
    {"SecondHallwayToStation", 22, 62, 83, 39, 23, 1552, 82},
    // The station walks the player arriving from the second hallway along a path, down and left.
    {"StationToSecondHallway", 23, 1552, 82, 39, 22, 62, 83},
    {"StationToHomeStation", 23, 50, 80, 39, 98, 2832, 544},
    {"GateToNexus", 9, 505, 745, 39, 8, 480, 20},
    {"GateToTheApartment", 9, 495, 420, 39, 58, 455, 15},
    {"ClockWorldToNexus", 14, 300, 230, 39, 8, 598, 186},
    {"ClockWorldToTheConcreteHallway", 14, 1265, 4445, 37, 47, 167, 9},
    {"ClosedRoomToReverseHallway", 29, 835, 742, 39, 25, 414, 146},
    {"InkEntranceToInkWorld", 31, 503, 510, 39, 10, 263, 111},
    {"ReverseBeginningToReverseHallway", 24, 499, 181, 39, 25, 13, 172},
    {"ReverseBeginningUpperToReverseHallway", 24, 493, 51, 39, 25, 10, 94},
    {"ReverseBeginningToInkHallway", 24, 474, 41, 37, 30, 505, 2239},
    {"ReverseHallwayToReverseBeginning", 25, 13, 172, 39, 24, 499, 181},
    {"ReverseHallwayUpperToReverseBeginning", 25, 10, 94, 39, 24, 493, 51},
    {"ReverseHallwayToSecond", 25, 495, 172, 39, 26, 10, 171},
    {"ReverseHallwayToThird", 25, 488, 93, 39, 27, 10, 93},
    {"ReverseHallwayToClosedRoom", 25, 414, 146, 37, 29, 835, 742},
    {"ReverseSecondHallwayToFirst", 26, 10, 171, 39, 25, 495, 172},
    {"ReverseSecondHallwayToConstructionSite", 26, 1039, 172, 39, 28, 13, 330},
    {"ReverseThirdHallwayToFirst", 27, 10, 93, 39, 25, 488, 93},
    {"ReverseThirdHallwayToTheCastleGate", 27, 917, 88, 39, 33, 10, 187},
    {"ConstructionSiteToReverseSecondHallway", 28, 16, 329, 39, 26, 1039, 172},
    {"ConstructionSiteToForestPath", 28, 1008, 320, 39, 94, 16, 192},
    {"DarkWorldToDarkBeach", 15, 1008, 960, 39, 16, 15, 135},
    {"DarkWorldToDarkWorldBird", 15, 528, 16, 39, 18, 240, 495},
    {"DarkWorldToDarkWorldBus", 15, 16, 704, 39, 17, 500, 300},
    {"DarkBeachToDarkWorld", 16, 15, 135, 39, 15, 1008, 960},
    {"DarkBeachToMazeSewer", 16, 1008, 388, 39, 74, 16, 420},
    {"DarkWorldBusToDarkWorld", 17, 500, 300, 37, 15, 16, 704},
    {"DarkWorldBusToForestPath", 17, 16, 224, 39, 94, 992, 192},
    {"DarkWorldBirdToDarkWorld", 18, 240, 495, 39, 15, 528, 16},
    {"DarkWorldBirdToElectricWorld", 18, 240, 75, 39, 95, 448, 448},
    {"InkWorldToInkEntrance", 10, 263, 111, 39, 31, 503, 510},
    {"InkWorldToInkFarmHouse", 10, 3729, 716, 38, 11, 128, 32},
    {"InkWorldToInkForest", 10, 1364, 334, 39, 12, 173, 88},
    {"InkWorldToHomeStation", 10, 1888, 2048, 39, 98, 2880, 416},
    {"InkFarmHouseToInkWorld", 11, 128, 32, 37, 10, 3729, 716},
    {"InkFarmHouseToTheField", 11, 128, 32, 39, 85, -62, 429},
    {"InkForestToInkWorld", 12, 173, 88, 39, 10, 1364, 334},
    {"InkForestToCityMaze", 12, 912, 784, 39, 70, 950, 30},
    {"InkHallwayToReverseBeginning", 30, 505, 2239, 40, 24, 474, 41},
    {"ClosedRoomToFirstHallway", 19, 835, 742, 39, 21, 90, 45},
    {"BackAlleyToEastCorridor", 78, 992, 896, 39, 80, 13, 467},
    {"EastCorridorToBackAlley", 80, 13, 467, 37, 78, 992, 896},
    {"ForestEntranceToJacketRoom", 90, 16, 600, 37, 84, 992, 176},
    // The rain moon's dead end: entered walking left out of its hallway, left walking right.
    {"RainMoonHallwayToDeadEnd", 53, 9, 352, 37, 54, 1017, 374},
    {"RainMoonDeadEndToHallway", 54, 1017, 374, 39, 53, 9, 352},
    {"DashRoomToMoonFarm", 92, 272, 16, 38, 93, 496, 736},
    {"HomeStationToUnderground", 98, 2832, 544, 39, 23, 50, 80},
    // The station's far end leads on to the sea creature's room.
    {"HomeStationToSeaCreature", 98, 16, 550, 37, 99, 1010, 475},
    {"CastleFieldToCastleHallway", 41, 1112, 352, 39, 35, 2496, 208},
};

class LaidOutDoorWalk : public LaidOutRoomWalk, public ::testing::WithParamInterface<DoorWalk> {};

TEST_P(LaidOutDoorWalk, AFewStepsFromTheArrivalPointLeadThroughTheDoor) {
    DrawNoPixels();
    const DoorWalk& walk = GetParam();
    StartIn(walk.room, walk.x, walk.y);
    ASSERT_FALSE(Step(150)) << Console();
    ASSERT_EQ(Room(), walk.room) << "the arrival point stands on no door";
    // A room that holds the arriving player still lets go when the door's fade ends; starting in
    // the room skips the fade.
    firstgame::Global(VAR_still) = Real(0);
    ASSERT_TRUE(HoldUntilTheRoomChanges(walk.key, 400)) << Console();
    EXPECT_EQ(Room(), walk.toRoom);
    EXPECT_EQ(Get(Player(), "x"), walk.toX);
    EXPECT_EQ(Get(Player(), "y"), walk.toY);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

INSTANTIATE_TEST_SUITE_P(Walks, LaidOutDoorWalk, ::testing::ValuesIn(kDoorWalks),
                         [](const ::testing::TestParamInfo<DoorWalk>& info) { return std::string(info.param.name); });

// The decontamination room holds the player until the decontamination is over: a key held from an
// arrival point leads nowhere; once the doors are lifted, the same key leads through the door
// beside that arrival point, back to the forest's entrance or on to the dash room.
class AirlockWalk : public LaidOutRoomWalk, public ::testing::WithParamInterface<DoorWalk> {
protected:
    // The decontamination's last alarm, which lifts the doors, fires in the next step.
    static void EndTheDecontamination() {
        ScriptValue next = Real(1);
        Variable_SetOnTarget(obj::decontaminationController, g_builtinVariableEntries[BV_alarm].slot, 2, &next);
    }
};
const DoorWalk kAirlockWalks[] = {
    {"DecontaminationToForestEntrance", 91, 176, 192, 37, 90, 1936, 528},
    {"DecontaminationToDashRoom", 91, 650, 200, 38, 92, 16, 704},
};

TEST_P(AirlockWalk, TheDoorsOpenOnlyOnceTheDecontaminationIsOver) {
    DrawNoPixels();
    const DoorWalk& walk = GetParam();
    StartIn(walk.room, walk.x, walk.y);
    firstgame::Global(VAR_still) = Real(0);
    EXPECT_FALSE(HoldUntilTheRoomChanges(walk.key, 200)) << "the airlock holds the player while it runs";
    ASSERT_EQ(Room(), walk.room);
    PlacePlayer(walk.x, walk.y);
    EndTheDecontamination();
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Count(obj::obj_forestContaminationDoorOpen), 1) << "the doors are lifted";
    ASSERT_EQ(Room(), walk.room) << "the lifted doors stand clear of the arrival point";
    ASSERT_TRUE(HoldUntilTheRoomChanges(walk.key, 400)) << Console();
    EXPECT_EQ(Room(), walk.toRoom);
    EXPECT_EQ(Get(Player(), "x"), walk.toX);
    EXPECT_EQ(Get(Player(), "y"), walk.toY);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

INSTANTIATE_TEST_SUITE_P(Walks, AirlockWalk, ::testing::ValuesIn(kAirlockWalks),
                         [](const ::testing::TestParamInfo<DoorWalk>& info) { return std::string(info.param.name); });

TEST_F(WorldLayout, TheDoorsPictureIsUnlikeEveryPictureOfThePlayer) {
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    constexpr int kSide = 40;
    const std::vector<uint32_t> door = Picture(kDoorSprite, kSide, kSide);
    // The door is one opaque square of wood: its commonest colour fills most of it.
    std::map<uint32_t, int> counts;
    for (uint32_t pixel : door) ++counts[pixel];
    uint32_t wood = 0;
    for (const auto& [colour, count] : counts) {
        if ((colour >> 24) != 0 && (wood == 0 || count > counts[wood])) wood = colour;
    }
    ASSERT_GT(counts[wood], 32 * 32 / 2) << "the door is drawn";
    for (int sprite : kPlayerSprites) {
        const std::vector<uint32_t> player = Picture(sprite, kSide, kSide);
        int drawn = 0, wooden = 0;
        for (uint32_t pixel : player) {
            drawn += (pixel >> 24) != 0;
            wooden += pixel == wood;
        }
        EXPECT_GT(drawn, 0) << "sprite " << sprite << " is drawn";
        EXPECT_EQ(wooden, 0) << "sprite " << sprite << " shows the door's wood";
        EXPECT_NE(player, door) << "sprite " << sprite;
    }
}

}  // namespace

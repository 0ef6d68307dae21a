// test-runs: parts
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
#include "games/first/testing/TopDownTesting.h"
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
    // The sea creature's room, and the end menu, where the player stands until the title comes back.
    "mirvoRoom",
    "room_endingMenu",
    "castleField",
    // The top-down sequence.
    "rpgEntranceField",
    "rpgNexus",
    "rpgRainWorld",
    "rpgClockWorld",
    "rpgDogRoom",
};
// Rooms without edges: the field wraps the player, its doors and everything in it round when the
// view nears an edge, so walls at its edges would be pushed onto the floor; it keeps none.
const std::vector<std::string> kEndlessRooms = {"castleField"};

// Rooms where the story places and moves the player instead of a walk between doors, with why.
struct StoryRoom {
    const char* name;
    const char* why;
};
const StoryRoom kStoryRooms[] = {
    {"endingParallax",
     "the train ride: the player drops in above the room's top edge and is not walked; the train's alarm "
     "ends the ride, so the room has no door and no walls, and its speed lines make it a physics room"},
    {"endingRoom",
     "entered when the ride ends, no door leads in: its code places the player on the shore, and the "
     "walk left through the water ends on the trigger that sinks the player into the door below"},
    {"room_init", "the start-up room: it loads the game and goes on to the title, the player never stands in it"},
    {"room_menu", "the title menu: the player chooses with keys, and its one door leads on to the load menu"},
    {"saveRoom", "the save menu: the player chooses a slot with keys"},
    {"loadRoom", "the load menu: the player chooses a slot with keys"},
    {"elevator1up", "a ride: the castle elevator's clock ends it on the next floor"},
    {"elevator1down", "a ride: the castle elevator's clock ends it on the floor below"},
    {"apartElevatorUp", "a ride: the apartment elevator's trigger ends it on the next floor"},
    {"apartElevatorDown", "a ride: the apartment elevator's trigger ends it on the floor below"},
    {"backElevatorUp", "a ride: the back alley elevator's trigger ends it on the next floor"},
    {"backElevatorDown", "a ride: the back alley elevator's trigger ends it on the floor below"},
    {"coldStorage",
     "the guardians' cell: they send the player in with a plain room change and its code places the "
     "player; walls round the floor and no door, so the game is left from its menu"},
};

// Whether a list of the layout's names holds a name (or a pair of them).
template <class List, class Value>
bool Listed(const List& list, const Value& value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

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
    // The end menu's controller hands the game over to the title: the ending is not walked back.
    {"endingRoom", "room_endingMenu"},
    // The top-down entrance field leads on into its hub, which has doors only into its worlds.
    {"rpgEntranceField", "rpgNexus"},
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
    return Listed(kWayBackThrough, std::pair(from, target));
}

// The top-down rooms, where the player is one 16-pixel cell of a grid. It is placed in the entrance
// field and starts there: the doors into the field name the point where the side-view player waits
// out of sight, not where the top-down one arrives.
const std::vector<std::string> kTopDownRooms = {"rpgEntranceField", "rpgNexus", "rpgRainWorld", "rpgClockWorld",
                                                "rpgDogRoom"};
constexpr const char* kTopDownPlayer = "rpgVelmari";
constexpr int kCellSide = 16;
// Rooms left by code, not by a door, so the door in has none back: each world's power sends the
// player back to the hub, and the bulldog's darkness wakes it at home.
const std::vector<std::string> kLeftByCode = {"rpgRainWorld", "rpgClockWorld", "rpgDogRoom"};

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
            Door door{placed.room,
                      x,
                      y,
                      static_cast<int>(ScriptValue_ToReal(Slot(probe, VAR_targetroom))),
                      ScriptValue_ToReal(Slot(probe, VAR_targetX)),
                      ScriptValue_ToReal(Slot(probe, VAR_targetY))};
            // A top-down player placed in the room behind arrives where it stands.
            if (door.targetRoom >= 0 && door.targetRoom < static_cast<int>(kRoomSizes.size())) {
                for (const Placed& player : kPlaced) {
                    if (player.room == kRoomSizes[door.targetRoom].name && player.object == kTopDownPlayer)
                        door.targetX = player.x, door.targetY = player.y;
                }
            }
            doors.push_back(door);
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
        if (!Listed(kRoomsLaidOut, behind)) continue;
        ++arrivals[behind];
        const std::string from = door.room + " -> " + behind + " (" + std::to_string(int(door.targetX)) + ", " +
                                 std::to_string(int(door.targetY)) + ")";
        const LayoutBox walker =
            Listed(kTopDownRooms, behind)
                ? LayoutBox{door.targetX, door.targetY, door.targetX + kCellSide, door.targetY + kCellSide}
                : WalkerAt(door.targetX, door.targetY);
        const std::vector<LayoutBox> walls = WallsOf(behind);
        if (walls.empty() && !Listed(kEndlessRooms, behind)) failures += from + ": the room has no walls\n";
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
            if (!Listed(kOneWayDoors, std::pair(door.room, behind)) && !Listed(kLeftByCode, behind))
                failures += from + ": no door leads back\n";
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

// Every room of the game is either laid out for walks between its doors or moved through by its
// story, with the reason written down: a room added without either fails here.
TEST(WorldLayoutRooms, EveryRoomIsLaidOutOrNamesItsStory) {
    for (const RoomSize& room : kRoomSizes) {
        const bool laidOut = Listed(kRoomsLaidOut, room.name);
        const bool story = std::any_of(std::begin(kStoryRooms), std::end(kStoryRooms),
                                       [&](const StoryRoom& s) { return room.name == s.name; });
        EXPECT_NE(laidOut, story) << room.name;
    }
}

// A room the story moves the player through is not laid out for walks between doors, and no door
// of it leads back to a room that sends the player there: the way on is the story's.
TEST_F(WorldLayout, TheStorysRoomsOfferNoDoorBack) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    const std::vector<Door> doors = Doors();
    for (const StoryRoom& story : kStoryRooms) {
        EXPECT_FALSE(Listed(kRoomsLaidOut, story.name)) << story.name;
        for (const Door& out : doors) {
            if (out.room != story.name) continue;
            for (const Door& in : doors) {
                if (in.room == kRoomSizes[out.targetRoom].name && kRoomSizes[in.targetRoom].name == story.name)
                    ADD_FAILURE() << story.name << ": its door to " << in.room << " leads back, though " << story.why;
            }
        }
    }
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
    {"SeaCreatureToHomeStation", 99, 1010, 475, 39, 98, 16, 550},
    // The east water: a crossing keeps the player's lane; its near edge leads back to the alley.
    {"EastWaterToEastWaterEnd", 82, 1985, 470, 39, 83, 16, 470},
    {"EastWaterToBackAlley", 82, 16, 496, 37, 78, 992, 880},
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

// The ending room's shore: from the point its code gives the player, a walk left crosses the three
// drown zones onto the ending trigger; the player then sinks, and once the darkness is whole the
// door below the shore takes it on to the end menu.
TEST_F(LaidOutRoomWalk, TheEndingShoreLeadsThroughTheWaterIntoTheEndMenu) {
    DrawNoPixels();
    StartIn(kEndingRoom, 810, 678);
    ASSERT_EQ(Get(Player(), "x"), 810);
    CInstance* trigger = Instance_Find(obj::endTrigger);
    ASSERT_NE(trigger, nullptr);
    KeyDown(kLeft);
    int walk = 0;
    for (; walk < 1200 && Var(trigger, VAR_rotate) != 1; ++walk) ASSERT_FALSE(Step(1)) << Console();
    KeyUp(kLeft);
    EXPECT_LT(walk, 1000) << "the trigger is a walk of " << walk << " steps away";
    EXPECT_EQ(Count(obj::drownController), 0) << "the walk crossed the three drown zones";
    EXPECT_EQ(Var(Player(), VAR_myWalkSpeed), 0.421875);
    EXPECT_EQ(Get(Player(), "y"), 678 + 9);

    // The view follows the sinking player down past the shore: it stays whole in the picture.
    auto viewBottom = [] {
        const ScriptValue camera = CallBuiltin("view_get_camera", {Real(0)});
        return ScriptValue_ToReal(CallBuiltin("camera_get_view_y", {camera})) +
               ScriptValue_ToReal(CallBuiltin("camera_get_view_height", {camera}));
    };
    double darkness = 0;
    int sink = 0;
    for (; sink < 1500 && Room() == kEndingRoom; ++sink) {
        if (CInstance* light = Instance_Find(obj::obj_light_ctrl)) darkness = Var(light, VAR_Blackness_Value);
        ASSERT_LE(Get(Player(), "bbox_bottom"), viewBottom()) << sink << " steps into the sinking";
        ASSERT_FALSE(Step(1)) << Console();
    }
    ASSERT_EQ(Room(), kEndingMenu) << "the sinking player reached the door";
    EXPECT_GE(darkness, 1) << "the darkness was whole when the player left, " << sink << " steps on";
    EXPECT_EQ(Get(Player(), "x"), 1056);
    EXPECT_EQ(Get(Player(), "y"), 384);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

INSTANTIATE_TEST_SUITE_P(Walks, LaidOutDoorWalk, ::testing::ValuesIn(kDoorWalks),
                         [](const ::testing::TestParamInfo<DoorWalk>& info) { return std::string(info.param.name); });

// A walk through the top-down rooms, most from an arrival point: keys held for whole cells, then a
// last key held until the room changes or the limit passes; where the walk ends up. A walk that
// stays shows the walls holding the player, or the hub's gap shut.
struct TopDownLeg {
    int key, cells;
};
struct TopDownDoorWalk {
    const char* name;
    int room;
    int x, y;              // the cell the walk starts from
    double powers;         // 1: both powers held, so the hub's port opens and its wall goes
    TopDownLeg legs[2];    // {0, 0}: none
    int key;               // held last
    int toRoom, toX, toY;  // where the walk ends; toX -1: out of the sequence
};
constexpr int kField = TopDownTest::kField, kHub = TopDownTest::kHub, kRainWorld = TopDownTest::kRainWorld,
              kClockWorld = TopDownTest::kClockWorld, kDogRoom = TopDownTest::kDogRoom;
constexpr int kLeft = TopDownTest::kLeft, kUp = TopDownTest::kUp, kRight = TopDownTest::kRight,
              kDown = TopDownTest::kDown;
constexpr int kCellSteps = 32;
const TopDownDoorWalk kTopDownDoorWalks[] = {
    {"FieldToHub", kField, 160, 112, 0, {}, kUp, kHub, 144, 16},
    {"FieldToCastleField", kField, 160, 112, 0, {}, kLeft, 41, -1, -1},
    {"FieldToFarmHouse", kField, 160, 112, 0, {}, kRight, 11, -1, -1},
    {"HubToRainWorld", kHub, 144, 16, 0, {{kDown, 5}}, kLeft, kRainWorld, 128, 96},
    {"HubToClockWorld", kHub, 144, 16, 0, {}, kDown, kClockWorld, 128, 96},
    // Back from a world, with both powers: through the gap the port's wall leaves.
    {"HubToDogRoom", kHub, 128, 96, 1, {{kRight, 9}, {kDown, 4}}, kRight, kDogRoom, 144, 32},
    {"HubGapShutBeforeBothPowers", kHub, 128, 96, 0, {{kRight, 9}, {kDown, 4}}, kRight, kHub, 272, 160},
    // The walls hold the player on each room's floor.
    {"FieldLowerLeftCorner", kField, 160, 144, 0, {{kDown, 1}}, kLeft, kField, 96, 144},
    {"HubUpperWall", kHub, 128, 96, 0, {}, kUp, kHub, 128, 16},
    {"RainWorldLeftWall", kRainWorld, 128, 96, 0, {}, kLeft, kRainWorld, 16, 96},
    {"ClockWorldLowerWall", kClockWorld, 128, 96, 0, {}, kDown, kClockWorld, 128, 160},
    {"DogRoomRightWall", kDogRoom, 144, 32, 0, {}, kRight, kDogRoom, 192, 32},
};

class TopDownLayout : public TopDownTest {
protected:
    // The player on a cell of a room of the sequence, with the powers given and the arrival fade
    // over.
    void StartOn(int room, int x, int y, double powers) {
        StartInField();
        SetGlobal(VAR_rpg1power, powers);
        SetGlobal(VAR_rpg2power, powers);
        if (room != kField) GotoRoom(room);
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(Room(), room);
        StopScreenWave();
        PlaceTopDown(x, y);
        ASSERT_FALSE(Step(140)) << Console();
        ASSERT_EQ(Room(), room) << "the arrival point stands on no door";
    }
    void Hold(int key, int steps) {
        KeyDown(key);
        ASSERT_FALSE(Step(steps)) << Console();
        KeyUp(key);
    }
};

class TopDownLayoutWalk : public TopDownLayout, public ::testing::WithParamInterface<TopDownDoorWalk> {};

TEST_P(TopDownLayoutWalk, AFewCellsFromTheArrivalPointLeadThroughTheDoorOrMeetAWall) {
    DrawNoPixels();
    const TopDownDoorWalk& walk = GetParam();
    StartOn(walk.room, walk.x, walk.y, walk.powers);
    for (const TopDownLeg& leg : walk.legs) {
        if (leg.cells > 0) Hold(leg.key, leg.cells * kCellSteps);
    }
    KeyDown(walk.key);
    const int steps = StepUntilRoomChanges(600);
    KeyUp(walk.key);
    ASSERT_EQ(Room(), walk.toRoom) << Console();
    EXPECT_EQ(steps < 0, walk.toRoom == walk.room);
    if (walk.toX >= 0) {
        EXPECT_EQ(PlayerX(), walk.toX);
        EXPECT_EQ(PlayerY(), walk.toY);
    } else {
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Count(obj::rpgVelmari), 0) << "the top-down player stays behind";
    }
    EXPECT_EQ(Errors(), 0) << Console();
}

INSTANTIATE_TEST_SUITE_P(Walks, TopDownLayoutWalk, ::testing::ValuesIn(kTopDownDoorWalks),
                         [](const auto& info) { return std::string(info.param.name); });

// The worlds and the dog room are left by what stands in them: a walk from the arrival point
// reaches the world's power, or the bulldog's trigger, within a few cells.
struct TopDownWayOut {
    const char* name;
    int room, x, y, key;
    int object;  // the power touched, or the trigger taken away
    bool power;
};
const TopDownWayOut kTopDownWaysOut[] = {
    {"RainWorldPower", kRainWorld, 128, 96, kRight, obj::rpgPower1, true},
    {"ClockWorldPower", kClockWorld, 128, 96, kRight, obj::rpgPower2, true},
    {"DogRoomTrigger", kDogRoom, 144, 32, kDown, obj::bullDogCollision, false},
};

class TopDownLayoutWayOut : public TopDownLayout, public ::testing::WithParamInterface<TopDownWayOut> {};

TEST_P(TopDownLayoutWayOut, AFewCellsFromTheArrivalPointReachTheWayOut) {
    DrawNoPixels();
    const TopDownWayOut& way = GetParam();
    StartOn(way.room, way.x, way.y, 0);
    KeyDown(way.key);
    int steps = 0;
    const auto reached = [&] { return way.power ? Var(way.object, VAR_powered) == 1 : Count(way.object) == 0; };
    while (steps < 6 * kCellSteps && !reached()) {
        ASSERT_FALSE(Step(1)) << Console();
        ++steps;
    }
    KeyUp(way.key);
    EXPECT_TRUE(reached()) << way.name;
    EXPECT_EQ(Room(), way.room);
    EXPECT_EQ(Errors(), 0) << Console();
}

INSTANTIATE_TEST_SUITE_P(Ways, TopDownLayoutWayOut, ::testing::ValuesIn(kTopDownWaysOut),
                         [](const auto& info) { return std::string(info.param.name); });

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

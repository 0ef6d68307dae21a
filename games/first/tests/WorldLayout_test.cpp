// test-runs: each
// The first game's rooms as its generated data file lays them out, checked against what its code
// expects of them: each door's creation code names the room behind it and the point where the
// player arrives there; that point is not inside a wall of that room, and a door out of that room
// stands within a minute's walk of it. The doors' picture and the player's are told apart.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Files/Object/Function_Instance.h"
#include "Files/Object/Instance.h"
#include "games/first/testing/FirstGameFixture.h"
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
            doors.push_back(
                {placed.room, placed.x, placed.y, static_cast<int>(ScriptValue_ToReal(Slot(probe, VAR_targetroom))),
                 ScriptValue_ToReal(Slot(probe, VAR_targetX)), ScriptValue_ToReal(Slot(probe, VAR_targetY))});
        }
        ScriptValue id = ScriptValue::Real(probe->id);
        ZSL_instance_destroy(nullptr, nullptr, 1, &id);
        return doors;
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
        for (const Placed& wall : kPlaced) {
            if (wall.room != behind || wall.object != "object_solid") continue;
            if (door.targetX >= wall.x && door.targetX < wall.x + kWallSide && door.targetY >= wall.y &&
                door.targetY < wall.y + kWallSide)
                failures += from + ": arrives inside the wall at (" + std::to_string(wall.x) + ", " +
                            std::to_string(wall.y) + ")\n";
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

// Where the rooms of the shipped data file put the camera, its zones and the lights, read from the
// loaded rooms' placements without running them: in every room the player walks, the camera starts
// on the player, the screen and camera zones cover the ground from the player's place to each way
// out, and a light stands near that ground where the room has lights. And what a player sees of the
// rooms with walls: walls, doors and the teleport drawn on a floor.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Files/Object/Object.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomTable.h"
#include "Files/Sprite/Sprite_Main.h"
#include "games/second/testing/SecondGameFixture.h"
#include "tests/support/BuiltinCall.h"

using namespace secondgame;

namespace {

class SecondLayout : public SecondGameTest {
protected:
    static bool IsA(int32_t object, int32_t ancestor) {
        return object == ancestor || (Object_Exists(object) && Object_Data(object)->HasAncestor(ancestor));
    }
};

struct Point {
    double x, y;
};

// A zone's area: its 16-pixel mask stretched by its scale from its top-left origin.
bool Covers(const RoomInstanceRecord& zone, const Point& p) {
    const double x2 = zone.x + 16.0 * zone.xscale, y2 = zone.y + 16.0 * zone.yscale;
    return p.x >= std::min<double>(zone.x, x2) && p.x <= std::max<double>(zone.x, x2) &&
           p.y >= std::min<double>(zone.y, y2) && p.y <= std::max<double>(zone.y, y2);
}

// The ground a player crosses: from the player's place to each door and teleport, in steps.
std::vector<Point> Path(const Point& start, const std::vector<Point>& exits) {
    std::vector<Point> path = {start};
    for (const Point& exit : exits) {
        const double length = std::hypot(exit.x - start.x, exit.y - start.y);
        const int steps = std::max(1, static_cast<int>(length / 32));
        for (int s = 1; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            path.push_back({start.x + (exit.x - start.x) * t, start.y + (exit.y - start.y) * t});
        }
    }
    return path;
}

TEST_F(SecondLayout, CameraZonesAndLightsFollowThePlayersWay) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    constexpr double kLightReach = 320;  // a light this near a point of the way lights it
    int roomsWalked = 0;
    for (int32_t r = 0; r < Room_Count(); ++r) {
        CRoom* room = Room_Data(r);
        ASSERT_NE(room, nullptr);
        if (!room->placements) continue;
        SCOPED_TRACE(room->Name());
        const RoomInstanceRecord* player = nullptr;
        const RoomInstanceRecord* camera = nullptr;
        std::vector<Point> exits;
        std::vector<const RoomInstanceRecord*> screenZones, cameraZones, lights;
        for (const RoomInstanceRecord& record : room->placements->instances) {
            const int32_t object = record.objectIndex;
            if (object == obj::mirvo && !player) player = &record;
            if (object == obj::objCam) camera = &record;
            if (IsA(object, obj::object_door) || object == obj::oTeleport)
                exits.push_back({double(record.x), double(record.y)});
            if (object == obj::localVars) screenZones.push_back(&record);
            if (object == obj::localCamera) cameraZones.push_back(&record);
            if (IsA(object, obj::obj_light)) lights.push_back(&record);
        }
        if (!player) continue;
        ++roomsWalked;
        const Point start{double(player->x), double(player->y)};
        if (camera) {
            EXPECT_EQ(camera->x, player->x);
            EXPECT_EQ(camera->y, player->y);
        }
        for (const Point& p : Path(start, exits)) {
            for (const auto* zones : {&screenZones, &cameraZones}) {
                if (zones->empty()) continue;
                bool covered = false;
                for (const RoomInstanceRecord* zone : *zones) covered = covered || Covers(*zone, p);
                EXPECT_TRUE(covered) << (zones == &screenZones ? "no screen zone" : "no camera zone") << " at " << p.x
                                     << "," << p.y;
            }
        }
        if (!lights.empty()) {
            bool lit = false;
            for (const Point& p : Path(start, exits)) {
                for (const RoomInstanceRecord* light : lights)
                    lit = lit || std::hypot(light->x - p.x, light->y - p.y) <= kLightReach;
            }
            EXPECT_TRUE(lit) << "no light near the player's way";
        }
    }
    EXPECT_GE(roomsWalked, 10);
}

// The bridge's figure stands where the player reaches it, under a light.
TEST_F(SecondLayout, TheBridgeFigureStandsLit) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    const CRoom* bridge = Room_Data(room::room_bridge);
    const RoomInstanceRecord* figure = nullptr;
    std::vector<const RoomInstanceRecord*> lights;
    for (const RoomInstanceRecord& record : bridge->placements->instances) {
        if (record.objectIndex == obj::obj_suicideJump) figure = &record;
        if (IsA(record.objectIndex, obj::obj_light)) lights.push_back(&record);
    }
    ASSERT_NE(figure, nullptr);
    bool lit = false;
    for (const RoomInstanceRecord* light : lights) {
        if (light->objectIndex != obj::oJumpLight)
            lit = lit || std::hypot(light->x - figure->x, light->y - figure->y) <= 200;
    }
    EXPECT_TRUE(lit);
}

// In every room the player walks, walls run round the room's edges, and every wall, door and
// teleport is drawn with a picture of its own kind, a door's unlike a wall's, on a visible tiled
// floor that lies behind them and the player (the sky dock's floor is its sky's base layer).
TEST_F(SecondLayout, WallsDoorsAndTheTeleportAreDrawnOnAFloor) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    const struct {
        int room, doors, teleports;
        const char* floorLayer;
    } rooms[] = {{room::surfaceRoom, 6, 1, "floor"},       {room::introRoom, 1, 0, "floor"},
                 {room::room_dockBuilding, 2, 0, "floor"}, {room::room_skyDock, 2, 0, "skyBase"},
                 {room::room_dolvane, 1, 0, "floor"},      {room::room_bridgeStaircase, 2, 0, "floor"},
                 {room::room_bridge, 1, 0, "floor"},       {room::morgueRoom, 1, 0, "floor"},
                 {room::room_endingWalk, 1, 1, "floor"}};
    for (const auto& expected : rooms) {
        SCOPED_TRACE(Room_Data(expected.room)->Name());
        GotoRoom(expected.room);
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Room(), expected.room);
        const ScriptValue layer = CallBuiltin("layer_get_id", {Text(expected.floorLayer)});
        ASSERT_GE(ScriptValue_ToReal(layer), 0) << "no floor layer";
        const ScriptValue floor = CallBuiltin("layer_background_get_id", {layer});
        const double floorSprite = ScriptValue_ToReal(CallBuiltin("layer_background_get_sprite", {floor}));
        const double floorDepth = ScriptValue_ToReal(CallBuiltin("layer_get_depth", {layer}));
        EXPECT_GT(ScriptValue_ToReal(CallBuiltin("layer_get_visible", {layer})), 0.5);
        EXPECT_GT(ScriptValue_ToReal(CallBuiltin("layer_background_get_visible", {floor})), 0.5);
        EXPECT_GT(ScriptValue_ToReal(CallBuiltin("layer_background_get_htiled", {floor})), 0.5);
        EXPECT_GT(ScriptValue_ToReal(CallBuiltin("layer_background_get_vtiled", {floor})), 0.5);
        EXPECT_TRUE(Sprite_Exists(static_cast<int>(floorSprite)));
        EXPECT_GT(floorDepth, Builtin(obj::mirvo, BV_depth)) << "the floor hides the player";

        // Each kind's picture, and how many of it the room holds.
        std::map<int, std::set<double>> sprites;
        std::map<int, int> counts;
        for (int object : {obj::object_solid, obj::object_door, obj::oTeleport}) {
            for (InstanceNode* node = Object_Data(object)->instances; node; node = node->next) {
                CInstance* instance = node->instance;
                if (!instance->IsLive()) continue;
                ++counts[object];
                const double sprite = ScriptValue_ToReal(GetBuiltin(instance, BV_sprite_index));
                EXPECT_TRUE(Truth(GetBuiltin(instance, BV_visible))) << "an invisible instance of object " << object;
                EXPECT_TRUE(Sprite_Exists(static_cast<int>(sprite))) << "object " << object;
                EXPECT_NE(sprite, floorSprite) << "object " << object << " looks like the floor";
                EXPECT_GT(floorDepth, ScriptValue_ToReal(GetBuiltin(instance, BV_depth)))
                    << "the floor hides object " << object;
                sprites[object].insert(sprite);
            }
        }
        EXPECT_GT(counts[obj::object_solid], 0);
        // A wall along each edge of the room, from corner to corner.
        const double width = Room_Data(expected.room)->width, height = Room_Data(expected.room)->height;
        bool top = false, bottom = false, left = false, right = false;
        for (InstanceNode* node = Object_Data(obj::object_solid)->instances; node; node = node->next) {
            CInstance* wall = node->instance;
            if (!wall->IsLive()) continue;
            const double l = ScriptValue_ToReal(GetBuiltin(wall, BV_bbox_left));
            const double t = ScriptValue_ToReal(GetBuiltin(wall, BV_bbox_top));
            const double r = ScriptValue_ToReal(GetBuiltin(wall, BV_bbox_right));
            const double b = ScriptValue_ToReal(GetBuiltin(wall, BV_bbox_bottom));
            const bool across = l <= 0 && r >= width - 2, along = t <= 32 && b >= height - 34;
            top = top || (across && t <= 0);
            bottom = bottom || (across && b >= height - 2);
            left = left || (along && l <= 0);
            right = right || (along && r >= width - 2);
        }
        EXPECT_TRUE(top && bottom && left && right)
            << "walls along the top " << top << ", bottom " << bottom << ", left " << left << ", right " << right;
        EXPECT_EQ(counts[obj::object_door], expected.doors);
        EXPECT_EQ(counts[obj::oTeleport], expected.teleports);
        for (double door : sprites[obj::object_door]) EXPECT_EQ(sprites[obj::object_solid].count(door), 0u);
    }
}

// The light renderer draws its light and shadow map behind the instance layer, so that the player,
// whose own caster's shadow starts over its body, is drawn over the map in every lit room.
TEST_F(SecondLayout, ThePlayerIsDrawnOverTheLightMap) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    int lit = 0;
    for (int room = 0; room < Room_Count(); ++room) {
        if (room == room::room_init) continue;
        SCOPED_TRACE(Room_Data(room)->Name());
        GotoRoom(room);
        ASSERT_FALSE(Step(2)) << Console();
        if (Room() != room || Count(obj::obj_light_renderer) == 0) continue;
        ++lit;
        const double renderer = Builtin(obj::obj_light_renderer, BV_depth);
        const ScriptValue instances = CallBuiltin("layer_get_id", {Text("Instances")});
        ASSERT_GE(ScriptValue_ToReal(instances), 0);
        EXPECT_GT(renderer, ScriptValue_ToReal(CallBuiltin("layer_get_depth", {instances})));
        if (Count(obj::mirvo) > 0) EXPECT_GT(renderer, Builtin(obj::mirvo, BV_depth));
    }
    EXPECT_EQ(lit, 12);
}

// The rooms a story plays in, where the player does not walk, show a tiled floor under the
// camera, so that their pictures are not black.
TEST_F(SecondLayout, TheStoryRoomsShowAFloor) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    for (int room : {room::introCutScene, room::room_goodEnding, room::room_badEnding, room::room_tamsel,
                     room::room_noctaTeaser, room::room_hardBass}) {
        SCOPED_TRACE(Room_Data(room)->Name());
        GotoRoom(room);
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Room(), room);
        const ScriptValue layer = CallBuiltin("layer_get_id", {Text("floor")});
        ASSERT_GE(ScriptValue_ToReal(layer), 0) << "no floor layer";
        const ScriptValue floor = CallBuiltin("layer_background_get_id", {layer});
        EXPECT_GT(ScriptValue_ToReal(CallBuiltin("layer_get_visible", {layer})), 0.5);
        EXPECT_GT(ScriptValue_ToReal(CallBuiltin("layer_background_get_htiled", {floor})), 0.5);
        EXPECT_GT(ScriptValue_ToReal(CallBuiltin("layer_background_get_vtiled", {floor})), 0.5);
        EXPECT_TRUE(
            Sprite_Exists(static_cast<int>(ScriptValue_ToReal(CallBuiltin("layer_background_get_sprite", {floor})))));
    }
}

// On arrival in the level the view is at its closest (76.8 x 43.2 pixels) and centred on the
// player's origin: the player's whole body is in it.
TEST_F(SecondLayout, TheLevelsClosestViewHoldsThePlayersBody) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    GotoRoom(room::surfaceRoom);
    ASSERT_FALSE(Step(2)) << Console();
    ASSERT_EQ(Room(), room::surfaceRoom);
    const ScriptValue camera = CallBuiltin("view_get_camera", {ScriptValue::Real(0)});
    auto view = [&](const char* name) { return ScriptValue_ToReal(CallBuiltin(name, {camera})); };
    const double x = view("camera_get_view_x"), y = view("camera_get_view_y");
    const double w = view("camera_get_view_width"), h = view("camera_get_view_height");
    EXPECT_LT(h, 50) << "not the closest view";
    EXPECT_GE(Builtin(obj::mirvo, BV_bbox_left), x);
    EXPECT_GE(Builtin(obj::mirvo, BV_bbox_top), y) << "the head above the view";
    EXPECT_LE(Builtin(obj::mirvo, BV_bbox_right), x + w);
    EXPECT_LE(Builtin(obj::mirvo, BV_bbox_bottom), y + h) << "the feet below the view";
}

}  // namespace

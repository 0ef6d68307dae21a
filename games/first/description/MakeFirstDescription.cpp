// Writes the first game's stand-in data description from its manifest: every object, room,
// script, timeline moment and placed instance at the index the manifest gives it, so the code
// indices of the data file are the records of the link table. Art is drawn shapes, sounds are
// tones, shaders are small GLSL programs of our own.
//   make-first-description OUTPUT.json
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "games/first/description/CompactFont.h"
#include "games/first/description/ElectricBackdrops.h"
#include "games/first/description/RideLandscape.h"
#include "tools/gamedata/describe/BitmapFont.h"
#include "tools/gamedata/describe/DescriptionChunks.h"
#include "tools/gamedata/describe/DescriptionText.h"

namespace {

constexpr int kVisible = 1, kPersistent = 2, kPhysics = 4;
// The inventory camera's size, the window's: view 1 draws it one to one.
constexpr int kInventoryViewWidth = 1280, kInventoryViewHeight = 720;
// A wall is one object_solid stretched over its rectangle; its mask (sprite 40) is 16 pixels square.
constexpr int kWallSide = 16;

struct Event {
    int type, subtype, code;
};
struct Object {
    const char* name;
    int sprite, mask;
    const char* parentName;  // "-1": none
    int depth, flags;
    std::vector<Event> events;
    int parent = -1;
};
struct Placed {
    const char* object;
    int x, y, code;  // code -1: none
    double xscale = 1, yscale = 1;
};
struct Layer {
    const char* name;
    bool background;               // else an instance layer
    int sprite = -1;               // a background's picture, repeated over the whole room
    const char* colour = nullptr;  // a background's colour (0xAABBGGRR); none: white
    bool hidden = false;           // a background that is not drawn
    bool band = false;             // a band from y down, repeated sideways only
    int y = 0;
    double hspeed = 0;   // pixels the layer drifts a step
    bool plain = false;  // a background of its colour alone, no picture
};
struct View {
    const char* object = nullptr;  // the object view 0 follows, centred; none: a fixed view
    int x = 0, y = 0;              // a fixed view's top left in the room
    int width = 1280, height = 720;
    int portWidth = 1280, portHeight = 720;  // where view 0 stands on the application surface
};
struct Room {
    const char* name;
    int width, height, code = -1;
    std::vector<Placed> instances;
    std::vector<Layer> layers;
    View view;
    const char* backdrop = nullptr;  // a text screen's backdrop colour; none: black
};
struct Moment {
    int step, code;
};

int EventType(const char* event) {
    static const std::map<std::string, int> types = {
        {"Create", 0},      {"Destroy", 1},  {"Alarm", 2},     {"Step", 3}, {"Collision", 4},
        {"Keyboard", 5},    {"Mouse", 6},    {"Other", 7},     {"Draw", 8}, {"KeyPress", 9},
        {"KeyRelease", 10}, {"CleanUp", 12}, {"PreCreate", 14}};
    return types.at(event);
}

struct Manifest {
    std::vector<std::pair<int, int>> scripts;  // (script-table slot, code index)
    std::vector<const char*> scriptNames;
    std::vector<Object> objects;
    std::vector<std::pair<const char*, std::vector<Moment>>> timelines;
    std::vector<Room> rooms;
    int globalScript = -1;
    int codeCount = 0;

    Manifest() {
        std::map<std::string, size_t> objectIndex, roomIndex;
#define FIRST_OBJECT(name, sprite, mask, parent, depth, flags) \
    objectIndex[#name] = objects.size();                       \
    objects.push_back({#name, sprite, mask, #parent, depth, flags, {}});
#include "games/first/FirstGame.def"
        auto object = [&](const char* name) { return static_cast<int>(objectIndex.at(name)); };
        const char* current = nullptr;
        (void)current;
#define FIRST_SCRIPT(name, slot)            \
    scripts.push_back({slot, codeCount++}); \
    scriptNames.push_back(#name);
#define FIRST_EVENT(owner, event, number) \
    objects[object(#owner)].events.push_back({EventType(#event), number, codeCount++});
#define FIRST_COLLISION(owner, key, partner) \
    objects[object(#owner)].events.push_back({4, object(#partner), codeCount++});
#define FIRST_TIMELINE(name) timelines.push_back({#name, {}});
#define FIRST_MOMENT(timeline, number, step) timelines.back().second.push_back({step, codeCount++});
#define FIRST_ROOM(name, width, height) \
    roomIndex[#name] = rooms.size();    \
    rooms.push_back({#name, width, height, -1, {}, {}, {}});
#define FIRST_PLACED(room, owner, x, y) rooms[roomIndex.at(#room)].instances.push_back({#owner, x, y, -1});
#define FIRST_WALL(room, x, y, width, height)       \
    rooms[roomIndex.at(#room)].instances.push_back( \
        {"object_solid", x, y, -1, (width) / double(kWallSide), (height) / double(kWallSide)});
#define FIRST_ROOM_CODE(room) rooms[roomIndex.at(#room)].code = codeCount++;
#define FIRST_INSTANCE(room, number, owner, x, y) \
    rooms[roomIndex.at(#room)].instances.push_back({#owner, x, y, codeCount++});
#define FIRST_LAYER(room, name, kind) \
    rooms[roomIndex.at(#room)].layers.push_back({#name, std::strcmp(#kind, "background") == 0});
#define FIRST_LAYER_PICTURE(room, layerName, picture)                         \
    for (Layer & layer : rooms[roomIndex.at(#room)].layers) {                 \
        if (std::strcmp(layer.name, #layerName) == 0) layer.sprite = picture; \
    }
#define FIRST_LAYER_COLOUR(room, layerName, fill)                           \
    for (Layer & layer : rooms[roomIndex.at(#room)].layers) {               \
        if (std::strcmp(layer.name, #layerName) == 0) layer.colour = #fill; \
    }
#define FIRST_LAYER_HIDDEN(room, layerName)                                \
    for (Layer & layer : rooms[roomIndex.at(#room)].layers) {              \
        if (std::strcmp(layer.name, #layerName) == 0) layer.hidden = true; \
    }
#define FIRST_ROOM_VIEW(room, owner, w, h)           \
    rooms[roomIndex.at(#room)].view.object = #owner; \
    rooms[roomIndex.at(#room)].view.width = w;       \
    rooms[roomIndex.at(#room)].view.height = h;
#define FIRST_ROOM_SIGHT(room, left, top, w, h) \
    rooms[roomIndex.at(#room)].view.x = left;   \
    rooms[roomIndex.at(#room)].view.y = top;    \
    rooms[roomIndex.at(#room)].view.width = w;  \
    rooms[roomIndex.at(#room)].view.height = h;
#define FIRST_ROOM_BACKDROP(room, fill) rooms[roomIndex.at(#room)].backdrop = #fill;
#define FIRST_ROOM_PORT(room, w, h)                \
    rooms[roomIndex.at(#room)].view.portWidth = w; \
    rooms[roomIndex.at(#room)].view.portHeight = h;
#define FIRST_LAYER_BAND(room, layerName, top, speed)         \
    for (Layer & layer : rooms[roomIndex.at(#room)].layers) { \
        if (std::strcmp(layer.name, #layerName) == 0) {       \
            layer.band = true;                                \
            layer.y = top;                                    \
            layer.hspeed = speed;                             \
        }                                                     \
    }
#define FIRST_GLOBAL_SCRIPT(name) globalScript = codeCount++;
#include "games/first/FirstGame.def"
        for (Object& o : objects) {
            if (std::strcmp(o.parentName, "-1") != 0) o.parent = object(o.parentName);
        }
        for (const Room& room : rooms) {
            for (const Placed& placed : room.instances) object(placed.object);  // every placed object exists
        }
        this->objectIndex = std::move(objectIndex);
    }
    std::map<std::string, size_t> objectIndex;
};

// Sprites the code relies on: frame counts, sizes and origins; all others are one 16 x 16 frame.
constexpr int kTowerSprite = 591, kWallPicture = 592, kFloorPicture = 593, kPlatformPicture = 594,
              kInventoryWindowSprite = 567;
struct SpriteSpec {
    int frames, width, height, originX, originY;
    double speed = 1;  // frames a step
};
// The castle field's ten backdrops (its nine parallax layers and the ground): landscape pictures,
// which the room scales down to a tenth and more. Backgrounds 3 and the ground have pictures of
// their own, since sprites 403 and 413 are a snow flake and a splash elsewhere.
constexpr int kCastleFieldBackdrops[] = {401, 402, 570, 405, 406, 407, 409, 410, 411, 571};
bool IsCastleFieldBackdrop(int index) {
    for (int backdrop : kCastleFieldBackdrops) {
        if (backdrop == index) return true;
    }
    return false;
}

SpriteSpec SpriteFor(int index) {
    if (IsCastleFieldBackdrop(index)) return {1, 1024, 720, 0, 0};
    if (const ride_landscape::Picture* p = ride_landscape::Find(index)) {
        return {1, ride_landscape::SpriteWidth(*p), ride_landscape::SpriteHeight(*p), 0, 0};
    }
    if (const electric_backdrops::Picture* p = electric_backdrops::Find(index)) {
        return {1, electric_backdrops::SpriteWidth(*p), electric_backdrops::SpriteHeight(*p), 0, 0};
    }
    if (index <= 3) return {3, 20, 32, 10, 8};                  // walking, normal form: frames alike
    if (index >= 8 && index <= 15) return {2, 20, 32, 10, 8};   // walking, ability forms
    if (index >= 21 && index <= 28) return {2, 16, 32, 8, 16};  // dash poses, top-down walk
    if (index == 36 || index == 37) return {2, 20, 32, 10, 8};  // soul form
    if (index == 5) return {3, 20, 32, 10, 8, 0.25};            // sitting down: frame 2 seated
    if (index == 6) return {3, 20, 32, 10, 8, 0.25};            // standing up
    if (index == 7) return {24, 20, 32, 10, 8};                 // head shake
    if (index == 4) return {2, 32, 16, 16, 8};                  // sit prompt
    if (index == 20) return {1, 16, 16, 8, 8};                  // dash aim
    if (index == 41) return {1, 32, 32, 0, 0};                  // the doors: picture and mask
    if (index == 40) return {1, 16, 16, 0, 0};                  // wall mask
    if (index == 44) return {68, 32, 32, 0, 0};                 // departure fade: clear to black
    if (index == 45) return {36, 32, 32, 0, 0};                 // arrival fade: black to clear
    if (index == 46) return {8, 32, 32, 0, 0};                  // nexus-door transition
    if (index == 47) return {3, 32, 48, 0, 0};                  // nexus-door picture: open on the last
    // The description panel, standing on the room's bottom edge; the Equip and Unequip buttons
    // stand 85 pixels below its origin, so this origin keeps them whole inside it.
    if (index == 53) return {1, 440, 240, 0, 120};
    if (index == 58) return {94, 8, 12, 0, 0};                    // glyphs from '!' on: the compact font
    if (index == 106 || index == 331) return {4, 16, 16, 0, 0};   // animations that end
    if (index == 460) return {1, 16, 16, 0, 0};                   // the waking zone
    if (index == 461) return {1, 64, 300, 0, 0};                  // the sea creature's zone
    if (index == 462) return {1, 48, 24, 0, 12};                  // the reaching tentacle
    if (index == 463) return {1, 128, 128, 64, 64};               // the sea creature
    if (index == 464) return {1, 24, 48, 12, 24};                 // a tentacle of the scenery
    if (index == 196 || index == 197) return {23, 32, 48, 0, 0};  // ink doors
    if (index == 209) return {3, 32, 48, 0, 0};
    if (index == 210) return {12, 32, 48, 0, 0};
    if (index == 211) return {13, 32, 48, 0, 0};
    if (index == 31 || index == 32) return {2, 16, 16, 0, 0, 0};  // the powers and their indicators: lit on 1
    if (index == 33) return {4, 32, 32, 0, 0, 0};                 // the hub's port: a frame for each power held
    if (index == 35) return {1, 32, 32, 16, 16};                  // the bulldog asleep
    if (index == 306) return {2, 32, 32, 0, 0};
    if (index == 429) return {1, 16, 4, 8, 2};                         // a rain streak along its motion
    if (index == 436 || index == 437) return {20, 32, 48, 0, 0, 0.5};  // forest doors: open on 18
    if (index == 307 || index == 308) return {1, 48, 16, 0, 8};        // flames: long, turning about the base
    if (index == 353) return {13, 16, 32, 8, 16};
    if (index == 357) return {4, 16, 16, 8, 8};
    if (index == 364) return {8, 32, 32, 0, 0};     // the top-down rain's clock: rests on 0, plays once
    if (index == 365) return {11, 32, 32, 16, 16};  // the apartment's ripple: fades out over its frames
    if (index == 374) return {1, 32, 32, 16, 16};   // the dog standing and walking
    if (index == 375) return {37, 32, 32, 16, 16};
    if (index == 379) return {8, 32, 16, 16, 8};    // the eel's strokes
    if (index == 393) return {20, 32, 32, 16, 16};  // the bulldog waking: held on 18, so 19 never wraps
    if (index == 399) return {1, 128, 128, 0, 0};   // the clock world's drifting background
    if (index >= 414 && index <= 418) return {4, 32, 32, 0, 0};
    if (index == 280 || index == 281) return {1, 32, 32, 0, 0};    // the apartment stair's two looks
    if (index == 282 || index == 283) return {1, 64, 16, 0, 0};    // the apartment platform's two looks
    if (index == 470) return {1, 16, 32, 8, 16};                   // the fountain's figure
    if (index == 471) return {1, 96, 64, 0, 0};                    // the fountain
    if (index == 474) return {1, 48, 16, 0, 0};                    // a puddle on the floor
    if (index == 475) return {1, 96, 80, 0, 0};                    // tall grass: the entry zone
    if (index == 476) return {1, 16, 80, 0, 0};                    // tall grass: an exit strip beside it
    if (index == 477) return {1, 20, 4, 10, 0};                    // the shade under the player in the grass
    if (index == 508 || index == 509) return {1, 24, 24, 12, 12};  // examine-probe masks
    if (index >= 515 && index <= 563) return {1, 64, 64, 32, 32};  // light shapes
    if (index == 567) return {1, 400, 322, 0, 161};                // inventory window: 8 list rows
    if (index == 568) return {2, 140, 40, 70, 20};                 // inventory button: normal, chosen
    if (index == 569) return {1, 1, 1, 0, 0};                      // inventory backdrop
    if (index == 589) return {6, 32, 32, 0, 0};                    // the rain moon's element: rests on 0, plays once
    if (index == 590) return {1, 16, 32, 0, 0};                    // the crying figure
    if (index == kTowerSprite) return {1, 24, 64, 12, 64};         // the far tower, standing on its spot
    if (index == kWallPicture) return {1, 16, 16, 0, 0};           // a wall's look, stretched over it
    if (index == kFloorPicture || index == kPlatformPicture) return {1, 32, 32, 0, 0};  // a floor tile
    return {1, 16, 16, 0, 0};
}
// Path shapes: the player gets into the bed leftward and out of it rightward, the station's arrival
// walk goes down into the platform, the attractor's loop is a closed square, the crows hop in small
// arcs one way and back, the dog walks straight right into its trigger, the sea creature's tentacle
// reaches right onto its zone and the creature leaves to the left; the rest keep a small zigzag.
struct PathPoint {
    int x, y;
};
std::vector<PathPoint> PathFor(int index) {
    switch (index) {
        case 0: return {{0, 0}, {-20, 0}};  // from beside the bed into it
        case 1: return {{0, 0}, {20, 0}};   // and back out
        case 7: return {{0, 0}, {0, 48}, {-32, 96}};
        case 10: return {{0, 0}, {48, 0}, {48, 48}, {0, 48}};
        case 12: return {{0, 0}, {32, 48}, {64, 96}};
        case 16: return {{0, 0}, {6, -8}, {12, 0}};
        case 17: return {{0, 0}, {-6, -8}, {-12, 0}};
        case 18: return {{0, 0}, {48, 0}, {96, 0}};
        case 13: return {{288, 567}, {400, 567}};   // the tentacle's reach onto the creature's zone
        case 14: return {{0, 0}, {-64, 16}};        // the tentacles' withdrawal
        case 15: return {{200, 420}, {-300, 420}};  // the creature swims out of view
        default: return {{0, 0}, {32, 16}, {64, 0}};
    }
}
constexpr int kDoorSprite = 41, kDogSprite = 374, kDyingDogSprite = 375, kCubeLightSprite = 525, kFryLightSprite = 540,
              kDeadLightSprite = 541;
constexpr int kTextScreens = 4;  // rooms 0 to 3 show menus and lists on black
constexpr int kTallGrassSprite = 475, kGrassStripSprite = 476;
// The lights' shapes (sprites 515 to 563) but the square lamp, which lights a square.
bool IsLightShape(int index) { return index >= 515 && index <= 563 && index != kCubeLightSprite; }
constexpr int kSpriteCount = 599, kSoundCount = 99, kPathCount = 19, kShaderCount = 5;

// The drawn images the sprites share: a few shapes in a few colours (0xAABBGGRR). No checker: that
// pattern reads as a picture missing.
const char* const kShapes[] = {"rect", "frame", "disk", "rect"};
const char* const kColours[] = {"0xFF4060C0", "0xFF40C060", "0xFFC06040", "0xFF40C0C0",
                                "0xFFC040C0", "0xFFC0C040", "0xFFE0E0E0", "0xFF808080"};

// Variants from kFadeVariant on are black frames whose alpha is the variant's excess: the screen
// fades are sprites whose frames carry the fade.
constexpr int kFadeVariant = 1000;

// Text: glyphs white so that the draw colour tints them, one font pixel to a screen pixel, a pixel
// in from the cell's corner. The game's own font (sprite 58) uses the compact glyphs; the data
// file's default font, drawn before the game makes its own, the shared bitmap font.
constexpr bitmap_font::Cell kGlyphCell = {8, 12, 1, 1, 1};
constexpr int kGlyphPageColumns = 16;

// A drawn image: a shape in one of the variants, or a bitmap when rows are given. A bitmap may be
// stretched over a larger sprite (its page entry's target and bounding sizes).
struct Image {
    SpriteSpec size;
    int variant;
    std::vector<std::string> rows;
    const char* colour = "0xFFFFFFFF";
    const char* background = "0x00000000";                           // a bitmap's '.' pixels
    int stretchedLeft = 0, stretchedWidth = 0, stretchedHeight = 0;  // width 0: drawn at its own size
    int boundWidth = 0;
};

void WriteImage(DescriptionText& d, int width, int height, int variant, const std::vector<std::string>& rows = {},
                const char* rowColour = "0xFFFFFFFF", const char* rowBackground = "0x00000000") {
    d.Key("image");
    d.Open("{}");
    d.Field("width", width);
    d.Field("height", height);
    if (!rows.empty()) {
        d.Key("rows");
        d.Open("[]");
        for (const std::string& row : rows) d.String(row);
        d.Close("[]");
        d.Field("colour", rowColour);
    } else if (variant >= kFadeVariant) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "0x%02X000000", (variant - kFadeVariant) & 0xFF);
        d.Field("shape", "rect");
        d.Field("colour", colour);
    } else {
        d.Field("shape", kShapes[variant % 4]);
        d.Field("colour", kColours[variant % 8]);
    }
    d.Field("background", rows.empty() ? "0x00000000" : rowBackground);
    d.Close("{}");
}

// The doors' picture: a wooden door, panelled, with a knob on the right; opaque, so it stays the
// door's full square, and unlike any of the player's pictures (plain shapes).
std::vector<std::string> DoorRows(int side) {
    std::vector<std::string> rows(side, std::string(side, '.'));
    auto line = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) rows[y][x] = '#';
        }
    };
    const int last = side - 1, middle = side / 2;
    line(0, 0, last, 1), line(0, last - 1, last, last), line(0, 0, 1, last), line(last - 1, 0, last, last);
    for (int top : {4, middle + 1}) {  // two panels, each outlined
        const int bottom = top + middle - 6;
        line(5, top, last - 5, top), line(5, bottom, last - 5, bottom), line(5, top, 5, bottom),
            line(last - 5, top, last - 5, bottom);
    }
    line(last - 8, middle - 1, last - 7, middle);  // the knob
    return rows;
}

// A panel in a frame ('#') `frame` pixels wide: the inventory window, where the list's black text
// reads on the light panel, and the walls' look, plain stone (no frame, as it is stretched).
std::vector<std::string> PanelRows(int width, int height, int frame) {
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x < frame || y < frame || x >= width - frame || y >= height - frame) rows[y][x] = '#';
        }
    }
    return rows;
}

// The player, 20 x 32 with the feet at the bottom: one figure (head, body, arms, legs) in four
// poses. Seen from the side it shows one eye and a nose towards the way it walks; from the front two
// eyes; from the back none, its hair down the neck.
std::vector<std::string> PlayerRows(int pose) {
    enum { kLeft, kRight, kUp, kDown };
    std::vector<std::string> rows = {
        "....................", "....................", ".......######.......", "......########......",
        "......########......", "......########......", "......########......", "......########......",
        ".......######.......", "........####........", "....############....", "...##############...",
        "...##.########.##...", "...##.########.##...", "...##.########.##...", "...##.########.##...",
        "...##.########.##...", "...##.########.##...", ".......######.......", ".......######.......",
        ".......##..##.......", ".......##..##.......", ".......##..##.......", ".......##..##.......",
        ".......##..##.......", ".......##..##.......", ".......##..##.......", ".......##..##.......",
        "......###..###......", "......###..###......", "....................", "....................",
    };
    auto clear = [&](int x, int y) { rows[y][x] = '.'; };
    auto lit = [&](int x, int y) { rows[y][x] = '#'; };
    switch (pose) {
        case kDown: clear(8, 5), clear(11, 5); break;                   // two eyes
        case kUp: lit(7, 8), lit(12, 8), lit(7, 9), lit(12, 9); break;  // hair down the neck
        case kLeft:
            clear(7, 5), lit(5, 6);                                 // the eye and the nose, left
            for (int y = 28; y < 30; ++y) lit(5, y), clear(13, y);  // feet pointing left
            break;
        case kRight:
            clear(12, 5), lit(14, 6);
            for (int y = 28; y < 30; ++y) lit(14, y), clear(6, y);
            break;
    }
    return rows;
}

// Which of the player's poses a sprite shows, and in which colour: every sprite of the player is
// the one figure, the forms each in a colour of their own. Pose -1: not the player.
struct PlayerLook {
    int pose;
    const char* colour;
};
PlayerLook PlayerLookOf(int sprite) {
    enum { kLeft, kRight, kUp, kDown };
    const char *const normal = "0xFF60A8F0", *const ink = "0xFF804050", *const tear = "0xFFF0C070";
    // Walking, dashing and walking top-down; sitting down, standing up and shaking the head; the
    // ink form (violet) and the tear form (sky blue). Sprite 37 is the bed as well as a form's look,
    // so the forms that borrow it keep their shapes.
    const struct {
        int sprite;
        PlayerLook look;
    } looks[] = {
        {0, {kLeft, normal}},  {1, {kRight, normal}},  {2, {kUp, normal}},   {3, {kDown, normal}},
        {21, {kLeft, normal}}, {22, {kRight, normal}}, {23, {kUp, normal}},  {24, {kDown, normal}},
        {25, {kLeft, normal}}, {26, {kRight, normal}}, {27, {kUp, normal}},  {28, {kDown, normal}},
        {5, {kDown, normal}},  {6, {kDown, normal}},   {7, {kDown, normal}}, {10, {kLeft, ink}},
        {11, {kRight, ink}},   {9, {kUp, ink}},        {8, {kDown, ink}},    {12, {kLeft, tear}},
        {13, {kRight, tear}},  {14, {kUp, tear}},      {15, {kDown, tear}},
    };
    for (const auto& entry : looks) {
        if (entry.sprite == sprite) return entry.look;
    }
    return {-1, nullptr};
}

// The station's dog, 32 x 32 about its middle, facing right: standing (head up, tail up, four legs),
// or lying on its side once it has died, its legs stretched out towards the viewer.
std::vector<std::string> DogRows(bool lying) {
    std::vector<std::string> rows(32, std::string(32, '.'));
    auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) rows[y][x] = '#';
        }
    };
    if (!lying) {
        fill(6, 14, 23, 21);                         // the body
        fill(21, 8, 28, 14), fill(27, 11, 30, 13);   // the head and the muzzle
        fill(22, 6, 23, 8);                          // an ear
        fill(3, 10, 5, 15), fill(2, 8, 3, 10);       // the tail, up
        fill(7, 22, 8, 29), fill(11, 22, 12, 29);    // the hind legs
        fill(18, 22, 19, 29), fill(21, 22, 22, 29);  // the fore legs
        rows[10][26] = '.';                          // the eye
    } else {
        fill(5, 20, 24, 26);                        // the body on its side
        fill(24, 19, 30, 25);                       // the head on the floor
        fill(1, 22, 4, 23);                         // the tail, down
        fill(8, 27, 15, 28), fill(17, 27, 24, 28);  // the legs, stretched out
        rows[21][27] = rows[21][28] = '.';          // the closed eye
    }
    return rows;
}

// A disk filling the picture, lit where '#'.
std::vector<std::string> DiskRows(int width, int height) {
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
            if (dx * dx + dy * dy <= width * width / 4.0) rows[y][x] = '#';
        }
    }
    return rows;
}
// The lights' colour: a warm white, added over the scene at half strength.
const char* const kLightColour = "0xFFC8F0FF";

// Tall grass: thin blades a few pixels apart, their tips at uneven heights, so that whoever walks
// in it shows between them.
std::vector<std::string> GrassRows(int width, int height) {
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (int x = 1; x < width; x += 4) {
        const int tip = (x * 7) % (height / 3);
        for (int y = tip; y < height; ++y) rows[y][x] = '#';
    }
    return rows;
}

// A floor tile: flagstones with lighter joints and a few worn specks, so that a floor repeated
// under the player reads as ground at any zoom; dark, so that the player and lit things stand out.
std::vector<std::string> FloorRows(int side) {
    std::vector<std::string> rows(side, std::string(side, '.'));
    for (int i = 0; i < side; ++i) rows[side - 1][i] = rows[i][side - 1] = '#';
    for (int i = 0; i < side / 2; ++i) rows[side / 2 - 1][i] = rows[i][side / 2 - 1] = '#';  // a smaller stone
    for (const auto& [x, y] : {std::pair<int, int>{6, 22}, {20, 8}, {25, 25}, {11, 27}, {27, 4}}) rows[y][x] = '#';
    return rows;
}

// The far castle tower: a battlemented keep with a slit window and a door, lit where '#'.
std::vector<std::string> TowerRows(int width, int height) {
    std::vector<std::string> rows(height, std::string(width, '#'));
    for (int x = 0; x < width; x += 6) {  // the battlements: gaps between merlons
        for (int y = 0; y < 4; ++y) {
            for (int dx = 3; dx < 6 && x + dx < width; ++dx) rows[y][x + dx] = '.';
        }
    }
    for (int y = 14; y < 26; ++y) rows[y][width / 2] = rows[y][width / 2 - 1] = '.';  // the window
    for (int y = height - 12; y < height; ++y) {
        for (int x = width / 2 - 3; x < width / 2 + 3; ++x) rows[y][x] = '.';  // the door
    }
    return rows;
}

// The runner's names: zd_Matrices[4] is world-view-projection, zd_BaseTexture the drawn texture, and
// the inputs are bound by their semantic names.
const char* const kVertex =
    "#version 330 core\nin vec3 in_Position;\nin vec4 in_Color;\nin vec2 in_TexCoord;\n"
    "uniform mat4 zd_Matrices[5];\nout vec2 v_vTexcoord;\nout vec4 v_vColour;\n"
    "void main() {\n  gl_Position = zd_Matrices[4] * vec4(in_Position, 1.0);\n"
    "  v_vColour = in_Color;\n  v_vTexcoord = in_TexCoord;\n}\n";
const char* const kPixelPlain =
    "#version 330 core\nin vec2 v_vTexcoord;\nin vec4 v_vColour;\nuniform sampler2D zd_BaseTexture;\n"
    "out vec4 fragColour;\nvoid main() { fragColour = v_vColour * texture(zd_BaseTexture, v_vTexcoord); }\n";
// A cold tint: red and green dimmed, blue kept.
const char* const kPixelTint =
    "#version 330 core\nin vec2 v_vTexcoord;\nin vec4 v_vColour;\nuniform sampler2D zd_BaseTexture;\n"
    "out vec4 fragColour;\nvoid main() {\n  vec4 c = v_vColour * texture(zd_BaseTexture, v_vTexcoord);\n"
    "  fragColour = vec4(c.rgb * vec3(0.8, 0.9, 1.0), c.a);\n}\n";
// Blur along one axis: resolution in pixels, blur_amount in pixels.
std::string BlurPixel(bool horizontal) {
    return std::string(
               "#version 330 core\nin vec2 v_vTexcoord;\nin vec4 v_vColour;\nuniform sampler2D zd_BaseTexture;\n"
               "uniform vec2 resolution;\nuniform float blur_amount;\nout vec4 fragColour;\nvoid main() {\n"
               "  vec2 offset = vec2(") +
           (horizontal ? "blur_amount / max(resolution.x, 1.0), 0.0" : "0.0, blur_amount / max(resolution.y, 1.0)") +
           ");\n  vec4 sum = vec4(0.0);\n"
           "  for (int i = -2; i <= 2; ++i) sum += texture(zd_BaseTexture, v_vTexcoord + offset * float(i));\n"
           "  fragColour = v_vColour * sum / 5.0;\n}\n";
}

// The default font's characters: from the space on.
constexpr int kFontFirst = 32, kFontLast = 126;

void WriteHeaderAndSounds(const Manifest& m, DescriptionText& d) {
    // General header: room order 0 .. 102, 60 steps a second, 1280 x 720.
    int lastInstance = 100000;
    for (const Room& room : m.rooms) lastInstance += static_cast<int>(room.instances.size());
    describe::WriteGeneral(
        d, {"FirstGame",
            "First Game",
            {{"window_width", 1280}, {"window_height", 720}, {"game_speed", 60.0}, {"model_version", 2}},
            lastInstance,
            static_cast<int>(m.rooms.size())});
    describe::WriteOptionBits(d, {"show_cursor", "new_audio"});

    // Sounds: tones; music and ambience a few seconds, footsteps short, the rest a fraction.
    std::vector<describe::Tone> tones;
    for (int i = 0; i < kSoundCount; ++i) {
        const bool loop = i == 41 || i == 42 || i == 49 || (i >= 14 && i <= 24) || i == 54 || i == 56;
        // The dark world's sound plays once, long enough for the lantern to bend its pitch.
        const double seconds =
            loop ? 2.0 : (i == 35 ? 8.0 : (i == 55 ? 2.0 : (i == 50 || i == 51 || i == 52 ? 0.1 : 0.25)));
        tones.push_back({i % 2 ? "square" : "sine", 220.0 + 10.0 * i, seconds, 22050, 0.25});
    }
    describe::WriteSounds(d, tones);
}

void WriteScriptSlots(const Manifest& m, DescriptionText& d) {
    // Scripts at the numbers the code uses; a slot no script takes stays empty.
    std::vector<int> slots(37, -1);
    std::vector<const char*> slotNames(37, nullptr);
    for (size_t i = 0; i < m.scripts.size(); ++i) {
        int slot = m.scripts[i].first;
        if (slot < 12 || slot == 36) {
            slots[slot] = m.scripts[i].second;
            slotNames[slot] = m.scriptNames[i];
        }
    }
    int next = 12;
    for (size_t i = 0; i < m.scripts.size(); ++i) {
        int slot = m.scripts[i].first;
        if (slot >= 12 && slot != 36) {
            slots[next] = m.scripts[i].second;
            slotNames[next++] = m.scriptNames[i];
        }
    }
    std::vector<describe::Script> scripts;
    for (size_t i = 0; i < slots.size(); ++i) scripts.push_back({slots[i] < 0 ? "" : slotNames[i], slots[i]});
    describe::WriteScripts(d, scripts);
    describe::WriteGlobalScripts(d, {m.globalScript});
}

// Texture pages: one drawn image per (size, variant) the sprites use, and the font's glyph page.
struct TexturePages {
    std::map<std::string, int> entries;
    std::vector<Image> images;
    std::vector<std::vector<int>> spriteFrames = std::vector<std::vector<int>>(kSpriteCount);

    int EntryFor(const SpriteSpec& s, int variant) {
        const std::string key =
            std::to_string(s.width) + "x" + std::to_string(s.height) + "/" + std::to_string(variant);
        auto found = entries.find(key);
        if (found != entries.end()) return found->second;
        const int entry = static_cast<int>(images.size());
        entries[key] = entry;
        images.push_back({s, variant, {}});
        return entry;
    }
    int Bitmap(const SpriteSpec& s, std::vector<std::string> rows) {
        images.push_back({s, 0, std::move(rows)});
        return static_cast<int>(images.size()) - 1;
    }
};

// Sprite i's images: a picture of its own, or a shared drawn shape per frame.
void AddSpriteImages(TexturePages& pages, int i) {
    if (IsCastleFieldBackdrop(i)) return;
    const SpriteSpec s = SpriteFor(i);
    if (const ride_landscape::Picture* p = ride_landscape::Find(i)) {
        const SpriteSpec texels = {1, ride_landscape::TexelWidth(*p), ride_landscape::TexelHeight(*p), 0, 0};
        pages.images.push_back({texels, 0, ride_landscape::Draw(*p), p->colour, "0x00000000",
                                ride_landscape::EntryLeft(*p), ride_landscape::EntryWidth(*p), s.height, s.width});
        pages.spriteFrames[i].push_back(static_cast<int>(pages.images.size()) - 1);
        return;
    }
    if (const electric_backdrops::Picture* p = electric_backdrops::Find(i)) {
        const SpriteSpec texels = {1, electric_backdrops::kTexelWidth, electric_backdrops::kTexelHeight, 0, 0};
        pages.images.push_back(
            {texels, 0, electric_backdrops::Draw(*p), p->colour, p->background, 0, s.width, s.height, s.width});
        pages.spriteFrames[i].push_back(static_cast<int>(pages.images.size()) - 1);
        return;
    }
    const bool fadeIn = i == 44 || i == 46, fadeOut = i == 45, black = i == 569;
    if (i == 58) {
        for (int f = 0; f < s.frames; ++f) {
            const char c = static_cast<char>(compact_font::kFirst + f);
            // Every glyph on a clear cell: the draw colour tints the whole cell, so a dark cell
            // would swallow a digit the save list draws black. The digits' bold strokes read over
            // the floor or wall edge under the bed's count-down instead.
            pages.images.push_back({s, 0, compact_font::CellRows(c, s.width, s.height, kGlyphCell.left, kGlyphCell.top),
                                    "0xFFFFFFFF", "0x00000000"});
            pages.spriteFrames[i].push_back(static_cast<int>(pages.images.size()) - 1);
        }
        return;
    }
    if (i == kInventoryWindowSprite) {
        pages.images.push_back({s, 0, PanelRows(s.width, s.height, 3), "0xFF302820", "0xFFD0DCE4"});
        pages.spriteFrames[i].push_back(static_cast<int>(pages.images.size()) - 1);
        return;
    }
    if (const PlayerLook look = PlayerLookOf(i); look.pose >= 0) {  // one figure, its frames alike
        std::vector<std::string> rows = PlayerRows(look.pose);
        const size_t cut = (rows.front().size() - static_cast<size_t>(s.width)) / 2;
        for (std::string& row : rows) row = row.substr(cut, static_cast<size_t>(s.width));
        const int entry = static_cast<int>(pages.images.size());
        pages.images.push_back({s, 0, std::move(rows), look.colour});
        for (int f = 0; f < s.frames; ++f) pages.spriteFrames[i].push_back(entry);
        return;
    }
    if (i == kFloorPicture) {
        pages.images.push_back({s, 0, FloorRows(s.width), "0xFF4A5660", "0xFF2A323A"});
        pages.spriteFrames[i].push_back(static_cast<int>(pages.images.size()) - 1);
        return;
    }
    if (i == kPlatformPicture) {  // slate blue: the charred dog shows black on it, the player warm
        pages.images.push_back({s, 0, FloorRows(s.width), "0xFFB89878", "0xFF987860"});
        pages.spriteFrames[i].push_back(static_cast<int>(pages.images.size()) - 1);
        return;
    }
    if (i == kWallPicture) {
        pages.images.push_back({s, 0, PanelRows(s.width, s.height, 0), "0xFF485868", "0xFF8898A8"});
        pages.spriteFrames[i].push_back(static_cast<int>(pages.images.size()) - 1);
        return;
    }
    if (i == kTowerSprite) {
        pages.images.push_back({s, 0, TowerRows(s.width, s.height), "0xFF8A7A6A"});
        pages.spriteFrames[i].push_back(static_cast<int>(pages.images.size()) - 1);
        return;
    }
    if (i == kDogSprite || i == kDyingDogSprite) {  // a pale dog, to show on the dark platform
        // The dying dog stands for the first half of its frames and lies for the rest.
        const int standing = static_cast<int>(pages.images.size());
        pages.images.push_back({s, 0, DogRows(false), "0xFFB8E0F0"});
        const int lying = static_cast<int>(pages.images.size());
        if (i == kDyingDogSprite) pages.images.push_back({s, 0, DogRows(true), "0xFFB8E0F0"});
        for (int f = 0; f < s.frames; ++f) {
            pages.spriteFrames[i].push_back(i == kDyingDogSprite && f >= s.frames / 2 ? lying : standing);
        }
        return;
    }
    if (i == kCubeLightSprite) {  // the station's square lamp lights the whole square under it
        pages.images.push_back({s, 0, std::vector<std::string>(s.height, std::string(s.width, '#'))});
        pages.spriteFrames[i].push_back(static_cast<int>(pages.images.size()) - 1);
        return;
    }
    if (i == kFryLightSprite || i == kDeadLightSprite) {  // the dog's red glow: a round pool of light
        pages.images.push_back({s, 0, DiskRows(s.width, s.height)});
        pages.spriteFrames[i].push_back(static_cast<int>(pages.images.size()) - 1);
        return;
    }
    if (IsLightShape(i)) {  // a pale round pool, so that what it lights shows whole
        pages.images.push_back({s, 0, DiskRows(s.width, s.height), kLightColour});
        pages.spriteFrames[i].push_back(static_cast<int>(pages.images.size()) - 1);
        return;
    }
    if (i == kTallGrassSprite || i == kGrassStripSprite) {
        pages.images.push_back({s, 0, GrassRows(s.width, s.height), "0xFF389048"});
        pages.spriteFrames[i].push_back(static_cast<int>(pages.images.size()) - 1);
        return;
    }
    if (i == kDoorSprite) {
        pages.images.push_back({s, 0, DoorRows(s.width), "0xFF103050", "0xFF2868B0"});
        pages.spriteFrames[i].push_back(static_cast<int>(pages.images.size()) - 1);
        return;
    }
    for (int f = 0; f < s.frames; ++f) {
        const int alpha = s.frames > 1 ? 255 * f / (s.frames - 1) : 255;
        // The normal form's walking frames look alike: at the walking image speed of 2 the
        // index passes frames 1 and 2, which start the footsteps, without changing the picture.
        int variant = (i + (i <= 3 ? 0 : f)) % 32;
        if (fadeIn) variant = kFadeVariant + alpha;
        if (fadeOut) variant = kFadeVariant + 255 - alpha;
        if (black) variant = kFadeVariant + 255;
        pages.spriteFrames[i].push_back(pages.EntryFor(s, variant));
    }
}

// The font's glyph page; its entry.
int AddFontPage(TexturePages& pages) {
    // The default font's page: the characters from the space on, sixteen cells to a row.
    const int fontRows = (kFontLast - kFontFirst) / kGlyphPageColumns + 1;
    std::vector<std::string> fontPage;
    for (int row = 0; row < fontRows; ++row) {
        std::vector<std::string> band(static_cast<size_t>(kGlyphCell.height));
        for (int column = 0; column < kGlyphPageColumns; ++column) {
            const int c = kFontFirst + row * kGlyphPageColumns + column;
            const std::vector<std::string> cell = bitmap_font::CellRows(static_cast<char>(c), kGlyphCell);
            for (int y = 0; y < kGlyphCell.height; ++y) band[y] += cell[y];
        }
        fontPage.insert(fontPage.end(), band.begin(), band.end());
    }
    return pages.Bitmap({1, kGlyphCell.width * kGlyphPageColumns, kGlyphCell.height * fontRows, 0, 0},
                        std::move(fontPage));
}

void WriteTexturePages(TexturePages& pages, DescriptionText& d) {
    // The backdrops' images are the tallest, so they are packed first, each filling a page's width
    // and too much of its height to leave room beside or below it: every other image keeps its
    // place, on a later page.
    for (int i : kCastleFieldBackdrops) pages.spriteFrames[i].push_back(pages.EntryFor(SpriteFor(i), i % 32));
    describe::BeginChunk(d, "TPAG");
    d.Field("page_size", 1024);
    describe::BeginList(d, "entries");
    for (const auto& image : pages.images) {
        d.Open("{}");
        WriteImage(d, image.size.width, image.size.height, image.variant, image.rows, image.colour, image.background);
        if (image.stretchedWidth > 0) {
            d.Field("xoffset", image.stretchedLeft);
            d.Field("tw", image.stretchedWidth);
            d.Field("th", image.stretchedHeight);
            d.Field("bw", image.boundWidth);
            d.Field("bh", image.stretchedHeight);
        }
        d.Close("{}");
    }
    describe::EndList(d);
    describe::EndChunk(d);
    describe::BeginChunk(d, "TXTR");
    describe::BeginList(d, "pages");
    describe::EndList(d);
    describe::EndChunk(d);
}

void WriteSpriteChunk(const TexturePages& pages, DescriptionText& d) {
    std::vector<describe::Sprite> sprites;
    for (int i = 0; i < kSpriteCount; ++i) {
        const SpriteSpec s = SpriteFor(i);
        sprites.push_back({s.width, s.height, s.originX, s.originY, s.speed, pages.spriteFrames[i]});
    }
    describe::WriteSprites(d, sprites);
}

void WriteFontChunk(int fontEntry, DescriptionText& d) {
    // One font for text drawn before the game makes its own from sprite 58.
    describe::BeginChunk(d, "FONT");
    describe::BeginList(d, "fonts");
    d.Open("{}");
    d.Field("name", "fnt_default");
    d.Field("size", 12);
    d.Field("entry", fontEntry);
    describe::BeginList(d, "glyphs");
    for (int c = kFontFirst; c <= kFontLast; ++c) {
        d.Open("{}");
        d.Field("code", c);
        d.Field("x", (c - kFontFirst) % kGlyphPageColumns * kGlyphCell.width);
        d.Field("y", (c - kFontFirst) / kGlyphPageColumns * kGlyphCell.height);
        d.Field("w", kGlyphCell.width);
        d.Field("h", kGlyphCell.height);
        d.Close("{}");
    }
    describe::EndList(d);
    d.Close("{}");
    describe::EndList(d);
    describe::EndChunk(d);
}

void WritePaths(DescriptionText& d) {
    describe::BeginChunk(d, "PATH");
    describe::BeginList(d, "paths");
    for (int i = 0; i < kPathCount; ++i) {
        d.Open("{}");
        d.Field("name", "path_" + std::to_string(i));
        d.Field("closed", i == 10);
        describe::BeginList(d, "points");
        for (const PathPoint& point : PathFor(i)) {
            d.Open("{}");
            d.Field("x", point.x);
            d.Field("y", point.y);
            d.Close("{}");
        }
        describe::EndList(d);
        d.Close("{}");
    }
    describe::EndList(d);
    describe::EndChunk(d);
}

void WriteShadersAndTimelines(const Manifest& m, DescriptionText& d) {
    std::vector<describe::Shader> shaders;
    for (int i = 0; i < kShaderCount; ++i) {
        shaders.push_back(
            {kVertex, i == 3 || i == 4 ? BlurPixel(i == 3) : std::string(i == 2 ? kPixelTint : kPixelPlain)});
    }
    describe::WriteShaders(d, shaders, false);

    std::vector<describe::Timeline> timelines;
    for (const auto& timeline : m.timelines) {
        timelines.push_back({timeline.first, {}});
        for (const Moment& moment : timeline.second) timelines.back().moments.push_back({moment.step, moment.code});
    }
    describe::WriteTimelines(d, timelines);
}

void WriteObjectChunk(const Manifest& m, DescriptionText& d) {
    std::vector<describe::Object> objects;
    for (const Object& o : m.objects) {
        objects.push_back({o.name,
                           o.sprite,
                           o.mask,
                           o.parent,
                           o.depth,
                           (o.flags & kVisible) != 0,
                           nullptr,
                           (o.flags & kPersistent) != 0,
                           {},
                           {}});
        for (const Event& e : o.events) objects.back().events.push_back({e.type, e.subtype, e.code});
        // A physics object: a box body of its sprite's size, static when it has no density.
        if (o.flags & kPhysics)
            objects.back().more = [&o](DescriptionText& d) {
                const bool still = std::strncmp(o.name, "elmnt_", 6) == 0;
                d.Key("physics");
                d.Open("{}");
                d.Field("uses_physics", true);
                d.Field("shape", 1);
                d.Field("density", still ? 0.0 : 0.5);
                d.Key("points");
                d.Open("[]");
                const int w = still ? 1280 : 2, h = still ? 64 : 8;
                for (const std::pair<int, int>& corner : {std::pair<int, int>{0, 0}, {w, 0}, {w, h}, {0, h}}) {
                    d.Open("{}");
                    d.Field("x", corner.first);
                    d.Field("y", corner.second);
                    d.Close("{}");
                }
                d.Close("[]");
                d.Close("{}");
            };
    }
    describe::WriteObjects(d, objects);
}

// Views 0 and 1 of a room: its own view, and the inventory's.
void WriteRoomViews(const Manifest& m, const Room& room, DescriptionText& d) {
    describe::BeginList(d, "views");
    for (int v = 0; v < 2; ++v) {
        const bool follows = v == 0 && room.view.object != nullptr;
        d.Open("{}");
        d.Field("visible", v == 0);
        if (v == 1) {
            // The inventory view: the inventory camera's size, over the room's bottom left
            // corner, where the inventory window stands. Rooms no taller than that camera
            // place `invCam`, which binds the shared inventory camera instead.
            d.Field("y", std::max(0, room.height - kInventoryViewHeight));
            d.Field("width", kInventoryViewWidth);
            d.Field("height", kInventoryViewHeight);
        } else if (&room == &m.rooms.front()) {
            // The cameras are numbered as loaded: the default camera 0, then the first room's
            // view 0, whose camera is 1. The game's code reads camera 1 as its inventory camera
            // (the inventory backdrop takes its size from it), so that view has that camera's size.
            d.Field("width", kInventoryViewWidth);
            d.Field("height", kInventoryViewHeight);
        } else {
            if (v == 0 && (room.view.x != 0 || room.view.y != 0)) {
                d.Field("x", room.view.x);
                d.Field("y", room.view.y);
            }
            d.Field("width", v == 0 ? room.view.width : 1280);
            d.Field("height", v == 0 ? room.view.height : 720);
        }
        d.Field("port_width", v == 0 ? room.view.portWidth : 1280);
        d.Field("port_height", v == 0 ? room.view.portHeight : 720);
        if (follows) {
            d.Field("object", static_cast<int>(m.objectIndex.at(room.view.object)));
            d.Field("border_x", room.view.width / 2);
            d.Field("border_y", room.view.height / 2);
        }
        d.Close("{}");
    }
    describe::EndList(d);
}

void WriteRooms(const Manifest& m, DescriptionText& d) {
    // Rooms: views 0 and 1, an "Instances" layer holding every placed instance, and the named
    // background layers the room code addresses.
    describe::BeginChunk(d, "ROOM");
    describe::BeginList(d, "rooms");
    int id = 100001;
    for (const Room& room : m.rooms) {
        describe::BeginRoom(d, {room.name, room.width, room.height, room.code});
        // A room that places a physics object has a physics world.
        for (const Placed& placed : room.instances) {
            if (m.objects[m.objectIndex.at(placed.object)].flags & kPhysics) {
                d.Key("physics");
                d.Open("{}");
                d.Field("enabled", true);
                d.Close("{}");
                break;
            }
        }
        WriteRoomViews(m, room, d);
        // A dark room's light controller is created first, so the lights created after it find its
        // list, and draws from a layer in front of the scene.
        std::vector<Placed> ordered;
        for (const Placed& placed : room.instances) {
            if (std::strcmp(placed.object, "obj_light_ctrl") == 0) ordered.push_back(placed);
        }
        const int controllers = static_cast<int>(ordered.size());
        for (const Placed& placed : room.instances) {
            if (std::strcmp(placed.object, "obj_light_ctrl") != 0) ordered.push_back(placed);
        }
        const int firstId = id;
        describe::BeginList(d, "instances");
        for (const Placed& placed : ordered) {
            d.Open("{}");
            d.Field("id", id++);
            d.Field("object", static_cast<int>(m.objectIndex.at(placed.object)));
            d.Field("x", placed.x);
            d.Field("y", placed.y);
            d.Field("creation_code", placed.code);
            if (placed.xscale != 1) d.Field("xscale", placed.xscale);
            if (placed.yscale != 1) d.Field("yscale", placed.yscale);
            d.Close("{}");
        }
        describe::EndList(d);
        describe::BeginList(d, "layers");
        describe::BeginLayer(d, "Instances", 1, "instances", 0);
        // An object with a depth of its own gets a layer at that depth; the rest share "Instances".
        std::map<int, std::vector<int>> byDepth;
        for (int i = firstId + controllers; i < id; ++i) {
            const Object& object = m.objects[m.objectIndex.at(ordered[i - firstId].object)];
            byDepth[object.depth].push_back(i);
        }
        describe::EndInstanceLayer(d, byDepth[0]);
        int depthLayerId = 2000;
        for (const auto& [layerDepth, ids] : byDepth) {
            if (layerDepth == 0) continue;
            describe::BeginLayer(d, "Depth" + std::to_string(layerDepth), depthLayerId++, "instances", layerDepth);
            describe::EndInstanceLayer(d, ids);
        }
        // The walls' look, just behind the instances: the wall object itself draws nothing.
        bool walled = false;
        for (const Placed& placed : room.instances) walled = walled || std::strcmp(placed.object, "object_solid") == 0;
        if (walled) {
            describe::BeginLayer(d, "Walls", 1900, "assets", 50);
            describe::WriteIntegers(d, "tiles", {});
            d.Key("sprites");
            d.Open("[]");
            for (const Placed& placed : room.instances) {
                if (std::strcmp(placed.object, "object_solid") != 0) continue;
                d.Open("{}");
                d.Field("sprite", kWallPicture);
                d.Field("x", placed.x);
                d.Field("y", placed.y);
                d.Field("xscale", placed.xscale);
                d.Field("yscale", placed.yscale);
                d.Close("{}");
            }
            d.Close("[]");
            d.Close("{}");
        }
        if (controllers > 0) {
            std::vector<int> ids;
            for (int i = firstId; i < firstId + controllers; ++i) ids.push_back(i);
            describe::BeginLayer(d, "Darkness", 1000, "instances", -10000);
            describe::EndInstanceLayer(d, ids);
        }
        // Named layers sit behind the instances, each further back than the one before. A room with
        // no background of its own gets a floor behind everything, but for the first rooms (start,
        // title, save and load screens), whose text reads best on black.
        std::vector<Layer> layers = room.layers;
        const bool textScreen = &room - &m.rooms.front() < kTextScreens;
        if (!textScreen &&
            std::none_of(layers.begin(), layers.end(), [](const Layer& l) { return l.background && !l.hidden; })) {
            layers.push_back({"Floor", true});
        }
        if (textScreen && room.backdrop) {
            Layer backdrop{"Backdrop", true};
            backdrop.colour = room.backdrop;
            backdrop.plain = true;
            layers.push_back(backdrop);
        }
        int layerId = 2, depth = 100;
        for (const Layer& layer : layers) {
            // A darkness made on the light layer covers the scene, as the placed controllers' does.
            const bool lightLayer = std::strcmp(layer.name, "lightLayer") == 0;
            describe::BeginLayer(d, layer.name, layerId++, layer.background ? "background" : "instances",
                                 lightLayer ? -10000 : depth);
            if (layer.band) {
                d.Field("y", layer.y);
                d.Field("hspeed", layer.hspeed);
            }
            depth += 100;
            if (layer.background) {
                // A background with no picture of its own shows the floor, in its colour.
                const int picture = layer.sprite >= 0 ? layer.sprite : (lightLayer || layer.plain ? -1 : kFloorPicture);
                d.Key("background");
                d.Open("{}");
                d.Field("sprite", picture);
                if (layer.hidden) d.Field("visible", false);
                if (layer.colour) d.Field("colour", layer.colour);
                if (picture >= 0) {
                    d.Field("htiled", true);
                    d.Field("vtiled", !layer.band);
                }
                // The rain world's sky is a dark rain-blue, so that its rain shows against it.
                if (std::strcmp(layer.name, "vesiLintu") == 0) d.Field("colour", "0xFF503018");
                d.Close("{}");
            } else {
                describe::WriteIntegers(d, "instances", {});
            }
            d.Close("{}");
        }
        describe::EndList(d);
        describe::EndRoom(d);
    }
    describe::EndList(d);
    describe::EndChunk(d);
}

void WriteDescription(const Manifest& m, DescriptionText& d) {
    describe::BeginDescription(d);
    WriteHeaderAndSounds(m, d);
    WriteScriptSlots(m, d);
    TexturePages pages;
    for (int i = 0; i < kSpriteCount; ++i) AddSpriteImages(pages, i);
    const int fontEntry = AddFontPage(pages);
    WriteTexturePages(pages, d);
    WriteSpriteChunk(pages, d);
    WriteFontChunk(fontEntry, d);
    WritePaths(d);
    WriteShadersAndTimelines(m, d);
    WriteObjectChunk(m, d);
    WriteRooms(m, d);
    describe::EndDescription(d);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs("usage: make-first-description OUTPUT.json\n  writes the first game's stand-in data description\n",
                   stdout);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-first-description OUTPUT.json\n");
        return 2;
    }
    Manifest manifest;
    DescriptionText text;
    WriteDescription(manifest, text);
    if (!text.WriteFile(argv[1])) {
        std::fprintf(stderr, "make-first-description: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

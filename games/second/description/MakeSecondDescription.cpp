// Writes the second game's stand-in data description: the manifest gives every index (objects,
// rooms, scripts, timeline moments, the code of each placed instance), the data folder gives what
// stands at them (object settings, sprite sizes, sound lengths, shader programs, rooms with their
// layers and instances). The build stops at the first entry that names something the manifest
// lacks or breaks a rule the game's code relies on, naming the entry.
//   make-second-description [--debug] DATA_DIR OUTPUT.json
// --debug also places the instances marked "debug" (the developer's keys), for tests.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/gamedata/describe/BitmapFont.h"
#include "tools/gamedata/describe/DescriptionChunks.h"
#include "tools/gamedata/describe/DescriptionText.h"

namespace {

// A broken entry: where it is and what is wrong.
struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- The manifest --------------------------------------------------------------------------

struct Event {
    // The type and subtype are the engine's event numbers, and code is a place in
    // Manifest::codeNames.
    int type, subtype, code;
};
// The flag tells which of an instance's two code slots the index belongs in: the one run before
// its Create event or the one run after.
struct InstanceCode {
    int code;
    bool preCreate;
};
// A code of -1 means that the room has no creation code. An instance's number is its place in the
// vector, so the table has to list a room's instances from 0 upward without gaps.
struct ManifestRoom {
    std::string name;
    int code = -1;
    std::vector<InstanceCode> instances;  // by instance number
};

// These are the engine's own event numbers, which is why they have gaps. A new kind of event in
// the table needs a row here, since at() throws on an unknown name.
int EventType(const char* event) {
    static const std::map<std::string, int> types = {{"Create", 0},    {"Destroy", 1},  {"Alarm", 2},     {"Step", 3},
                                                     {"Collision", 4}, {"Mouse", 6},    {"Other", 7},     {"Draw", 8},
                                                     {"KeyPress", 9},  {"CleanUp", 12}, {"PreCreate", 14}};
    return types.at(event);
}

// Built by including the game's table with macros that each append to these lists. The one shared
// counter is the size of codeNames: whatever owns code stores that size as its index and then
// appends exactly one name, so the table's order fixes every code number.
struct Manifest {
    std::vector<std::string> scripts;
    std::vector<std::string> objects;
    std::map<std::string, int> objectIndex;
    std::vector<std::vector<Event>> events;
    // Each timeline's name with its moments' codes. The times are not in the manifest;
    // WriteShadersAndTimelines supplies them by position.
    std::vector<std::pair<std::string, std::vector<int>>> timelines;  // moment code indices
    std::vector<ManifestRoom> rooms;
    std::map<std::string, int> roomIndex;
    std::vector<std::string> codeNames;
    int globalScript = -1;
    std::map<std::string, int> resources;

    // Collisions are set aside while the table is read, because the partner may be an object that
    // is listed further down and has no index yet. They are resolved once all objects are known.
    Manifest() {
        std::vector<std::pair<std::string, std::string>> collisions;  // (owner, partner) in code order
        std::vector<int> collisionCodes;
#define SECOND_SCRIPT(name)   \
    scripts.push_back(#name); \
    codeNames.push_back("zsl_Script_" #name);
// The index is taken before the name is appended, so it equals the object's place. An empty event
// list is added at the same moment, which keeps events parallel to objects.
#define SECOND_OBJECT(name)                                \
    objectIndex[#name] = static_cast<int>(objects.size()); \
    objects.push_back(#name);                              \
    events.emplace_back();
// The object has to be listed before its events, since its index is looked up here. The code index
// is read before the name is pushed; the other way round it would be one too high.
#define SECOND_EVENT(object, event, number)                                                                     \
    events[objectIndex.at(#object)].push_back({EventType(#event), number, static_cast<int>(codeNames.size())}); \
    codeNames.push_back("zsl_Object_" #object "_" #event "_" #number);
// The key only becomes part of the code's name. The partner is what later gives the event its
// subtype.
#define SECOND_COLLISION(object, key, partner)                    \
    collisions.push_back({#object, #partner});                    \
    collisionCodes.push_back(static_cast<int>(codeNames.size())); \
    codeNames.push_back("zsl_Object_" #object "_Collision_" #key);
#define SECOND_TIMELINE(name) timelines.push_back({#name, {}});
// A moment joins the timeline listed last, whatever timeline it names, so the moments must
// directly follow their own timeline. The name it gives is used for the code name alone.
#define SECOND_MOMENT(timeline, number)                                    \
    timelines.back().second.push_back(static_cast<int>(codeNames.size())); \
    codeNames.push_back("Timeline_" #timeline "_" #number);
#define SECOND_ROOM(name)                              \
    roomIndex[#name] = static_cast<int>(rooms.size()); \
    rooms.push_back({#name, -1, {}});
#define SECOND_ROOM_CODE(room)                                            \
    rooms[roomIndex.at(#room)].code = static_cast<int>(codeNames.size()); \
    codeNames.push_back("zsl_Room_" #room "_Create");
// The number goes into the code name, while the place in the room's vector comes from the order of
// the rows. ReadRooms takes that place as the instance number, so the two have to agree.
#define SECOND_INSTANCE(room, number)                                                            \
    rooms[roomIndex.at(#room)].instances.push_back({static_cast<int>(codeNames.size()), false}); \
    codeNames.push_back("zsl_RoomCC_" #room "_" #number "_Create");
#define SECOND_INSTANCE_PRE(room, number)                                                       \
    rooms[roomIndex.at(#room)].instances.push_back({static_cast<int>(codeNames.size()), true}); \
    codeNames.push_back("zsl_RoomCC_" #room "_" #number "_PreCreate");
#define SECOND_GLOBAL_SCRIPT(name)                     \
    globalScript = static_cast<int>(codeNames.size()); \
    codeNames.push_back(#name);
#define SECOND_RESOURCES(kind, count) resources[#kind] = count;
#include "games/second/SecondGame.def"
        // Collision events sit among their object's events in table order; their subtype is the
        // partner's index.
        for (size_t i = 0; i < collisions.size(); ++i) {
            std::vector<Event>& list = events[objectIndex.at(collisions[i].first)];
            Event event{4, objectIndex.at(collisions[i].second), collisionCodes[i]};
            // The new event goes in front of the first one with a higher code: with codes 10 and
            // 12 present, a collision with code 11 lands between them. If no higher code exists it
            // goes to the end.
            auto at = std::find_if(list.begin(), list.end(), [&](const Event& e) { return e.code > event.code; });
            list.insert(at, event);
        }
    }

    // The caller hands in the place it is reading, so the message points at the line of the data
    // file that holds the unknown name.
    int Object(const std::string& name, const std::string& where) const {
        auto found = objectIndex.find(name);
        if (found == objectIndex.end()) throw BuildError(where + ": no object \"" + name + "\" in the manifest");
        return found->second;
    }
};

// ---- The data folder -----------------------------------------------------------------------

struct Line {
    std::string where;
    std::vector<std::string> words;
};

// Text from a '#' on is dropped, and a line left without words is skipped, so callers can use
// words[0] without a check. Line numbers still count the skipped lines and match what an editor
// shows.
std::vector<Line> ReadLines(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw BuildError(path + ": cannot read");
    std::vector<Line> lines;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        Line line{path + ":" + std::to_string(number), {}};
        for (std::string word; words >> word;) line.words.push_back(word);
        if (!line.words.empty()) lines.push_back(line);
    }
    return lines;
}

int ToInt(const std::string& text, const std::string& where) {
    char* end = nullptr;
    // The whole text has to be used up: "12px" and "0x10" are refused, "-3" is accepted. The empty
    // text needs its own test, because the conversion then stops at the terminator and looks
    // complete.
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') throw BuildError(where + ": \"" + text + "\" is not a whole number");
    return static_cast<int>(value);
}

// "N" or "N-M".
std::pair<int, int> ToRange(const std::string& text, const std::string& where) {
    // The search starts at the second character so that a leading minus is not taken for the dash:
    // "-5" gives -5 and -5, "3-7" gives 3 and 7.
    const size_t dash = text.find('-', 1);
    if (dash == std::string::npos) {
        const int n = ToInt(text, where);
        return {n, n};
    }
    return {ToInt(text.substr(0, dash), where), ToInt(text.substr(dash + 1), where)};
}

// These defaults stand for an object that the data file does not mention; -1 means no sprite, no
// mask and no parent.
struct ObjectSettings {
    int sprite = -1, mask = -1, parent = -1, depth = 0;
    bool visible = true, solid = false, persistent = false;
};

std::vector<ObjectSettings> ReadObjects(const Manifest& m, const std::string& path) {
    std::vector<ObjectSettings> settings(m.objects.size());
    for (const Line& line : ReadLines(path)) {
        // The settings are changed in place, so two lines for the same object add up and a key
        // given twice keeps its last value.
        ObjectSettings& s = settings[m.Object(line.words[0], line.where)];
        for (size_t i = 1; i < line.words.size(); ++i) {
            const std::string& w = line.words[i];
            const size_t eq = w.find('=');
            // A word without '=' becomes the key as a whole, with an empty value. That serves
            // flags such as "solid", while a bare "sprite" fails in ToInt because the empty text
            // is no number.
            const std::string key = w.substr(0, eq), value = eq == std::string::npos ? "" : w.substr(eq + 1);
            // A parent is given by name and looked up in the manifest, so it may stand further
            // down in the data file than its children, or not be in it at all.
            if (key == "sprite")
                s.sprite = ToInt(value, line.where);
            else if (key == "mask")
                s.mask = ToInt(value, line.where);
            else if (key == "parent")
                s.parent = m.Object(value, line.where);
            else if (key == "depth")
                s.depth = ToInt(value, line.where);
            else if (key == "invisible")
                s.visible = false;
            else if (key == "solid")
                s.solid = true;
            else if (key == "persistent")
                s.persistent = true;
            else
                throw BuildError(line.where + ": unknown setting \"" + w + "\"");
        }
    }
    return settings;
}

// The flags choose which painter makes the frames. WritePicturesAndSprites tests them in a fixed
// order and takes the first that is set; with none set, the frame is cut from a plain colour page.
struct SpriteSpec {
    int width = 16, height = 16, frames = 1, originX = 0, originY = 0;
    bool lut = false, glyphs = false, coords = false;
    uint32_t fill = 0;  // 0xRRGGBB of a tile of one colour; 0: cut from a colour page
    // Kept apart from fill so that a black tile, whose colour is 0, can be told from a sprite
    // without a tile colour.
    bool filled = false;
    bool edged = true;    // the tile has a darker edge (a floor or wall piece); else it is even (a sky)
    bool figure = false;  // a standing person, one look in every frame, the legs in step
    bool noise = false;   // a screen's noise: faint scan lines and specks, mostly clear, each frame new
};

std::vector<SpriteSpec> ReadSprites(int count, const std::string& path) {
    std::vector<SpriteSpec> sprites(static_cast<size_t>(count));
    for (const Line& line : ReadLines(path)) {
        auto range = ToRange(line.words[0], line.where);
        if (range.first < 0 || range.second >= count || range.first > range.second) {
            throw BuildError(line.where + ": sprite " + line.words[0] + " is outside 0 to " +
                             std::to_string(count - 1));
        }
        // Each line starts from fresh defaults and then replaces the whole entry of every sprite
        // in its range. A later line for the same sprite therefore does not inherit the frames or
        // origin of an earlier one.
        SpriteSpec spec;
        if (line.words.size() < 2 || std::sscanf(line.words[1].c_str(), "%dx%d", &spec.width, &spec.height) != 2) {
            throw BuildError(line.where + ": a sprite needs its WIDTHxHEIGHT");
        }
        for (size_t i = 2; i < line.words.size(); ++i) {
            const std::string& w = line.words[i];
            // The origin branch has an empty body because its condition already stores both
            // numbers. An origin that does not parse fails that condition, passes the other tests
            // and ends as an unknown setting.
            if (w.rfind("frames=", 0) == 0)
                spec.frames = ToInt(w.substr(7), line.where);
            else if (w.rfind("origin=", 0) == 0 &&
                     std::sscanf(w.c_str() + 7, "%d,%d", &spec.originX, &spec.originY) == 2) {
            } else if (w == "lut")
                spec.lut = true;
            else if (w == "glyphs")
                spec.glyphs = true;
            else if (w == "coords")
                spec.coords = true;
            else if (w == "figure")
                spec.figure = true;
            else if (w == "noise")
                spec.noise = true;
            else if ((w.rfind("fill=", 0) == 0 || w.rfind("even=", 0) == 0) && w.size() == 11 &&
                     w.find_first_not_of("0123456789abcdefABCDEF", 5) == std::string::npos) {
                // The size of 11 is the five characters of "fill=" or "even=" plus six hex digits,
                // so "fill=FF8000" gives 0xFF8000. The first letter decides the edge: 'f' draws
                // one, 'e' does not.
                spec.fill = static_cast<uint32_t>(std::strtoul(w.c_str() + 5, nullptr, 16));
                spec.filled = true;
                spec.edged = w[0] == 'f';
            } else
                throw BuildError(line.where + ": unknown setting \"" + w + "\"");
        }
        for (int i = range.first; i <= range.second; ++i) sprites[static_cast<size_t>(i)] = spec;
    }
    return sprites;
}

std::vector<double> ReadSounds(int count, const std::string& path) {
    // A sound that no line names keeps a quarter of a second, so the file needs to list only those
    // whose length matters.
    std::vector<double> seconds(static_cast<size_t>(count), 0.25);
    for (const Line& line : ReadLines(path)) {
        auto range = ToRange(line.words[0], line.where);
        if (range.first < 0 || range.second >= count || line.words.size() != 2) {
            throw BuildError(line.where + ": expected INDEX[-LAST] SECONDS within 0 to " + std::to_string(count - 1));
        }
        for (int i = range.first; i <= range.second; ++i)
            seconds[static_cast<size_t>(i)] = std::atof(line.words[1].c_str());
    }
    return seconds;
}

// A sprite of -1 is a background without a picture, which WriteRooms later marks as not shown.
struct Layer {
    std::string name, kind;
    int depth;
    bool visible;
    int sprite = -1;  // a background's picture, tiled both ways
};
// While positioned is false, x and y mean nothing yet: LayOutUnpositioned fills them for known
// kinds and WriteRooms puts the rest on a grid. Of the two code indices at most one is set, since
// a numbered instance has one code.
struct Placed {
    int object, x, y;
    int code = -1, preCreate = -1;
    bool positioned = false;
    std::string layer = "Instances";  // the instance layer that holds it
    double xscale = 1, yscale = 1;
};
struct DataRoom {
    int width, height;
    std::vector<Layer> layers;
    std::vector<Placed> instances;
};

// What the code expects of the instance with code number n of a room: one of these objects
// (or a child of one).
struct Family {
    // The numbers are a comma list of single values and ranges, as in "0,9-15". The first object
    // is also the one named in the error message.
    const char* room;
    const char* numbers;
    std::vector<const char*> objects;
};
// A number that no row lists, such as 4 in introRoom, is not checked. If several rows cover a
// number, the instance has to fit each of them, while within one row any of the objects will do.
const Family kFamilies[] = {
    {"room_mainMenu", "0-1", {"mainShader", "screenEffects"}},
    {"room_mainMenuOptions", "0-1", {"mainShader", "screenEffects"}},
    {"introCutScene", "0,9-15", {"localCamera"}},
    {"introCutScene", "1,16-21", {"musicEmitter"}},
    {"introCutScene", "2-7", {"localVars"}},
    {"introRoom", "0-3,19-22", {"mirvoFollow"}},
    {"introRoom", "5", {"localVars"}},
    {"introRoom", "6", {"localCamera"}},
    {"introRoom", "7", {"object_door"}},
    {"introRoom", "8-15", {"musicEmitter"}},
    {"room_dockBuilding", "0", {"localVars"}},
    {"room_dockBuilding", "1-4,11-14", {"mirvoFollow"}},
    {"room_dockBuilding", "6", {"camCheck"}},
    {"room_dockBuilding", "7", {"musicEmitter"}},
    {"room_dockBuilding", "8-9", {"object_door"}},
    {"room_skyDock", "0", {"localVars"}},
    {"room_skyDock", "1-4,15-18", {"mirvoFollow"}},
    {"room_skyDock", "6", {"camCheck"}},
    {"room_skyDock", "11,14", {"musicEmitter"}},
    {"room_skyDock", "12-13", {"object_door"}},
    {"room_dolvane", "0", {"localVars"}},
    {"room_dolvane", "1-4,15-18", {"mirvoFollow"}},
    {"room_dolvane", "7,10-12", {"musicEmitter"}},
    {"room_dolvane", "8-9", {"backDraw", "backDrawRaw"}},
    {"room_dolvane", "14", {"object_door"}},
    {"room_bridgeStaircase", "0", {"localVars"}},
    {"room_bridgeStaircase", "1-4,13-16", {"mirvoFollow"}},
    {"room_bridgeStaircase", "7", {"musicEmitter"}},
    {"room_bridgeStaircase", "10-11", {"object_door"}},
    {"room_bridge", "0", {"localVars"}},
    {"room_bridge", "1-4", {"mirvoFollow"}},
    {"room_bridge", "40,42,43", {"musicEmitter"}},
    {"room_bridge", "44,46", {"localCamera"}},
    {"room_bridge", "45", {"object_door"}},
    {"morgueRoom", "0-3,16-19", {"mirvoFollow"}},
    {"morgueRoom", "4", {"localVars"}},
    {"morgueRoom", "5", {"localCamera"}},
    {"morgueRoom", "6-11", {"musicEmitter"}},
    {"morgueRoom", "15", {"object_door"}},
    {"room_endingWalk", "0", {"localVars"}},
    {"room_endingWalk", "1-4,14-17", {"mirvoFollow"}},
    {"room_endingWalk", "12", {"object_door"}},
    {"room_endingWalk", "13", {"musicEmitter"}},
    {"room_goodEnding", "4-5", {"musicEmitter"}},
    {"room_badEnding", "5-6", {"musicEmitter"}},
    {"room_tamsel", "7", {"musicEmitter"}},
    {"surfaceRoom",
     "5,151,152,166-169,179-241,246,248,249,278-286,321,326-328,330,357,373-408,427-431,433-470,472-491",
     {"backDraw", "backDrawRaw"}},
    {"surfaceRoom",
     "0-4,12,13,15,16,17,18-20,82,83,85,143,159,172,178,251,274,287-291,293,412,413,415,417,419-423,493-495,497-539,"
     "541,544",
     {"musicEmitter"}},
    {"surfaceRoom", "258-273,277,294-296,307-310,312-314,339-356,358-367,545-547,552-568", {"localCamera"}},
    {"surfaceRoom", "6-11,14,21-38,86-98,275,276,301-306,331-338,414", {"localVars"}},
    {"surfaceRoom", "139-142,540", {"oCentralGate"}},
    {"surfaceRoom", "242-245,548-551", {"mirvoFollow"}},
    {"surfaceRoom", "247", {"oCommentary"}},
    {"surfaceRoom", "369-372,409,432", {"object_door"}},
    {"surfaceRoom", "410,411", {"obj_bridgeGirlDepth"}},
    {"surfaceRoom", "492", {"oTeleport"}},
    {"room_endingWalk", "11", {"oTeleport"}},
    {"room_endingWalk", "6", {"camCheck"}},
    {"room_goodEnding", "0", {"objCam"}},
    {"room_badEnding", "0", {"audioListener"}},
    {"room_badEnding", "1", {"objCam"}},
    {"room_tamsel", "0", {"audioListener"}},
    {"room_tamsel", "1", {"objCam"}},
    {"room_noctaTeaser", "0", {"audioListener"}},
    {"room_noctaTeaser", "1", {"objCam"}},
    {"room_hardBass", "0", {"audioListener"}},
    {"room_hardBass", "1", {"objCam"}},
};

// Layers the code addresses by name, by room.
const std::pair<const char*, std::vector<const char*>> kNamedLayers[] = {
    {"room_mainMenu",
     {"sky0", "sky1", "sky2", "sky3", "sky4", "detailOverlay0", "detailOverlay1", "detailOverlay2", "detail0",
      "detail1", "detail2", "detail3", "detail4", "detail5", "detail6", "detail7", "detail8", "starSkyDarken"}},
    {"room_mainMenuOptions",
     {"sky0", "sky1", "sky2", "sky3", "sky4", "detailOverlay0", "detailOverlay1", "detailOverlay2", "detail0",
      "detail1", "detail2", "detail3", "detail4", "detail5", "detail6", "detail7", "detail8", "starSkyDarken"}},
    {"introCutScene", {"Backgrounds_1", "lightning"}},
    {"introRoom", {"Backgrounds_1"}},
    {"surfaceRoom", {"firstLayout", "layoutOverlay"}},
    {"room_skyDock", {"skyBase", "cloud0", "cloud1", "cloud2"}},
    {"morgueRoom", {"Backgrounds_1"}},
    {"room_endingWalk", {"skyBase", "cloud0", "cloud1", "cloud2"}},
    {"room_tamsel", {"music", "light"}},
};

// The level's instances with code, from the same tables its compiled code is made from: code
// number, object, position and the room pixels the instance covers (0: its own size).
struct TableRow {
    int n;
    const char* object;
    int x, y;
    double xscale, yscale;
};
// Scenery draws its surface at a quarter of its size: a room pixel is four tile pixels of 1/16.
constexpr double kSceneryUnit = 4, kZoneUnit = 16;
// The rows stand in the order of the included files, not by number, so ReadRooms sorts them before
// use. Sizes turn into scales here: scenery 64 wide gets a scale of 16, a zone 320 wide a scale of
// 20.
const TableRow kLevelRows[] = {
#define SURFACE_LIGHT(n, object, x, y, ...) {n, #object, x, y, 1, 1},
#define SURFACE_SCENERY(n, object, x, y, w, h, ...) {n, #object, x, y, (w) / kSceneryUnit, (h) / kSceneryUnit},
#define SURFACE_SCENERY_UNSCALED SURFACE_SCENERY
#define SURFACE_SCENERY_ALPHA SURFACE_SCENERY
#define SURFACE_SOURCE(n, object, x, y, ...) {n, #object, x, y, 1, 1},
#define SURFACE_CAMERA_ZONE(n, object, x, y, w, h, ...) {n, #object, x, y, (w) / kZoneUnit, (h) / kZoneUnit},
#define SURFACE_SCREEN_ZONE SURFACE_CAMERA_ZONE
#define SURFACE_SPECIAL(n, object, x, y, ...) {n, #object, x, y, 1, 1},
#include "games/second/data/surface/CameraZones.def"
#include "games/second/data/surface/Lights.def"
#include "games/second/data/surface/Scenery.def"
#include "games/second/data/surface/ScreenZones.def"
#include "games/second/data/surface/Sources.def"
#include "games/second/data/surface/Specials.def"
#undef SURFACE_LIGHT
#undef SURFACE_SCENERY
#undef SURFACE_SCENERY_UNSCALED
#undef SURFACE_SCENERY_ALPHA
#undef SURFACE_SOURCE
#undef SURFACE_CAMERA_ZONE
#undef SURFACE_SCREEN_ZONE
#undef SURFACE_SPECIAL
};

// For "0,9-15" and 12 the first part gives 0 to 0 and fails, the second 9 to 15 and matches. A
// malformed part stops the build with "family table" as its place.
bool InNumbers(const char* numbers, int n) {
    std::stringstream list(numbers);
    for (std::string part; std::getline(list, part, ',');) {
        auto range = ToRange(part, "family table");
        if (n >= range.first && n <= range.second) return true;
    }
    return false;
}

// An object counts as its own ancestor, so an exact match also passes. The limit of 64 steps ends
// the walk if the data makes two objects each other's parent, which would otherwise loop for good.
bool IsA(const Manifest& m, const std::vector<ObjectSettings>& objects, int object, const char* ancestor) {
    const int wanted = m.objectIndex.at(ancestor);
    for (int o = object, depth = 0; o >= 0 && depth < 64; o = objects[static_cast<size_t>(o)].parent, ++depth) {
        if (o == wanted) return true;
    }
    return false;
}

std::vector<DataRoom> ReadRooms(const Manifest& m, const std::vector<ObjectSettings>& objects, const std::string& path,
                                bool debug) {
    // These three lists grow together, one entry for each room line. The last entry is the room
    // being read, nextNumber holds the instance number it expects next, and roomWhere keeps its
    // line for the checks made after reading.
    std::vector<DataRoom> rooms;
    std::vector<int> nextNumber;
    std::vector<std::string> roomWhere;
    for (const Line& line : ReadLines(path)) {
        const std::string& verb = line.words[0];
        if (verb == "room") {
            if (line.words.size() != 4) throw BuildError(line.where + ": expected room NAME WIDTH HEIGHT");
            const size_t index = rooms.size();
            // A room's index is simply its place in the file, so the file has to follow the
            // manifest's order. Checking the name at each place catches a swapped, skipped or
            // surplus room at once.
            if (index >= m.rooms.size() || m.rooms[index].name != line.words[1]) {
                throw BuildError(line.where + ": room \"" + line.words[1] + "\" is not room " + std::to_string(index) +
                                 " of the manifest" +
                                 (index < m.rooms.size() ? " (\"" + m.rooms[index].name + "\")" : ""));
            }
            rooms.push_back({ToInt(line.words[2], line.where), ToInt(line.words[3], line.where), {}, {}});
            // Each room begins with this layer at depth 0. It has the name that Placed uses by
            // default, so an instance without a layer setting has somewhere to go.
            rooms.back().layers.push_back({"Instances", "instances", 0, true});
            nextNumber.push_back(0);
            roomWhere.push_back(line.where);
            continue;
        }
        if (rooms.empty()) throw BuildError(line.where + ": \"" + verb + "\" before the first room");
        DataRoom& room = rooms.back();
        const ManifestRoom& manifestRoom = m.rooms[rooms.size() - 1];
        if (verb == "layer") {
            if (line.words.size() < 4) throw BuildError(line.where + ": expected layer NAME KIND DEPTH");
            Layer layer{line.words[1], line.words[2], ToInt(line.words[3], line.where), true};
            for (size_t i = 4; i < line.words.size(); ++i) {
                const std::string& w = line.words[i];
                // A picture is accepted on a background layer only; on another kind it is reported
                // as an unknown setting.
                if (w == "invisible")
                    layer.visible = false;
                else if (w.rfind("sprite=", 0) == 0 && layer.kind == "background")
                    layer.sprite = ToInt(w.substr(7), line.where);
                else
                    throw BuildError(line.where + ": unknown layer setting \"" + w + "\"");
            }
            room.layers.push_back(layer);
        } else if (verb == "place" || verb == "debug") {
            Placed placed{m.Object(line.words[1], line.where), 0, 0};
            size_t next = 2;
            // A third word without '=' starts a position. "place X 100 200" sets one, while "place
            // X scale=2,2" goes straight to the settings and leaves the position to be worked out
            // later.
            if (line.words.size() >= 4 && line.words[2].find('=') == std::string::npos) {
                placed.x = ToInt(line.words[2], line.where);
                placed.y = ToInt(line.words[3], line.where);
                placed.positioned = true;
                next = 4;
            }
            for (; next < line.words.size(); ++next) {
                const std::string& w = line.words[next];
                if (w.rfind("layer=", 0) == 0) {
                    placed.layer = w.substr(6);
                    bool found = false;
                    // The search sees just the layers read so far, so a layer has to be declared
                    // above the instances that name it.
                    for (const Layer& l : room.layers)
                        found = found || (l.name == placed.layer && l.kind == "instances");
                    if (!found) throw BuildError(line.where + ": no instance layer \"" + placed.layer + "\" above");
                } else if (w.rfind("scale=", 0) != 0 ||
                           std::sscanf(w.c_str() + 6, "%lf,%lf", &placed.xscale, &placed.yscale) != 2) {
                    throw BuildError(line.where + ": unknown instance setting \"" + w + "\"");
                }
            }
            // A debug line is parsed and checked in either mode and merely dropped without the
            // option, so a mistake in it also shows up in a normal build.
            if (verb == "place" || debug) room.instances.push_back(placed);
        } else if (verb == "code" || verb == "tables") {
            // One instance with code: number n of the room, of the object, placed when positioned.
            auto placeCode = [&](int n, const std::string& objectName, bool positioned, int x, int y, double xscale,
                                 double yscale) {
                const int object = m.Object(objectName, line.where);
                // Numbers have to come as 0, 1, 2 and so on. After 0 and 1 a 3 fails as a gap and
                // a second 1 as a repeat, so each instance code is placed exactly once.
                if (n != nextNumber.back()) {
                    throw BuildError(line.where + ": instance code " + std::to_string(n) + " of " + manifestRoom.name +
                                     " out of order (expected " + std::to_string(nextNumber.back()) + ")");
                }
                if (n >= static_cast<int>(manifestRoom.instances.size())) {
                    throw BuildError(line.where + ": " + manifestRoom.name + " has no instance code " +
                                     std::to_string(n) + " in the manifest");
                }
                ++nextNumber.back();
                Placed placed{object, 0, 0};
                // The index goes into one slot, chosen by the flag, and the other stays at -1.
                const InstanceCode& code = manifestRoom.instances[static_cast<size_t>(n)];
                (code.preCreate ? placed.preCreate : placed.code) = code.code;
                placed.x = x;
                placed.y = y;
                placed.positioned = positioned;
                placed.xscale = xscale;
                placed.yscale = yscale;
                // The code of the instance expects its object's variables.
                if (code.preCreate && !IsA(m, objects, object, "obj_light")) {
                    throw BuildError(line.where + ": " + manifestRoom.name + " instance " + std::to_string(n) +
                                     " carries light settings but \"" + objectName + "\" is no light");
                }
                // The compiled code of a numbered instance sets variables of a certain kind of
                // object, so the object named in the data is held against the family for that
                // number. Children pass as well, because IsA follows the parents.
                for (const Family& family : kFamilies) {
                    if (manifestRoom.name != family.room || !InNumbers(family.numbers, n)) continue;
                    bool fits = false;
                    for (const char* name : family.objects) fits = fits || IsA(m, objects, object, name);
                    if (!fits) {
                        throw BuildError(line.where + ": " + manifestRoom.name + " instance " + std::to_string(n) +
                                         " must be a " + family.objects[0] + ", not \"" + objectName + "\"");
                    }
                }
                room.instances.push_back(placed);
            };
            if (verb == "tables") {
                if (manifestRoom.name != "surfaceRoom") throw BuildError(line.where + ": only the level has tables");
                // The level's tables, in code order; every row's number once.
                std::vector<const TableRow*> rows;
                for (const TableRow& row : kLevelRows) rows.push_back(&row);
                // Sorting by number lets placeCode's order check do the rest: two rows with the
                // same number, or a number left out, show up as out of order.
                std::sort(rows.begin(), rows.end(), [](const TableRow* a, const TableRow* b) { return a->n < b->n; });
                for (const TableRow* row : rows)
                    placeCode(row->n, row->object, true, row->x, row->y, row->xscale, row->yscale);
                continue;
            }
            if (line.words.size() < 3) throw BuildError(line.where + ": expected code NUMBERS OBJECT");
            // A position takes words 3 and 4, and settings are read from word 5 on, so a scale can
            // only follow a position. With fewer than five words the instance stays unpositioned.
            const bool positioned = line.words.size() >= 5;
            const int x = positioned ? ToInt(line.words[3], line.where) : 0;
            const int y = positioned ? ToInt(line.words[4], line.where) : 0;
            double xscale = 1, yscale = 1;
            for (size_t next = 5; next < line.words.size(); ++next) {
                const std::string& w = line.words[next];
                if (w.rfind("scale=", 0) != 0 || std::sscanf(w.c_str() + 6, "%lf,%lf", &xscale, &yscale) != 2) {
                    throw BuildError(line.where + ": unknown instance setting \"" + w + "\"");
                }
            }
            // A list such as "0,9-15" is placed in the order written, and all its instances share
            // the same object, position and scale. The numbers must still continue the room's
            // count, so lines for different objects have to interleave.
            std::stringstream list(line.words[1]);
            for (std::string part; std::getline(list, part, ',');) {
                auto range = ToRange(part, line.where);
                for (int n = range.first; n <= range.second; ++n)
                    placeCode(n, line.words[2], positioned, x, y, xscale, yscale);
            }
        } else {
            throw BuildError(line.where + ": unknown line \"" + verb + "\"");
        }
    }
    // Only too few rooms can get this far, since a surplus one already failed when its line was
    // read.
    if (rooms.size() != m.rooms.size()) {
        throw BuildError(path + ": " + std::to_string(rooms.size()) + " rooms, the manifest has " +
                         std::to_string(m.rooms.size()));
    }
    for (size_t r = 0; r < rooms.size(); ++r) {
        const ManifestRoom& manifestRoom = m.rooms[r];
        // placeCode refuses numbers beyond the manifest; this finds the opposite case, a room that
        // stops before its last instance code.
        if (nextNumber[r] != static_cast<int>(manifestRoom.instances.size())) {
            throw BuildError(roomWhere[r] + ": " + manifestRoom.name + " places instance code 0 to " +
                             std::to_string(nextNumber[r] - 1) + ", the manifest has 0 to " +
                             std::to_string(manifestRoom.instances.size() - 1));
        }
        // Lights find the lighting world made by obj_lighting_init.
        bool world = false;
        // The order within the room decides: the flag is set on the way, so an obj_lighting_init
        // placed below the first light comes too late. A room without lights passes without one.
        for (const Placed& placed : rooms[r].instances) {
            if (placed.object == m.objectIndex.at("obj_lighting_init")) world = true;
            if (IsA(m, objects, placed.object, "obj_light") && !world) {
                throw BuildError(roomWhere[r] + ": a light of " + manifestRoom.name +
                                 " comes before obj_lighting_init");
            }
        }
        // Any layer with the right name will do, whatever its kind. Rooms that the table does not
        // list have no required layers.
        for (const auto& named : kNamedLayers) {
            if (manifestRoom.name != named.first) continue;
            for (const char* layer : named.second) {
                bool found = false;
                for (const Layer& l : rooms[r].layers) found = found || l.name == layer;
                if (!found)
                    throw BuildError(roomWhere[r] + ": " + manifestRoom.name + " lacks its layer \"" + layer + "\"");
            }
        }
    }
    return rooms;
}

// Where the instances that the room list leaves without a position stand: the camera on the
// player's place, the camera and screen zones side by side in strips over the whole room (each
// kind of zone its own row of strips), and the lights spread along the player's row. Whatever
// else has no position is laid on the writer's grid.
void LayOutUnpositioned(const Manifest& m, const std::vector<ObjectSettings>& objects, DataRoom& room) {
    // The centre of the room stands in case neither object has a position. mirvo is searched last,
    // so its place wins over stillCam's, and among several instances of one object the last
    // counts.
    int playerX = room.width / 2, playerY = room.height / 2;
    for (const char* who : {"stillCam", "mirvo"}) {
        for (const Placed& placed : room.instances) {
            if (placed.positioned && placed.object == m.objectIndex.at(who)) {
                playerX = placed.x;
                playerY = placed.y;
            }
        }
    }
    const std::vector<const char*> zones = {"localVars", "localCamera", "localAudioListener", "camLimit"};
    // Zones are matched by the exact object and children are not included, whereas lights are
    // matched through their parents.
    auto zoneKind = [&](int object) {
        for (size_t z = 0; z < zones.size(); ++z)
            if (object == m.objectIndex.at(zones[z])) return static_cast<int>(z);
        return -1;
    };
    auto isLight = [&](int object) { return IsA(m, objects, object, "obj_light"); };
    // The counts need a pass of their own, because the width of a strip and the spacing of the
    // lights depend on how many there are. The second pass then numbers them in room order.
    std::vector<int> zoneCount(zones.size(), 0), zoneNext(zones.size(), 0);
    int lightCount = 0, lightNext = 0;
    for (const Placed& placed : room.instances) {
        if (placed.positioned) continue;
        if (zoneKind(placed.object) >= 0) ++zoneCount[static_cast<size_t>(zoneKind(placed.object))];
        if (isLight(placed.object)) ++lightCount;
    }
    constexpr double kMaskSide = 16;  // the zones' mask is 16 pixels square
    for (Placed& placed : room.instances) {
        if (placed.positioned) continue;
        const int kind = zoneKind(placed.object);
        if (placed.object == m.objectIndex.at("objCam")) {
            placed.x = playerX;
            placed.y = playerY;
        } else if (kind >= 0) {
            const int count = zoneCount[static_cast<size_t>(kind)], k = zoneNext[static_cast<size_t>(kind)]++;
            // In a room 1000 wide, three zones of a kind start at 0, 333 and 666.
            placed.x = room.width * k / count;
            placed.y = 0;
            // The width runs up to the start of the next strip: 333, 333 and 334 in that example,
            // so whole-number division leaves no gap between zones or at the right edge. The last
            // strip's scale is 334 / 16 = 20.875.
            placed.xscale = (room.width * (k + 1) / count - placed.x) / kMaskSide;
            placed.yscale = room.height / kMaskSide;
        } else if (isLight(placed.object)) {
            // Dividing by one more than the count keeps lights off both side walls: three lights
            // in a room 1000 wide stand at 250, 500 and 750.
            placed.x = room.width * (lightNext++ + 1) / (lightCount + 1);
            placed.y = playerY;
        } else {
            // Skipping the end of the loop leaves positioned false, which is the sign for
            // WriteRooms to use its grid.
            continue;
        }
        placed.positioned = true;
    }
}

std::string ReadText(const std::string& path) {
    // Binary mode keeps the bytes as they are, line ends included, so the shader text is the same
    // on each platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BuildError(path + ": cannot read");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- Pictures ------------------------------------------------------------------------------

std::string PngHex(int width, int height, const std::vector<uint8_t>& rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // The first call has no buffer and just reports the size needed; the second writes into a
    // buffer of that size. The row stride of 0 means tightly packed rows, so rgba has to hold
    // width x height x 4 bytes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw BuildError("PNG sizing failed");
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
        throw BuildError("PNG failed");
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // High half first, so a byte of 0x89 becomes "89" and each byte takes exactly two
        // characters.
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

// The glyphs '!' to '~' from the bitmap font in cells of width x height, sixteen to a row, white
// and opaque where lit. Each font pixel becomes the largest whole square that fits the cell with a
// pixel to spare, so that when the game draws at its smallest size (854 of 1920 pixels wide) every
// font pixel still covers a screen pixel and no stroke is lost.
bitmap_font::Cell GlyphCell(int cellW, int cellH) {
    // Width and height each allow a certain scale and the smaller one is taken, so the glyph fits
    // both ways. Whole-number division keeps font pixels square; a result of 0 means that not even
    // one pixel per font pixel fits.
    const int scale = std::min((cellW - 1) / bitmap_font::kWidth, (cellH - 1) / bitmap_font::kHeight);
    if (scale < 1)
        throw BuildError("a glyph cell of " + std::to_string(cellW) + " x " + std::to_string(cellH) +
                         " is too small for the font");
    return {cellW, cellH, 1, 1, scale};
}

std::vector<uint8_t> DrawGlyphs(int cellW, int cellH, int pageW, int pageH) {
    std::vector<uint8_t> rgba(static_cast<size_t>(pageW) * pageH * 4, 0);
    const bitmap_font::Cell cell = GlyphCell(cellW, cellH);
    for (int c = bitmap_font::kFirst; c <= bitmap_font::kLast; ++c) {
        // Glyph 17 stands in column 1 of row 1. WritePicturesAndSprites finds frame f with the
        // same division by 16, so the two layouts have to change together.
        const int index = c - bitmap_font::kFirst, cx = (index % 16) * cellW, cy = (index / 16) * cellH;
        const std::vector<std::string> rows = bitmap_font::CellRows(static_cast<char>(c), cell);
        for (int y = 0; y < cellH; ++y) {
            for (int x = 0; x < cellW; ++x) {
                // Unlit pixels keep the zeros they started with, which is black with no opacity,
                // so only the strokes show.
                if (rows[y][x] != '#') continue;
                uint8_t* p = &rgba[(static_cast<size_t>(cy + y) * pageW + cx + x) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
    }
    return rgba;
}

// A picture that tells where in it a pixel lies: red grows by 4 a column, green by 4 a row (over
// 64 pixels), blue is constant, and it is opaque.
std::vector<uint8_t> DrawCoordinates(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Column 10 and row 3 give red 40 and green 12. Column 64 starts at 0 again, so a
            // position is unique only within a square of 64 by 64 pixels.
            p[0] = static_cast<uint8_t>((x * 4) & 255);
            p[1] = static_cast<uint8_t>((y * 4) & 255);
            p[2] = 96;
            p[3] = 255;
        }
    }
    return rgba;
}

// A plain tile of one colour. Edged, it has a thin edge of three quarters its brightness, so that a
// wall, a door or a floor of these reads as built from pieces at any scale; even, it tiles into one
// calm colour (a sky behind text).
std::vector<uint8_t> DrawTile(int width, int height, uint32_t rgb, bool edged) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // The edge is a sixteenth of the shorter side and at least one pixel: 1 for a tile of 16 by
    // 16, 3 for 64 by 48. With an edge of 0 none of the border tests below can be true.
    const int edge = edged ? std::max(1, std::min(width, height) / 16) : 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool onEdge = x < edge || y < edge || x >= width - edge || y >= height - edge;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // The shift picks red, green and blue in turn: 0xFF8000 gives 255, 128 and 0, and
                // on the edge 191, 96 and 0.
                const int value = (rgb >> (16 - 8 * c)) & 255;
                p[c] = static_cast<uint8_t>(onEdge ? value * 3 / 4 : value);
            }
            p[3] = 255;
        }
    }
    return rgba;
}

// A frame of a screen's noise: every other row a faint light scan line, and light specks scattered
// over a clear ground (a few in a hundred pixels), placed anew in each frame. Drawn opaque over the
// picture, it still lets through nine tenths of what lies under it.
std::vector<uint8_t> DrawNoise(int width, int height, int frame) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // The seed depends on the frame number alone, so frames differ from each other while each
    // build draws the same ones.
    uint32_t seed = 0x9E3779B9u * static_cast<uint32_t>(frame + 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The generator moves on once for every pixel, speck or not, and relies on unsigned
            // overflow wrapping round.
            seed = seed * 1664525u + 1013904223u;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            // The top byte is below 8 in 8 of 256 cases, about three pixels in a hundred.
            const bool speck = (seed >> 24) < 8;
            p[0] = p[1] = p[2] = speck ? static_cast<uint8_t>(176 + (seed >> 18) % 80) : 224;
            // A speck has an alpha of 160. Elsewhere even rows get 24 and odd rows 0, which makes
            // the scan lines.
            p[3] = speck ? 160 : (y % 2 ? 0 : 24);
        }
    }
    return rgba;
}

// A person on a clear ground, filling the frame's height: a pale head with dark hair, a white coat
// with a red collar and blue trousers, edged in near-black and, round that, in a light grey, so that
// the figure stands out on a light floor by its dark edge and in a dark room by its light one; a
// lit coat stays the brightest thing on a dim floor. Odd frames step the legs apart; the rest are
// the same pose.
std::vector<uint8_t> DrawFigure(int width, int height, int frame) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    auto put = [&](int x, int y, uint32_t rgb) {
        // The outline and the stepped legs can reach past a small frame; such pixels are dropped
        // instead of being written outside the buffer.
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = static_cast<uint8_t>(rgb >> 16), p[1] = static_cast<uint8_t>(rgb >> 8), p[2] = static_cast<uint8_t>(rgb);
        p[3] = 255;
    };
    // Both corners belong to the box, which is why several callers subtract 1 from their right or
    // lower edge.
    auto box = [&](int x0, int y0, int x1, int y1, uint32_t rgb) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) put(x, y, rgb);
        }
    };
    // The proportions follow the height alone. At a height of 64 the unit is 2, the head starts at
    // row 6, the neck at 18, the hips at 42, and the feet end at 58. The width only sets the
    // middle line.
    const int mid = width / 2, unit = std::max(1, height / 32);
    const int head = 3 * unit, neck = head + 6 * unit, hips = neck + 12 * unit, feet = height - 3 * unit;
    const bool stepping = frame % 2 == 1;
    constexpr uint32_t kSkin = 0xF0D0A8, kHair = 0x483020, kCoat = 0xF4F4F4, kCollar = 0xE03C3C, kLegs = 0x4868D0;
    constexpr uint32_t kEdge = 0x101010, kHalo = 0xD8D8D8;
    // The silhouette's boxes: head, body and the two legs, each one pixel wider than what fills it.
    const int spread = stepping ? 2 * unit : 0;
    const struct {
        int x0, y0, x1, y1;
    } outline[] = {{mid - 3 * unit - 1, head - 1, mid + 3 * unit, neck},
                   {mid - 5 * unit - 1, neck - 1, mid + 5 * unit, hips + 1},
                   {mid - 4 * unit - spread - 1, hips, mid - 1 - spread + 1, feet + 1},
                   {mid + spread - 1, hips, mid + 3 * unit + spread + 1, feet + 1}};
    // The light edge first, one pixel out from the dark one, then the dark edge, then the parts.
    for (const auto& b : outline) box(b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1, kHalo);
    // The halos of all boxes are finished before the first dark box, so where the head, body and
    // legs meet, no light line of one part lies across another.
    for (const auto& b : outline) box(b.x0, b.y0, b.x1, b.y1, kEdge);
    box(mid - 3 * unit, head, mid + 3 * unit - 1, neck - 1, kSkin);
    // Hair covers the top rows of the skin box, so it has to be drawn after it. The eyes lie
    // lower, outside the hair.
    box(mid - 3 * unit, head, mid + 3 * unit - 1, head + unit, kHair);
    put(mid - 2 * unit, head + 3 * unit, kEdge), put(mid + unit, head + 3 * unit, kEdge);  // the eyes
    box(mid - 5 * unit, neck, mid + 5 * unit - 1, hips, kCoat);
    box(mid - 2 * unit, neck, mid + 2 * unit - 1, neck + unit, kCollar);
    box(mid - 4 * unit - spread, hips + 1, mid - 1 - spread, feet, kLegs);
    box(mid + spread, hips + 1, mid + 3 * unit + spread, feet, kLegs);
    return rgba;
}

// A light's fall-off along x: full at the left edge, none at the right.
std::vector<uint8_t> DrawFalloff(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The value falls from 1 in the first column to 0 in the last and is then squared, so
            // it drops quickly at first: halfway along, 0.5 gives 63 of 255. The width has to be
            // at least 2, because it is divided by width minus 1.
            const double t = 1.0 - static_cast<double>(x) / (width - 1);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = p[1] = p[2] = static_cast<uint8_t>(255.0 * t * t);
            p[3] = 255;
        }
    }
    return rgba;
}

// ---- The description -----------------------------------------------------------------------

constexpr int kColourPages = 8, kColourPageSide = 128;
// One colour for each page, kept as text because they are written into the description as they
// stand.
const char* const kColours[kColourPages] = {"0xFF4060C0", "0xFF40C060", "0xFFC06040", "0xFF40C0C0",
                                            "0xFFC040C0", "0xFFC0C040", "0xFFE0E0E0", "0xFF808080"};

// "GEN8", "OPTN", the sounds (tones of the lengths the data folder gives), "AGRP", the scripts in
// manifest order and the global script.
void WriteHeaderAndSounds(const Manifest& m, const std::vector<double>& sounds, const std::vector<DataRoom>& rooms,
                          DescriptionText& d) {
    // The count gives the last instance id in use: WriteRooms numbers from 100001, so three
    // instances end at 100003, which is 100000 plus the count. The two starting numbers have to be
    // changed together.
    int placedCount = 0;
    for (const DataRoom& room : rooms) placedCount += static_cast<int>(room.instances.size());
    describe::WriteGeneral(d, {"NightSurface",
                               "Night Surface",
                               {{"bytecode_version", 17},
                                {"model_version", 2},
                                {"window_width", 1920},
                                {"window_height", 1080},
                                {"game_speed", 60.0}},
                               100000 + placedCount,
                               static_cast<int>(m.rooms.size())});
    describe::WriteOptionBits(d, {"show_cursor", "new_audio"});

    std::vector<describe::Tone> tones;
    for (size_t i = 0; i < sounds.size(); ++i) {
        // Each sound gets its own pitch and neighbours differ in wave form as well: sound 0 is a
        // sine of 196 Hz, sound 1 a square of 208 Hz. Sounds can thus be told apart by ear.
        tones.push_back({i % 2 ? "square" : "sine", 196.0 + 12.0 * static_cast<double>(i), sounds[i], 22050, 0.2});
    }
    describe::WriteSounds(d, tones);
    describe::BeginChunk(d, "AGRP");
    describe::BeginList(d, "groups");
    d.String("audiogroup_default");
    describe::EndList(d);
    describe::EndChunk(d);

    std::vector<describe::Script> scripts;
    for (size_t i = 0; i < m.scripts.size(); ++i) scripts.push_back({m.scripts[i], static_cast<int>(i)});
    describe::WriteScripts(d, scripts);
    describe::WriteGlobalScripts(d, {m.globalScript});
}

// Code entries named as the function records; compiled code needs no bytecode.
void WriteCodeNames(const Manifest& m, DescriptionText& d) {
    describe::BeginChunk(d, "CODE");
    describe::BeginList(d, "entries");
    // The entries keep the order of codeNames, because the code indices held by events, rooms,
    // instances and timelines are places in this list.
    for (const std::string& name : m.codeNames) {
        d.Open("{}");
        d.Field("name", name);
        d.Close("{}");
    }
    describe::EndList(d);
    describe::EndChunk(d);
}

// Texture pages: colour pages, each of one plain colour, that plain frames are cut from, then one
// page per fall-off frame (whole and alone: shaders sample it from 0 to 1), then the glyph page; and
// the sprites on them.
void WritePicturesAndSprites(const std::vector<SpriteSpec>& sprites, DescriptionText& d) {
    struct Entry {
        int x, y, w, h, page;
    };
    // One entry for each frame of each sprite. spriteFrames records which entries belong to a
    // sprite, and extraPages grows along with the entries that need a page of their own.
    std::vector<Entry> entries;
    std::vector<std::vector<int>> spriteFrames(sprites.size());
    std::vector<std::string> extraPages;  // PNG pages as hex, after the colour pages
    int glyphPage = -1;
    for (size_t s = 0; s < sprites.size(); ++s) {
        const SpriteSpec& spec = sprites[s];
        for (int f = 0; f < spec.frames; ++f) {
            // The order of these tests decides when a sprite has several flags. The page number is
            // the count of colour pages plus the place in extraPages, so the first added picture
            // is page 8.
            if (spec.coords) {
                extraPages.push_back(PngHex(spec.width, spec.height, DrawCoordinates(spec.width, spec.height)));
                entries.push_back(
                    {0, 0, spec.width, spec.height, kColourPages + static_cast<int>(extraPages.size()) - 1});
            } else if (spec.noise) {
                extraPages.push_back(PngHex(spec.width, spec.height, DrawNoise(spec.width, spec.height, f)));
                entries.push_back(
                    {0, 0, spec.width, spec.height, kColourPages + static_cast<int>(extraPages.size()) - 1});
            } else if (spec.figure) {
                extraPages.push_back(PngHex(spec.width, spec.height, DrawFigure(spec.width, spec.height, f)));
                entries.push_back(
                    {0, 0, spec.width, spec.height, kColourPages + static_cast<int>(extraPages.size()) - 1});
            } else if (spec.filled) {
                extraPages.push_back(
                    PngHex(spec.width, spec.height, DrawTile(spec.width, spec.height, spec.fill, spec.edged)));
                entries.push_back(
                    {0, 0, spec.width, spec.height, kColourPages + static_cast<int>(extraPages.size()) - 1});
            } else if (spec.lut) {
                extraPages.push_back(PngHex(spec.width, spec.height, DrawFalloff(spec.width, spec.height)));
                entries.push_back(
                    {0, 0, spec.width, spec.height, kColourPages + static_cast<int>(extraPages.size()) - 1});
            } else if (spec.glyphs) {
                const int pageW = 16 * spec.width, pageH = 6 * spec.height;
                // The page is drawn once, with the cell size of the first glyph sprite. Later
                // glyph sprites are cut from the same page, so they need the same cell size. Its
                // 16 by 6 cells have room for 96 glyphs.
                if (glyphPage < 0) {
                    extraPages.push_back(PngHex(pageW, pageH, DrawGlyphs(spec.width, spec.height, pageW, pageH)));
                    glyphPage = kColourPages + static_cast<int>(extraPages.size()) - 1;
                }
                entries.push_back({(f % 16) * spec.width, (f / 16) * spec.height, spec.width, spec.height, glyphPage});
            } else {
                // A plain frame is cut from the corner of a shared page of 128 by 128, so a larger
                // sprite needs one of the flags that give it its own picture.
                if (spec.width > kColourPageSide || spec.height > kColourPageSide) {
                    throw BuildError("sprite " + std::to_string(s) + " is larger than a colour page");
                }
                // Each frame moves on to the next colour: frames 0 to 3 of sprite 5 use pages 5,
                // 6, 7 and 0, so an animation is visible as a change of colour.
                entries.push_back({0, 0, spec.width, spec.height, static_cast<int>((s + f) % kColourPages)});
            }
            spriteFrames[s].push_back(static_cast<int>(entries.size()) - 1);
        }
    }
    describe::BeginChunk(d, "TPAG");
    describe::BeginList(d, "entries");
    for (const Entry& e : entries) {
        d.Open("{}");
        d.Field("x", e.x);
        d.Field("y", e.y);
        d.Field("w", e.w);
        d.Field("h", e.h);
        d.Field("page", e.page);
        d.Close("{}");
    }
    describe::EndList(d);
    describe::EndChunk(d);
    describe::BeginChunk(d, "TXTR");
    describe::BeginList(d, "pages");
    // The colour pages have to be written first and the extra pages in the order they were made,
    // since the entries above already refer to them by number.
    for (int p = 0; p < kColourPages; ++p) {
        d.Open("{}");
        d.Key("image");
        d.Open("{}");
        d.Field("width", kColourPageSide);
        d.Field("height", kColourPageSide);
        d.Field("shape", "rect");
        d.Field("colour", kColours[p]);
        d.Field("background", "0xFF202020");
        d.Close("{}");
        d.Close("{}");
    }
    for (const std::string& hex : extraPages) {
        d.Open("{}");
        d.Field("hex", hex);
        d.Close("{}");
        d.Newline();
    }
    describe::EndList(d);
    describe::EndChunk(d);

    std::vector<describe::Sprite> records;
    for (size_t s = 0; s < sprites.size(); ++s) {
        const SpriteSpec& spec = sprites[s];
        records.push_back({spec.width, spec.height, spec.originX, spec.originY, 1, spriteFrames[s]});
    }
    describe::WriteSprites(d, records);
}

// Shaders: our own GLSL 330 programs in the two texts this back end builds. Timelines: the train's
// moments a second apart, the lightning's quick flashes. The lightning's moment 2 changes room and
// no moment runs while that change is pending, so its owner is persistent (objects.txt) and its
// last three moments follow on the first steps in the new room.
void WriteShadersAndTimelines(const Manifest& m, const std::string& shaderDir, DescriptionText& d) {
    // All shaders share this one vertex text. The fragment texts are read by number, from 0 up to
    // the manifest's count, and a file that cannot be read stops the build.
    const std::string vertex = ReadText(shaderDir + "/vertex.vsh");
    std::vector<describe::Shader> shaders;
    for (int i = 0; i < m.resources.at("shaders"); ++i) {
        shaders.push_back({vertex, ReadText(shaderDir + "/" + std::to_string(i) + ".fsh")});
    }
    describe::WriteShaders(d, shaders, true);

    // Rows follow the manifest's timelines and columns their moments: seven for the train, six for
    // the lightning. They are read by position without a check, so a timeline or moment added to
    // the manifest needs its step here too.
    const std::vector<std::vector<int>> steps = {{60, 120, 180, 240, 300, 360, 420}, {0, 1, 30, 31, 32, 33}};
    std::vector<describe::Timeline> timelines;
    for (size_t t = 0; t < m.timelines.size(); ++t) {
        timelines.push_back({m.timelines[t].first, {}});
        for (size_t i = 0; i < m.timelines[t].second.size(); ++i) {
            timelines.back().moments.push_back({steps[t][i], m.timelines[t].second[i]});
        }
    }
    describe::WriteTimelines(d, timelines);
}

void WriteObjects(const Manifest& m, const std::vector<ObjectSettings>& objects, DescriptionText& d) {
    std::vector<describe::Object> records;
    for (size_t o = 0; o < m.objects.size(); ++o) {
        const ObjectSettings& s = objects[o];
        // The record takes the address of solid, not a copy, so the settings have to stay alive
        // and in place until WriteObjects has returned.
        describe::Object record{m.objects[o], s.sprite, s.mask,       s.parent, s.depth,
                                s.visible,    &s.solid, s.persistent, {},       {}};
        for (const Event& e : m.events[o]) record.events.push_back({e.type, e.subtype, e.code});
        records.push_back(std::move(record));
    }
    describe::WriteObjects(d, records);
}

// Rooms: view 0 the size of the window, every placed instance on "Instances" (or the instance
// layer its line names), and the named layers the code addresses.
void WriteRooms(const Manifest& m, const std::vector<DataRoom>& rooms, DescriptionText& d) {
    describe::BeginChunk(d, "ROOM");
    describe::BeginList(d, "rooms");
    // Ids run on from room to room and do not start over, so no two instances in the game share
    // one.
    int id = 100001;
    for (size_t r = 0; r < rooms.size(); ++r) {
        const DataRoom& room = rooms[r];
        describe::BeginRoom(d, {m.rooms[r].name, room.width, room.height, m.rooms[r].code});
        describe::BeginList(d, "views");
        d.Open("{}");
        d.Field("visible", true);
        d.Field("width", 1920);
        d.Field("height", 1080);
        d.Field("port_width", 1920);
        d.Field("port_height", 1080);
        d.Close("{}");
        describe::EndList(d);
        // Kept so that the layers below can work out ids: instance i of the room has this id plus
        // i, as the loop hands them out in the same order.
        const int firstId = id;
        describe::BeginList(d, "instances");
        int grid = 0;
        for (const Placed& placed : room.instances) {
            int x = placed.x, y = placed.y;
            if (!placed.positioned) {  // a grid of 64-pixel cells from the top left
                // A room 640 wide has nine cells in a row, so the tenth instance goes to x 32, y
                // 96. The lower limit of 1 keeps the division valid in rooms narrower than 128
                // pixels.
                const int perRow = std::max(1, room.width / 64 - 1);
                x = 32 + (grid % perRow) * 64;
                y = 32 + (grid / perRow) * 64;
                ++grid;
            }
            d.Open("{}");
            d.Field("id", id++);
            d.Field("object", placed.object);
            d.Field("x", x);
            d.Field("y", y);
            // Both scales are written if either differs from 1; otherwise they are left out.
            if (placed.xscale != 1 || placed.yscale != 1) {
                d.Field("xscale", placed.xscale);
                d.Field("yscale", placed.yscale);
            }
            d.Field("creation_code", placed.code);
            d.Field("pre_create_code", placed.preCreate);
            d.Close("{}");
        }
        describe::EndList(d);
        describe::BeginList(d, "layers");
        int layerId = 1;
        for (const Layer& layer : room.layers) {
            describe::BeginLayer(d, layer.name, layerId++, layer.kind.c_str(), layer.depth);
            d.Field("visible", layer.visible);
            if (layer.kind == "instances") {
                std::vector<int> ids;
                for (size_t i = 0; i < room.instances.size(); ++i) {
                    // Instances are matched to the layer by name and listed in room order.
                    if (room.instances[i].layer == layer.name) ids.push_back(firstId + static_cast<int>(i));
                }
                describe::EndInstanceLayer(d, ids);
                // Instance layers are finished by their own helper, so the loop moves on before
                // the Close that ends the other kinds.
                continue;
            }
            if (layer.kind == "background") {
                // A layer without a picture is not shown: an element without a sprite would fill
                // the room with its colour and hide everything behind and under it.
                d.Key("background");
                d.Open("{}");
                d.Field("sprite", layer.sprite);
                d.Field("visible", layer.sprite >= 0);
                if (layer.sprite >= 0) {
                    d.Field("htiled", true);
                    d.Field("vtiled", true);
                }
                d.Close("{}");
            }
            d.Close("{}");
        }
        describe::EndList(d);
        describe::EndRoom(d);
    }
    describe::EndList(d);
    describe::EndChunk(d);
}

// The order of these calls is the order of the chunks in the output. They share no state apart
// from the text, and refer to each other's entries by index only.
void Write(const Manifest& m, const std::vector<ObjectSettings>& objects, const std::vector<SpriteSpec>& sprites,
           const std::vector<double>& sounds, const std::vector<DataRoom>& rooms, const std::string& shaderDir,
           DescriptionText& d) {
    describe::BeginDescription(d);
    WriteHeaderAndSounds(m, sounds, rooms, d);
    WriteCodeNames(m, d);
    WritePicturesAndSprites(sprites, d);
    WriteShadersAndTimelines(m, shaderDir, d);
    WriteObjects(m, objects, d);
    WriteRooms(m, rooms, d);
    describe::EndDescription(d);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(
            "usage: make-second-description [--debug] DATA_DIR OUTPUT.json\n  writes the second game's stand-in data "
            "description from its data folder\n",
            stdout);
        return 0;
    }
    // With three arguments the first has to be --debug; anything else there falls through to the
    // usage message and exit code 2. A build that fails gives 1, so a caller can tell the two
    // apart.
    const bool debug = argc == 4 && std::strcmp(argv[1], "--debug") == 0;
    if (argc != 3 && !debug) {
        std::fprintf(stderr, "usage: make-second-description [--debug] DATA_DIR OUTPUT.json\n");
        return 2;
    }
    // Counting from the end finds both paths with or without the option.
    const std::string data = argv[argc - 2];
    const char* output = argv[argc - 1];
    try {
        Manifest manifest;
        // Objects come before rooms, because checking what a room places follows the objects'
        // parents. Positions are filled in after all rooms have been read and checked.
        const std::vector<ObjectSettings> objects = ReadObjects(manifest, data + "/objects.txt");
        const std::vector<SpriteSpec> sprites = ReadSprites(manifest.resources.at("sprites"), data + "/sprites.txt");
        const std::vector<double> sounds = ReadSounds(manifest.resources.at("sounds"), data + "/sounds.txt");
        std::vector<DataRoom> rooms = ReadRooms(manifest, objects, data + "/rooms.txt", debug);
        for (DataRoom& room : rooms) LayOutUnpositioned(manifest, objects, room);
        DescriptionText text;
        Write(manifest, objects, sprites, sounds, rooms, data + "/shaders", text);
        // The description is built up in memory and written at the end, so an error in the data
        // leaves an existing output file as it was.
        if (!text.WriteFile(output)) {
            std::fprintf(stderr, "make-second-description: cannot write %s\n", output);
            return 1;
        }
    } catch (const BuildError& error) {
        std::fprintf(stderr, "make-second-description: %s\n", error.what());
        return 1;
    }
    return 0;
}

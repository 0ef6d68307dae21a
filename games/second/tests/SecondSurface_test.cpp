// test-runs: parts
// The main level in the running game: which placed instance carries which code, what the code of
// its lights, scenery, sound sources, camera and screen zones and special instances leaves in them
// once the room has started, and what those settings then do. The numbers n are the level's code
// numbers (the n-th placed instance that carries code).
// test-timeout: 900
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Graphics/VertexBuffer.h"
#include "games/second/lights/LightCode.h"
#include "games/second/testing/SecondRoomsFixture.h"
#include "games/second/tests/SecondGameTesting.h"

using namespace secondgame;
using namespace secondgame::lights;

namespace {

// "5,151,166-169" as numbers.
std::vector<int> Numbers(const char* text) {
    // Each comma-separated part is a single number or a range with both ends included, and order
    // is kept: "5,151,166-169" gives 5, 151, 166, 167, 168, 169. Repeated numbers are not dropped,
    // so a caller that cares must look for them itself.
    std::vector<int> numbers;
    std::stringstream list(text);
    for (std::string part; std::getline(list, part, ',');) {
        // The first dash is taken as the range sign, so negative numbers cannot be written: "-5"
        // would leave an empty text before the dash, and std::stoi throws on that. Without a dash,
        // substr gets npos as its length and returns the whole part, and first and last become the
        // same number.
        const size_t dash = part.find('-');
        const int first = std::stoi(part.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
        for (int n = first; n <= last; ++n) numbers.push_back(n);
    }
    return numbers;
}

// These six lists split the code numbers 0 to 568 among them, 138 + 187 + 84 + 75 + 55 + 30 = 569,
// so a number moved into one list has to leave another. Where a list is broken over two literals,
// the first must end in a comma: without it "426" and "471" would join into 426471.
const char* const kLights =
    "39-81,84,99-138,144-150,153-158,160-165,170,171,173-177,250,252-257,297-300,311,315-320,329,368,416,418,424-426,"
    "471,542,543";
const char* const kScenery =
    "5,151,152,166-169,179-241,246,248,249,278-286,321,326-328,330,357,373-408,427-431,433-470,472-491";
const char* const kSources =
    "0-4,12,13,15,16,18-20,82,83,85,143,159,172,178,251,274,287-291,293,412,413,415,417,419-423,493-495,497-539,541,"
    "544";
const char* const kCameraZones = "258-273,277,294-296,307-310,312-314,339-356,358-367,545-547,552-568";
const char* const kScreenZones = "6-11,14,21-38,86-98,275,276,301-306,331-338,414";
const char* const kSpecials = "17,139-142,242-245,247,292,322-325,369-372,409-411,432,492,496,540,548-551";

// Helpers shared by the tests below. Instances are looked up by code number, their settings are
// read as instance variables, and zones, doors and followers are tried out with the rest of the
// level put to sleep. A looked-up instance belongs to the present visit to the room, so tests that
// enter the level again look it up again.
class SecondSurface : public SecondRoomsTest {
protected:
    void EnterLevel() { Enter(room::surfaceRoom); }
    static double Object(CInstance* instance) { return instance->objectIndex; }
    static double Id(CInstance* instance) { return Get(instance, BV_id); }
    // Accepts the object itself or a descendant of it. The direct comparison is needed because
    // object_is_ancestor does not count an object as its own ancestor.
    static bool IsA(CInstance* instance, int ancestor) {
        const double object = Object(instance);
        if (object == ancestor) return true;
        return ScriptValue_ToReal(CallBuiltin("object_is_ancestor", {R(object), R(ancestor)})) > 0.5;
    }
    // Reads an entry of the list the light keeps in VAR_light, where the field number is the
    // position in that list. Var on the same light reads the setting instead, so comparing the two
    // shows that the settings reached the built light.
    static double Field(CInstance* light, int32_t field) {
        return ScriptValue_ToReal(CallBuiltin("ds_list_find_value", {Slot(light, VAR_light), R(field)}));
    }
    // Leaves only the player, the controller and the given instances active.
    void KeepOnly(const std::vector<CInstance*>& keep) {
        // The ids are noted before Quieten, and the instances are then woken by id, one call for
        // each. The flush stands after the last of these calls so that it covers them all before
        // the test goes on.
        std::vector<double> ids;
        for (CInstance* instance : keep) ids.push_back(Id(instance));
        Quieten();
        for (double id : ids) CallBuiltin("instance_activate_object", {R(id)});
        Room_FlushDeferredLists();
    }
    // The player's feet in the middle of an instance's box.
    void PutPlayerIn(CInstance* instance) {
        const double left = Get(instance, BV_bbox_left), right = Get(instance, BV_bbox_right);
        const double top = Get(instance, BV_bbox_top), bottom = Get(instance, BV_bbox_bottom);
        // Rounding down gives whole coordinates, and the y put in lies 12 below the middle of the
        // box. A box from 100 to 163 across and 200 to 263 down puts the player at x = 131 and y =
        // 231 + 12 = 243.
        PutPlayer(std::floor((left + right) / 2), std::floor((top + bottom) / 2) + 12);
    }
};

// ---- Counts and binding ------------------------------------------------------------------------

// The level carries 569 instances with code, bound in order right after the room's own code; each
// family holds the numbers of its kind and only objects of that kind.
TEST_F(SecondSurface, CodeIsBoundInInstanceOrderToItsFamilies) {
    DrawNoPixels();
    EnterLevel();
    const CCode* roomCode = Code_GetCode(Room_Current()->creationCode);
    // Assertions rather than expectations, because the lines below dereference both pointers.
    ASSERT_NE(roomCode, nullptr);
    ASSERT_NE(roomCode->compiled, nullptr);
    EXPECT_EQ(std::string(roomCode->compiled->name), "zsl_Room_surfaceRoom_Create");
    // The room's own code has unit 598, which is why the count over the instances starts at 599
    // and why a code number n is the unit index minus 599.
    EXPECT_EQ(roomCode->index, 598);
    // Placements keep code units; one without code has the unit of no function.
    auto compiledUnit = [](int32_t unit) -> const CCode* {
        // A negative unit means no code at all, and a unit that exists may still have no compiled
        // function. Both come back as null, so the loop can treat them alike.
        const CCode* code = unit >= 0 ? Code_GetCode(unit) : nullptr;
        return code && code->compiled ? code : nullptr;
    };
    int creates = 0, preCreates = 0, next = 599;
    for (const RoomInstanceRecord& record : Room_Current()->placements->instances) {
        const CCode* create = compiledUnit(record.creationCode);
        const CCode* preCreate = compiledUnit(record.preCreateCode);
        // An instance without code is passed over without raising the counter. The numbers
        // therefore count the instances that carry code and are not positions in the room's
        // placement list.
        if (!create && !preCreate) continue;
        EXPECT_FALSE(create && preCreate) << "one function an instance";
        const CCode* unit = create ? create : preCreate;
        const std::string name = unit->compiled->name;
        // The counter still holds this instance's unit here, as it is raised two lines further on.
        // Unit 616, for example, expects the name stem "zsl_RoomCC_surfaceRoom_17_".
        const std::string stem = "zsl_RoomCC_surfaceRoom_" + std::to_string(next - 599) + "_";
        EXPECT_EQ(name, stem + (create ? "Create" : "PreCreate"));
        // The counter goes up inside the check, which evaluates its arguments once. If the check
        // were removed or repeated, the names and units of all later instances would be off.
        EXPECT_EQ(unit->index, next++) << name;
        ++(create ? creates : preCreates);
    }
    EXPECT_EQ(creates, 431);
    EXPECT_EQ(preCreates, 138);
    // The end value follows from the two counts: 431 + 138 = 569 instances, and 599 + 569 = 1168.
    EXPECT_EQ(next, 1168);

    // The number of entries is held beside each list, so a slip in editing a range shows up as a
    // wrong count. An empty object list, as the specials have, accepts any object; most of those
    // are checked one by one further down.
    const struct {
        const char* numbers;
        size_t count;
        std::vector<int> objects;
    } families[] = {
        {kLights, 138, {obj::obj_light}},     {kScenery, 187, {obj::backDraw, obj::backDrawRaw}},
        {kSources, 84, {obj::musicEmitter}},  {kCameraZones, 75, {obj::localCamera}},
        {kScreenZones, 55, {obj::localVars}}, {kSpecials, 30, {}},
    };
    std::set<int> seen;
    for (const auto& family : families) {
        const std::vector<int> numbers = Numbers(family.numbers);
        EXPECT_EQ(numbers.size(), family.count) << family.numbers;
        for (int n : numbers) {
            // The set's insert reports false when the number is already there, which catches a
            // number listed twice in one family as well as one shared by two.
            EXPECT_TRUE(seen.insert(n).second) << n << " in two families";
            CInstance* instance = CodeInstance(n);
            ASSERT_NE(instance, nullptr) << n;
            bool fits = family.objects.empty();
            for (int object : family.objects) fits = fits || IsA(instance, object);
            EXPECT_TRUE(fits) << n << " is object " << Object(instance);
        }
    }
    // 569 different numbers, none of them negative since the parser cannot produce one, with 568
    // as the greatest, can only be 0 to 568 without a gap. The two checks together prove that the
    // families cover the whole level.
    EXPECT_EQ(seen.size(), 569u);
    EXPECT_EQ(*seen.rbegin(), 568);
    // The special instances by the objects their code addresses.
    const struct {
        // This covers 24 of the 30 specials. Numbers 292, 322-325 and 496 are not tied to an
        // object here; their frames and sprite are checked in the test of the specials' settings.
        const char* numbers;
        int object;
    } specials[] = {
        {"17", obj::musicEmitter}, {"139-142,540", obj::oCentralGate},    {"242-245,548-551", obj::mirvoFollow},
        {"247", obj::oCommentary}, {"369-372,409,432", obj::object_door}, {"410,411", obj::obj_bridgeGirlDepth},
        {"492", obj::oTeleport}};
    for (const auto& s : specials)
        for (int n : Numbers(s.numbers)) EXPECT_TRUE(IsA(CodeInstance(n), s.object)) << n;
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// ---- Lights ------------------------------------------------------------------------------------

// The level's lights as given row by row; -1 where a light leaves its object's value.
struct LightRow {
    // One row stands for all the lights in its list, which share the same settings. A null kind
    // means that the light keeps the kind of its own object, as kKeep does for the numeric
    // columns.
    const char* numbers;
    const char* kind;
    double colour, range, intensity, width, shadow, angle, direction;
};
// -1 can mark a kept value because no row sets it. 0 could not, since it is a real setting: many
// rows switch the shadow off with it.
constexpr double kKeep = -1;
// The columns after the kind are colour, range, intensity, width, shadow length, angle and
// direction. Light 43, for example, sets intensity 1.75, shadow length 0 and direction 325 and
// keeps all the rest. The colours are unsigned literals, so they become positive numbers when
// stored as doubles.
const LightRow kGivenLights[] = {
    {"43", nullptr, kKeep, kKeep, 1.75, kKeep, 0, kKeep, 325},
    {"44,45,157,158", nullptr, kKeep, 1800, 1.75, kKeep, kKeep, kKeep, 325},
    {"46,50,55-57,68", nullptr, 0xFFFFD4CC, 400, 0.5, kKeep, 0, kKeep, kKeep},
    {"47", "Spot Light", 0xFFFF7FA9, 250, 2.5, kKeep, 0, kKeep, 270},
    {"48,49", nullptr, 0xFFFFFFCC, 400, 0.5, kKeep, 55, kKeep, kKeep},
    {"51-54", nullptr, 0xFFFFFFCC, 400, 0.5, kKeep, 40, kKeep, kKeep},
    {"58-60", nullptr, 0xFFFFE5CC, 400, 0.5, kKeep, 0, kKeep, kKeep},
    {"61-63", nullptr, 0xFFFFF6CC, 400, 0.5, kKeep, 0, kKeep, kKeep},
    {"64-67,69,70", nullptr, 0xFFFFEECC, 400, 0.5, kKeep, 0, kKeep, kKeep},
    {"71", "Spot Light", 0xFFFF7FA9, 250, 3, kKeep, kKeep, kKeep, 270},
    {"72", nullptr, 0xFFCCEDFF, 200, 1, kKeep, 60, kKeep, kKeep},
    {"73", nullptr, 0xFFB2E5FF, 175, 1.2, kKeep, 0, kKeep, kKeep},
    {"74", nullptr, 0xFF99DCFF, 150, 1.4, kKeep, 0, kKeep, kKeep},
    {"75", nullptr, 0xFF7FD4FF, 125, 1.6, kKeep, 0, kKeep, kKeep},
    {"76-78", nullptr, 0xFFFF0055, 768, 2, kKeep, kKeep, kKeep, kKeep},
    {"80", nullptr, kKeep, 50, 0.75, kKeep, kKeep, kKeep, kKeep},
    {"81,416,418,424-426", nullptr, 0xFF0099FF, 100, 2.5, kKeep, kKeep, kKeep, kKeep},
    {"84", nullptr, 0xFFBFFFFF, 550, 0.25, kKeep, 512, kKeep, kKeep},
    {"100,106,108-110,126", nullptr, 0xFFFFC2C2, 450, 1.25, 256, kKeep, kKeep, kKeep},
    {"103-105,107", nullptr, 0xE9FFF3CC, 500, 0.75, kKeep, kKeep, 270, kKeep},
    {"111-125,127-131", nullptr, 0xFFFFC2C2, 250, 1.25, 256, kKeep, kKeep, kKeep},
    {"134", nullptr, 0xFFFDFFBF, 550, 1.3, kKeep, kKeep, 270, kKeep},
    {"137,138", nullptr, 0xFFFDFFBF, 1000, 1, 256, kKeep, kKeep, kKeep},
    {"147-150,160-165", nullptr, 0xFF0099FF, 100, 2, kKeep, 0, kKeep, kKeep},
    {"153", nullptr, 0xFF0099FF, 100, 2.5, kKeep, 20, kKeep, kKeep},
    {"154,155", nullptr, 0xFF0099FF, 100, 2.5, kKeep, 0, kKeep, kKeep},
    {"156", nullptr, 0xFF0099FF, 100, 2.5, kKeep, 40, kKeep, kKeep},
    {"170", nullptr, 0xE9FFFFF9, 2500, 1, kKeep, 25, kKeep, 270},
    {"171", nullptr, kKeep, 1000, 1.5, 256, 0, kKeep, kKeep},
    {"173,174", nullptr, 0xFFFF00FF, 500, 2, 256, 0, kKeep, kKeep},
    {"175,176", nullptr, 0xFFFFFF00, 500, 2, 256, 0, kKeep, kKeep},
    {"255", nullptr, 0xFFFFAA99, kKeep, kKeep, kKeep, 0, kKeep, kKeep},
    {"297", nullptr, 0xFFFFEDCC, 500, 1.3, kKeep, 100, kKeep, kKeep},
    {"299", nullptr, kKeep, kKeep, 0.75, kKeep, kKeep, kKeep, kKeep},
    {"300", nullptr, 0xFFFFFFFF, 2000, kKeep, kKeep, kKeep, kKeep, kKeep},
    {"311", nullptr, 0xFFFFFAF2, kKeep, 2, 512, kKeep, kKeep, 90},
    {"315", nullptr, 0xFFFFFCF2, kKeep, 0.6, kKeep, kKeep, kKeep, kKeep},
    {"316", nullptr, 0xFFFFBFD5, kKeep, 0.5, kKeep, kKeep, kKeep, kKeep},
    {"317", nullptr, kKeep, kKeep, 1, kKeep, kKeep, 45, 270},
    {"320", nullptr, kKeep, 1500, 0.25, kKeep, 0, kKeep, kKeep},
    {"329", nullptr, 0xE9FFE9E5, 750, 1, kKeep, kKeep, kKeep, 245},
    {"368", "Spot Light", 0xFF7F717F, 1500, 0.9, kKeep, 0, kKeep, 270},
    {"471", nullptr, 0xE9FF947F, 1800, 1.75, kKeep, kKeep, kKeep, 225},
};

// What a light's own object sets before its code runs.
struct LightDefaults {
    // Holds just the values that differ from one light object to another. Range 768, intensity
    // 1.3, shadow length 512 and direction 0 are the same for all of them and stand directly in
    // the test that uses this.
    const char* kind;
    double colour, angle, width;
};
LightDefaults DefaultsOf(CInstance* light) {
    // The switch goes by the exact object and not by ancestry. An object derived from the spot
    // light would fall through to the point light's values and would need a case of its own.
    switch (light->objectIndex) {
        case obj::obj_spot_light: return {"Spot Light", 0xE9FFFFFF, 45, 256};
        case obj::obj_area_light: return {"Area Light", 0xFF02FFAA, 0, 256};
        case obj::obj_line_light: return {"Line Light", 0xFF2C02FF, 0, 512};
        case obj::obj_directional_light: return {"Directional Light", 0xFFFFFFFF, 0, 256};
        default: return {"Point Light", 0xFFFFFFFF, 0, 256};
    }
}

// Every given light holds its settings over its object's defaults, colours as positive 64-bit
// integers; the kind decides what the light is, whatever its object.
TEST_F(SecondSurface, LightsHoldTheirSettingsOverTheirObjectsDefaults) {
    DrawNoPixels();
    EnterLevel();
    // Counts lights and not table rows, since a row may stand for many lights.
    int rows = 0;
    for (const LightRow& row : kGivenLights) {
        for (int n : Numbers(row.numbers)) {
            SCOPED_TRACE("light " + std::to_string(n));
            ++rows;
            CInstance* light = CodeInstance(n);
            ASSERT_NE(light, nullptr);
            const LightDefaults own = DefaultsOf(light);
            const ScriptValue& colour = Slot(light, VAR_Light_Color);
            // Only a colour given by a row has to be a 64-bit integer. For a kept colour the kind
            // is compared with itself, so the check passes whatever type the object used.
            EXPECT_EQ(colour.kind, row.colour == kKeep ? colour.kind : VALUE_INT64);
            EXPECT_EQ(ScriptValue_ToReal(colour), row.colour == kKeep ? own.colour : row.colour);
            EXPECT_EQ(Var(light, VAR_Light_Range), row.range == kKeep ? 768 : row.range);
            EXPECT_EQ(Var(light, VAR_Light_Intensity), row.intensity == kKeep ? 1.3 : row.intensity);
            EXPECT_EQ(Var(light, VAR_Light_Width), row.width == kKeep ? own.width : row.width);
            EXPECT_EQ(Var(light, VAR_Light_Shadow_Length), row.shadow == kKeep ? 512 : row.shadow);
            EXPECT_EQ(Var(light, VAR_Light_Angle), row.angle == kKeep ? own.angle : row.angle);
            EXPECT_EQ(Var(light, VAR_Light_Direction), row.direction == kKeep ? 0 : row.direction);
            EXPECT_STREQ(ScriptValue_GetCString(&Slot(light, VAR_Light_Type)), row.kind ? row.kind : own.kind);
            // The light built from them.
            EXPECT_EQ(Field(light, LIGHT_COLOR), ScriptValue_ToReal(colour));
            // The list entries are compared with the instance variables and not with the table
            // again. The table has just been checked against the variables, so this shows that the
            // light was built after its code had run and not from the object's defaults.
            EXPECT_EQ(Field(light, LIGHT_RANGE), Var(light, VAR_Light_Range));
            EXPECT_EQ(Field(light, LIGHT_SHADOW_LENGTH), Var(light, VAR_Light_Shadow_Length));
        }
    }
    // Together with the 27 lights of the test for chosen values this makes up the 138 lights of
    // the level. A light moved from one table to the other changes this number.
    EXPECT_EQ(rows, 111);
    // The spot lights by their settings keep their object's cone: 0 for a plain light, 45 for a spot.
    for (int n : {47, 71, 368}) {
        CInstance* light = CodeInstance(n);
        EXPECT_EQ(Field(light, LIGHT_TYPE), LIGHT_TYPE_SPOT) << n;
        EXPECT_EQ(Field(light, LIGHT_ANGLE), DefaultsOf(light).angle) << n;
    }
    // A colour keeps its upper half zero; the fourth byte is the fourth component.
    const struct {
        uint32_t colour;
        double fourth;
    } colours[] = {{0xFFFFE9E5u, 1.0}, {0xE9FFE9E5u, 233.0 / 255}};
    // The top byte decides the fourth component: 0xFF gives 255 / 255 = 1, and 0xE9 is 233, which
    // gives 233 / 255, about 0.914. Light 132 has the first of these colours and light 329 the
    // second.
    for (const auto& c : colours) {
        int found = 0;
        for (int n : Numbers(kLights)) {
            CInstance* light = CodeInstance(n);
            if (ScriptValue_ToReal(Slot(light, VAR_Light_Color)) != c.colour) continue;
            ++found;
            // The stored integer is read directly, because sign extension would show here. Taken
            // as a signed 32-bit number, 0xFFFFE9E5 would be -5659 and not 4294961637.
            EXPECT_EQ(Slot(light, VAR_Light_Color).v64, static_cast<int64_t>(c.colour));
            const int64_t word = static_cast<int64_t>(Field(light, LIGHT_COLOR));
            EXPECT_DOUBLE_EQ(static_cast<double>((word >> 24) & 0xFF) / 255, c.fourth);
        }
        // Without this count the loop could find no light of the colour and pass without having
        // checked anything.
        EXPECT_GT(found, 0) << std::hex << c.colour;
    }
    // The same number as 0xFFFFE9E5, written in decimal to pin down the positive value itself.
    EXPECT_EQ(ScriptValue_ToReal(Slot(CodeInstance(132), VAR_Light_Color)), 4294961637.0);
    // Shadow lengths: 512 for light 84, none for the 46 lights that set 0.
    int none = 0;
    // The comparison adds 1 for each light whose built list holds a shadow length of 0. Of the 46,
    // 43 stand in the table of given lights, and the other three are lights 177, 252 and 253.
    for (int n : Numbers(kLights)) none += Field(CodeInstance(n), LIGHT_SHADOW_LENGTH) == 0;
    EXPECT_EQ(none, 46);
    EXPECT_EQ(Field(CodeInstance(84), LIGHT_SHADOW_LENGTH), 512);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The lights whose values were chosen for this level stay inside their group's bounds, with a
// colour among the level's colours.
TEST_F(SecondSurface, ChosenLightsLieWithinTheirGroups) {
    DrawNoPixels();
    EnterLevel();
    // The colours a chosen light may have, full 32-bit words with the top byte included.
    // 0xFFFFE9E5 and 0xE9FFE9E5 are two different entries.
    const std::set<uint32_t> palette = {
        0xFFFFC2C2, 0xFF0099FF, 0xFFFFD4CC, 0xFFFFEECC, 0xFFFFFFCC, 0xE9FFF3CC, 0xFFFDFFBF, 0xFFFF0055,
        0xFFFFE5CC, 0xFFFFF6CC, 0xFF00FFFF, 0xFFFF00FF, 0xFFFF7FA9, 0xFFFFC9BF, 0xFFFFE7E2, 0xFFFFE9E5,
        0xFFFFFF00, 0xE9FF947F, 0xE9FFE9E5, 0xE9FFFFF9, 0xFF3F7F00, 0xFF7F717F, 0xFF7FD4FF, 0xFF99DCFF,
        0xFFA900FF, 0xFFB2E5FF, 0xFFBFE9FF, 0xFFBFFFFF, 0xFFCCEDFF, 0xFFCCFFCC, 0xFFD8FFB2, 0xFFE7FFE5,
        0xFFF6FFCC, 0xFFF8FF32, 0xFFFBFF99, 0xFFFDFFCC, 0xFFFF7FFF, 0xFFFF937F, 0xFFFFAA99, 0xFFFFBFD5,
        0xFFFFBFDF, 0xFFFFEDCC, 0xFFFFFAF2, 0xFFFFFCF2, 0xFFFFFFBF, 0xFFFFFFFF};
    // These 27 lights are the ones that the table of given lights leaves out. Range and intensity
    // may lie anywhere between the bounds, ends included, while width and shadow length must match
    // exactly. The flag tells whether the light sets a colour.
    const struct {
        const char* numbers;
        bool colour;
        double rangeLow, rangeHigh, intensityLow, intensityHigh, width, shadow;
    } groups[] = {
        {"39-42,99,101,102,132,133,135,136,144-146", true, 450, 1000, 0.5, 1.5, 256, 512},
        {"177,252,253", true, 100, 800, 0.75, 1.5, 256, 0},
        {"254,256,257,318,319,542,543", true, 100, 2000, 0.25, 2.5, 256, 512},
        {"79,250,298", false, 250, 2000, 0.75, 1.5, 256, 512},
    };
    for (const auto& g : groups) {
        for (int n : Numbers(g.numbers)) {
            SCOPED_TRACE("light " + std::to_string(n));
            CInstance* light = CodeInstance(n);
            const double colour = ScriptValue_ToReal(Slot(light, VAR_Light_Color));
            // A light that sets a colour must take one from the palette; one that sets none must
            // still show its object's default. The cast loses nothing, as the colours are positive
            // and fit in 32 bits.
            if (g.colour)
                EXPECT_EQ(palette.count(static_cast<uint32_t>(colour)), 1u);
            else
                EXPECT_EQ(colour, DefaultsOf(light).colour);
            EXPECT_GE(Var(light, VAR_Light_Range), g.rangeLow);
            EXPECT_LE(Var(light, VAR_Light_Range), g.rangeHigh);
            EXPECT_GE(Var(light, VAR_Light_Intensity), g.intensityLow);
            EXPECT_LE(Var(light, VAR_Light_Intensity), g.intensityHigh);
            EXPECT_EQ(Var(light, VAR_Light_Width), g.width);
            EXPECT_EQ(Var(light, VAR_Light_Shadow_Length), g.shadow);
        }
    }
}

// ---- Scenery -----------------------------------------------------------------------------------

// The scenery's sprites and factors by the level's sprite table, the runs that deepen step by step,
// the rows given one by one, and the alpha of the three faded layers only.
TEST_F(SecondSurface, SceneryLayersHoldTheirDepthLook) {
    DrawNoPixels();
    EnterLevel();
    // Each sprite with the layers that show it and the span of their two parallax factors. Equal
    // low and high bounds mean one fixed value. The lists hold all 187 scenery numbers, which the
    // count after the loop confirms.
    const struct {
        int sprite;
        const char* numbers;
        double horLow, horHigh, verLow, verHigh;
    } sprites[] = {
        {57, "321", -0.01, -0.01, 0, 0},
        {179, "5,152,470", 2.74, 2.8, -0.08, 1.25},
        {181, "188-237,278-286,433-466", 2.1, 2.99, 1.01, 1.415},
        {182, "151", 0.015, 0.015, -0.03, -0.03},
        {183, "168,183-186,246,468,484", 0.025, 2, -0.25, 0.05},
        {184, "167,467", 0.15, 1.25, -0.75, 0.2},
        {185, "166", 0.2, 0.2, 0.3, 0.3},
        {186, "180-182,239-241,249,326-328,428-430,473-475,477-479,481-483,486-491", 2.04, 2.9, 0.1, 2.97},
        {187, "179", 2.97, 2.97, 2.99, 2.99},
        {188, "427,469", 2.97, 3, -0.05, 2.99},
        {189, "187,480", 2.97, 2.97, 2.99, 2.99},
        {190, "238,431", 3, 3, -0.5, -0.1},
        {191, "248", 3, 3, 3, 3},
        {192, "169,330", 0.75, 2.99, -0.1, 0.1},
        {193, "357", 0.75, 0.75, 0.45, 0.45},
        {194, "373-402", 2.7, 2.99, 1.315, 1.415},
        {195, "403-408", 0.05, 0.35, 0, 0},
        {196, "472,476,485", 2.8, 2.8, 0.8, 0.8},
    };
    // Membership is tested by exact equality of doubles, so a scale must be one of these values as
    // written, not a rounded result near it.
    const std::set<double> scales = {0.1,  0.2, 0.25, 0.3, 0.35, 0.4, 0.49, 0.5, 0.55,
                                     0.65, 0.7, 0.75, 0.8, 0.85, 0.9, 0.95, 1};
    int count = 0;
    for (const auto& s : sprites) {
        for (int n : Numbers(s.numbers)) {
            SCOPED_TRACE("scenery " + std::to_string(n));
            ++count;
            CInstance* layer = CodeInstance(n);
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(Var(layer, VAR_spriteId), s.sprite);
            // The small margin matters at the ends of the spans, where a factor reached by
            // repeated steps of 0.01 or 0.005 may differ from the literal in its last bits.
            EXPECT_GE(Var(layer, VAR_horizontalParallax), s.horLow - 1e-9);
            EXPECT_LE(Var(layer, VAR_horizontalParallax), s.horHigh + 1e-9);
            EXPECT_GE(Var(layer, VAR_verticalParallax), s.verLow - 1e-9);
            EXPECT_LE(Var(layer, VAR_verticalParallax), s.verHigh + 1e-9);
            EXPECT_EQ(scales.count(Var(layer, VAR_scale)), 1u) << Var(layer, VAR_scale);
            // Layers 239, 240 and 241 fade from 0.5 to 0.4. All others must be at 1, so an alpha
            // set by accident on another layer is caught here.
            const double alpha = n == 239 ? 0.5 : n == 240 ? 0.45 : n == 241 ? 0.4 : 1;
            EXPECT_EQ(Var(layer, VAR_alpha), alpha);
            EXPECT_EQ(Slot(layer, VAR_spriteId).kind, VALUE_REAL);
        }
    }
    EXPECT_EQ(count, 187);
    // The runs: factors rise by 0.01 and 0.005 from one instance to the next, at scale 1.
    const struct {
        // Start values for each run. Layer 190 lies two steps into the first run: 2.1 + 0.02 =
        // 2.12 and 1.01 + 0.01 = 1.02. A new run starts where the pattern breaks: layer 393 ends
        // at 2.9 and 1.415, and layer 394 goes on at 2.91 across but falls back to 1.37 down.
        int first, last;
        double hor, ver;
    } runs[] = {{188, 201, 2.1, 1.01},   {202, 205, 2.23, 1.08}, {206, 209, 2.29, 1.11}, {235, 237, 2.27, 1.1},
                {210, 234, 2.66, 1.295}, {278, 286, 2.91, 1.37}, {373, 393, 2.7, 1.315}, {394, 402, 2.91, 1.37},
                {433, 457, 2.66, 1.295}, {458, 466, 2.91, 1.37}};
    for (const auto& run : runs) {
        for (int n = run.first; n <= run.last; ++n) {
            CInstance* layer = CodeInstance(n);
            EXPECT_NEAR(Var(layer, VAR_horizontalParallax), run.hor + 0.01 * (n - run.first), 1e-9) << n;
            EXPECT_NEAR(Var(layer, VAR_verticalParallax), run.ver + 0.005 * (n - run.first), 1e-9) << n;
            EXPECT_EQ(Var(layer, VAR_scale), 1) << n;
        }
    }
    // Rows given one by one: n, sprite, factors, scale.
    const struct {
        // These values are compared exactly, unlike those of the runs, because they are plain
        // literals and not sums.
        const char* numbers;
        double sprite, hor, ver, scale;
    } rows[] = {{"5", 179, 2.75, 1.25, 0.5},
                {"152", 179, 2.74, 1.24, 0.49},
                {"151", 182, 0.015, -0.03, 0.95},
                {"166", 185, 0.2, 0.3, 0.7},
                {"167", 184, 0.15, 0.2, 0.8},
                {"168,183-186", 183, 0.025, 0.05, 0.9},
                {"179", 187, 2.97, 2.99, 0.25},
                {"180", 186, 2.8, 2.82, 0.3},
                {"181", 186, 2.4, 2.45, 0.4},
                {"182", 186, 2.04, 2.02, 0.5},
                {"238", 190, 3, -0.1, 0.25},
                {"239", 186, 2.9, 0.1, 0.3},
                {"240", 186, 2.85, 0.11, 0.35},
                {"241", 186, 2.8, 0.12, 0.4},
                {"248", 191, 3, 3, 0.5},
                {"321", 57, -0.01, 0, 1},
                {"403", 195, 0.15, 0, 0.85},
                {"404", 195, 0.1, 0, 0.9},
                {"405", 195, 0.05, 0, 0.95},
                {"467", 184, 1.25, -0.75, 0.5},
                {"472,476,485", 196, 2.8, 0.8, 0.5},
                {"473,477,486,489", 186, 2.7, 0.75, 0.25},
                {"474,478,487,490", 186, 2.5, 0.65, 0.35},
                {"475,479,488,491", 186, 2.25, 0.5, 0.5}};
    for (const auto& row : rows) {
        for (int n : Numbers(row.numbers)) {
            CInstance* layer = CodeInstance(n);
            EXPECT_EQ(Var(layer, VAR_spriteId), row.sprite) << n;
            EXPECT_EQ(Var(layer, VAR_horizontalParallax), row.hor) << n;
            EXPECT_EQ(Var(layer, VAR_verticalParallax), row.ver) << n;
            EXPECT_EQ(Var(layer, VAR_scale), row.scale) << n;
        }
    }
}

// ---- Sound sources -----------------------------------------------------------------------------

// Every source loops the sound of its row, from the step after the room's instances were made; the
// sounds that other rooms lowered start at pitch 1; destroying one of the 23 sources of sound 35
// stops all of them, since a source stops its sound by index.
TEST_F(SecondSurface, SourcesLoopTheirSoundsFromTheStepAfterTheRoomStarts) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    // The level is entered by hand in this test, because the sounds have to be lowered before the
    // room starts and the first step inside it has to be seen on its own.
    ASSERT_FALSE(Step(2)) << Console();
    for (const auto& lowered : {std::pair<double, double>{5, 0.5}, {14, 0.25}, {40, 0.1}})
        CallBuiltin("audio_sound_pitch", {R(lowered.first), R(lowered.second)});
    GotoRoom(room::surfaceRoom);
    // One step and no more: it changes the room and creates the sources but does not yet start
    // their sounds. With a second step here, the checks below for silence before the sources'
    // first step would fail.
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Room(), room::surfaceRoom);
    // The position of the rows matters, as sound 35 is picked out by its index 20 below. A row put
    // in before it would shift that index. Source 17 is missing because its sound depends on the
    // story and has a test of its own.
    const struct {
        int sound;
        const char* numbers;
    } sounds[] = {{0, "0"},
                  {1, "1"},
                  {2, "2,539,541"},
                  {3, "3,510"},
                  {4, "4"},
                  {5, "274,511"},
                  {11, "20,514"},
                  {12, "19,513"},
                  {13, "143,512"},
                  {14, "172"},
                  {15, "178"},
                  {16, "251"},
                  {17, "412"},
                  {22, "423"},
                  {23, "422"},
                  {30, "530"},
                  {31, "415,531"},
                  {32, "12,13,518"},
                  {33, "495,508,521"},
                  {34, "15,533"},
                  {35, "16,18,85,289-291,293,498-505,507,522-526,528,529"},
                  {36, "82,493,516"},
                  {37, "494,506,515,517,527,532,534"},
                  {38, "83,419,421"},
                  {39, "159,417,420"},
                  {40, "287,497,519"},
                  {41, "288"},
                  {42, "413,544"},
                  {43, "509,520"},
                  {44, "535"},
                  {45, "537"},
                  {46, "536"},
                  {47, "538"}};
    int sources = 0;
    for (const auto& s : sounds) {
        for (int n : Numbers(s.numbers)) {
            ++sources;
            CInstance* source = CodeInstance(n);
            EXPECT_EQ(Var(source, VAR_soundId), s.sound) << n;
            EXPECT_EQ(Slot(source, VAR_soundId).kind, VALUE_REAL) << n;
        }
        EXPECT_FALSE(Playing(s.sound)) << "sound " << s.sound << " before the sources' first step";
    }
    EXPECT_EQ(sources, 84);
    // Makes sure that index 20 is still the row of sound 35 with its 23 sources, on which the
    // destruction at the end of the test rests.
    ASSERT_EQ(Numbers(sounds[20].numbers).size(), 23u);
    // The pitch is already back at 1 while nothing is playing yet, so entering the room restores
    // it and not the start of the sounds. It is read again after the next step to show that
    // starting the sounds leaves it alone.
    for (int sound : {5, 14, 40}) EXPECT_EQ(Pitch(sound), 1) << sound;

    ASSERT_FALSE(Step(1)) << Console();
    for (const auto& s : sounds) EXPECT_TRUE(Playing(s.sound)) << "sound " << s.sound;
    for (int sound : {5, 14, 40}) EXPECT_EQ(Pitch(sound), 1) << sound;

    // Source 498 is one of those that play sound 35. Sound 37 serves as the control: it has to go
    // on, which shows that the silence is limited to the destroyed source's sound.
    CallBuiltin("instance_destroy", {R(Id(CodeInstance(498)))});
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(Playing(35)) << "the other 22 sources of sound 35 stop with the one destroyed";
    EXPECT_TRUE(Playing(37));
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// ---- Camera zones ------------------------------------------------------------------------------

// The telling zones hold their triples; every zone's values come from the level's value sets.
TEST_F(SecondSurface, CameraZonesHoldTheirOffsetsAndSpeeds) {
    DrawNoPixels();
    EnterLevel();
    // Zones checked with their exact horizontal offset, vertical offset and speed. The sets
    // further down check the remaining zones more loosely, value by value, without saying which
    // values belong together.
    const struct {
        const char* numbers;
        double hor, ver, speed;
    } telling[] = {{"258", 0, 1, 0.025},           {"262", 0, 0.45, 0.005},     {"268", 1, 0.5, 0.002},
                   {"309", 0.9, 0.1, 0.002},       {"310", 0.9, 0.9, 0.002},    {"269", 0.6, 0.55, 0.001},
                   {"546", 0.5, 0.8, 0.06},        {"259,557", 0.5, 0.5, 0.01}, {"273,277,342", 0.5, 0.4, 0.05},
                   {"364,366,564", 0.5, 0.4, 0.02}};
    for (const auto& t : telling) {
        for (int n : Numbers(t.numbers)) {
            CInstance* zone = CodeInstance(n);
            EXPECT_EQ(Var(zone, VAR_viewOffsetHor), t.hor) << n;
            EXPECT_EQ(Var(zone, VAR_viewOffsetVer), t.ver) << n;
            EXPECT_EQ(Var(zone, VAR_mySpeed), t.speed) << n;
        }
    }
    const std::set<double> hor = {0, 0.1, 0.2, 0.3, 0.4, 0.45, 0.5, 0.6, 0.7, 0.75, 0.8, 0.9, 1};
    const std::set<double> ver = {0.1, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55, 0.6, 0.65, 0.7, 0.75, 0.8, 0.9, 1};
    const std::set<double> speed = {0.001, 0.002, 0.003, 0.004, 0.005, 0.008, 0.01,
                                    0.02,  0.025, 0.03,  0.04,  0.05,  0.06};
    // A multiset keeps repeated speeds, so each can be counted. The expected counts add up to 75,
    // the number of camera zones, so a zone with a changed speed upsets two of them.
    std::multiset<double> speeds;
    for (int n : Numbers(kCameraZones)) {
        CInstance* zone = CodeInstance(n);
        EXPECT_EQ(hor.count(Var(zone, VAR_viewOffsetHor)), 1u) << n;
        EXPECT_EQ(ver.count(Var(zone, VAR_viewOffsetVer)), 1u) << n;
        EXPECT_EQ(speed.count(Var(zone, VAR_mySpeed)), 1u) << n;
        speeds.insert(Var(zone, VAR_mySpeed));
    }
    // How many zones move at each speed, as the level has them.
    const std::pair<double, size_t> counts[] = {{0.001, 1}, {0.002, 6}, {0.003, 8}, {0.004, 4}, {0.005, 5},
                                                {0.008, 2}, {0.01, 9},  {0.02, 14}, {0.025, 1}, {0.03, 9},
                                                {0.04, 7},  {0.05, 8},  {0.06, 1}};
    for (const auto& c : counts) EXPECT_EQ(speeds.count(c.first), c.second) << c.first;
}

// Inside a zone the offsets close (1 - speed)^k of the difference in k steps; leaving the zone
// keeps them; two overlapping zones both pull in one step, each from where the other left them.
TEST_F(SecondSurface, CameraZonesDrawTheOffsetsTowardTheirOwn) {
    DrawNoPixels();
    EnterLevel();
    // The share of the way covered after 60 steps, 1 - (1 - speed)^60. Speed 0.06 gives 1 -
    // 0.94^60 = 0.976, speed 0.01 gives 0.453 and speed 0.001 gives 0.058.
    const struct {
        int n;
        double closed;
    } cases[] = {{546, 0.976}, {259, 0.453}, {269, 0.058}};
    std::vector<CInstance*> zones;
    for (const auto& c : cases) zones.push_back(CodeInstance(c.n));
    CInstance* second = CodeInstance(557);
    // Zone 557 is added after the three cases, so zones[i] still matches cases[i]. It has to be
    // kept awake from the start because the overlap at the end of the test needs it.
    zones.push_back(second);
    KeepOnly(zones);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("zone " + std::to_string(cases[i].n));
        CInstance* zone = zones[i];
        const double hor = Var(zone, VAR_viewOffsetHor), ver = Var(zone, VAR_viewOffsetVer);
        // The offsets start a known distance below the zone's own, 0.4 across and 0.09 down.
        // Dividing what is left by that distance gives the share still open, which must be the
        // same for both although the distances differ.
        SetGlobal(VAR_viewOffsetHor, hor - 0.4);
        SetGlobal(VAR_viewOffsetVer, ver - 0.09);
        PutPlayerIn(zone);
        ASSERT_FALSE(Step(60)) << Console();
        EXPECT_NEAR(1 - (hor - Global(VAR_viewOffsetHor)) / 0.4, cases[i].closed, 0.001);
        EXPECT_NEAR(1 - (ver - Global(VAR_viewOffsetVer)) / 0.09, cases[i].closed, 0.001);
        const double leftHor = Global(VAR_viewOffsetHor), leftVer = Global(VAR_viewOffsetVer);
        PutPlayer(200, 400);  // in a zone of the first row that is gone
        ASSERT_FALSE(Step(5)) << Console();
        // Exact equality is meant: outside a zone nothing may write the offsets, not even a very
        // small pull.
        EXPECT_EQ(Global(VAR_viewOffsetHor), leftHor);
        EXPECT_EQ(Global(VAR_viewOffsetVer), leftVer);
    }
    // Zone 557 laid over zone 546: 546 pulls first, being earlier in the room.
    CInstance* first = zones[0];
    Set(second, BV_x, Get(first, BV_x));
    Set(second, BV_y, Get(first, BV_y));
    // Starting at zero, zone 546 pulls first to 0.5 * 0.06 = 0.03 and 0.8 * 0.06 = 0.048. Zone 557
    // then pulls from there to 0.0347 and 0.05252. Both zones aim at 0.5 across, so that value is
    // the same in either order; the vertical one would be 0.0527 with the zones swapped, and so it
    // is the one that proves the order.
    SetGlobal(VAR_viewOffsetHor, 0);
    SetGlobal(VAR_viewOffsetVer, 0);
    PutPlayerIn(first);
    ASSERT_FALSE(Step(1)) << Console();
    const double hor = 0.5 * 0.06, ver = 0.8 * 0.06;
    EXPECT_DOUBLE_EQ(Global(VAR_viewOffsetHor), hor + (0.5 - hor) * 0.01);
    EXPECT_DOUBLE_EQ(Global(VAR_viewOffsetVer), ver + (0.5 - ver) * 0.01);
}

// ---- Screen zones ------------------------------------------------------------------------------

TEST_F(SecondSurface, ScreenZonesHoldTheirLevelsAndViews) {
    DrawNoPixels();
    EnterLevel();
    // Exact vignette level, scan-line level and view factor for the zones that stand out. The
    // factor works as a divisor, so a larger one means a narrower view, as the easing test shows.
    const struct {
        const char* numbers;
        double vignette, scanline, view;
    } telling[] = {{"6,86", 1, 0.2, 5},      {"7", 0.1, 0.05, 4},       {"9", 1, 0.1, 5},
                   {"14", 0.1, 0.1, 3},      {"21", 0.75, 0.2, 4},      {"22", 1, 0.01, 3},
                   {"23", 0.8, 0.0175, 3.8}, {"24", 0.85, 0.015, 4.25}, {"38", 0.8, 0.2, 7},
                   {"87,93", 0.5, 0.1, 4},   {"95", 0.5, 0.1, 4.1},     {"96", 0.5, 0.1, 4.2},
                   {"97", 0.5, 0.1, 4.3},    {"98", 0.5, 0.1, 4.4},     {"276", 0.05, 0.025, 3.75},
                   {"302", 0.01, 0.01, 3.5}, {"332", 0.4, 0.1, 3.2},    {"414", 1, 1, 5}};
    for (const auto& t : telling) {
        for (int n : Numbers(t.numbers)) {
            CInstance* zone = CodeInstance(n);
            EXPECT_EQ(Var(zone, VAR_vignetteAlpha), t.vignette) << n;
            EXPECT_EQ(Var(zone, VAR_scanlineAlpha), t.scanline) << n;
            EXPECT_EQ(Var(zone, VAR_view_width), t.view) << n;
        }
    }
    // These twelve zones share their two levels and differ in the view alone, so the view is held
    // to a span and not listed zone by zone.
    for (int n : Numbers("25-36")) {
        CInstance* zone = CodeInstance(n);
        EXPECT_EQ(Var(zone, VAR_vignetteAlpha), 0.75) << n;
        EXPECT_EQ(Var(zone, VAR_scanlineAlpha), 0.2) << n;
        EXPECT_GE(Var(zone, VAR_view_width), 3.7) << n;
        EXPECT_LE(Var(zone, VAR_view_width), 4.75) << n;
    }
    for (int n : {88, 306}) EXPECT_EQ(Var(CodeInstance(n), VAR_view_width), 3) << n;
    const std::set<double> vignettes = {0.01, 0.05, 0.1, 0.15, 0.25, 0.3, 0.4, 0.5, 0.55, 0.6, 0.75, 0.8, 0.85, 1};
    const std::set<double> scanlines = {0.01, 0.015, 0.0175, 0.025, 0.03, 0.05, 0.075, 0.1, 0.125, 0.15, 0.2, 1};
    const std::set<double> views = {3, 3.2, 3.5, 3.7, 3.75, 3.8, 3.9, 4, 4.1, 4.2, 4.25, 4.3, 4.4, 4.5, 4.75, 5, 7};
    std::multiset<double> seen;
    for (int n : Numbers(kScreenZones)) {
        CInstance* zone = CodeInstance(n);
        EXPECT_EQ(vignettes.count(Var(zone, VAR_vignetteAlpha)), 1u) << n;
        EXPECT_EQ(scanlines.count(Var(zone, VAR_scanlineAlpha)), 1u) << n;
        EXPECT_EQ(views.count(Var(zone, VAR_view_width)), 1u) << n;
        // Width and height use the same factor in all these zones, so a zone changes the size of
        // the view without changing its shape.
        EXPECT_EQ(Var(zone, VAR_view_height), Var(zone, VAR_view_width)) << n;
        EXPECT_EQ(Var(zone, VAR_scanlineSize), 1) << n;
        seen.insert(Var(zone, VAR_view_width));
    }
    // The four zones at factor 3 are 14, 22, 88 and 306, and the one at 7 is zone 38.
    EXPECT_EQ(seen.count(3), 4u);
    EXPECT_EQ(seen.count(7), 1u);
}

// In a zone the vignette level covers half its way in 139 steps, the scan-line level in 277; the
// view grows to less than a pixel short of a wider target and stops, or shrinks to a narrower one
// cut to two decimals.
TEST_F(SecondSurface, ScreenZonesEaseTheViewAndTheLevels) {
    DrawNoPixels();
    EnterLevel();
    CInstance* wide = CodeInstance(7);
    CInstance* close = CodeInstance(38);
    // All other zones sleep, so no neighbour can pull at the same view and levels during the long
    // waits.
    KeepOnly({wide, close});
    const struct {
        CInstance* zone;
        // Zone 7 has factor 4 and a target of 480 by 270, which is 1920 and 1080 divided by 4.
        // Zone 38 divides the same sizes by 7: 274.2857 and 154.2857, cut to 274.28 and 154.28.
        // Its low and high bounds are equal, so the shrunken view must hit these values exactly,
        // while the growing one may stop up to a pixel short.
        double startWidth, startHeight, lowWidth, highWidth, lowHeight, highHeight;
    } cases[] = {{wide, 400, 200, 479, 480, 269, 270}, {close, 480, 270, 274.28, 274.28, 154.28, 154.28}};
    for (const auto& c : cases) {
        SetGlobal(VAR_view_width, c.startWidth);
        SetGlobal(VAR_view_height, c.startHeight);
        // Starting both levels at zero makes the half-way step independent of the zone's own
        // level, so the same step counts serve both cases.
        SetGlobal(VAR_vignetteAlpha, 0);
        SetGlobal(VAR_scanlineAlpha, 0);
        const double vignette = Var(c.zone, VAR_vignetteAlpha), scanline = Var(c.zone, VAR_scanlineAlpha);
        PutPlayerIn(c.zone);
        // Checked on both sides of the half-way point. The counts fit a level that closes 0.005 of
        // its gap in a step: 1 - 0.995^138 is just under one half, and one step more takes it just
        // over.
        ASSERT_FALSE(Step(138)) << Console();
        EXPECT_LT(Global(VAR_vignetteAlpha), vignette / 2);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_GE(Global(VAR_vignetteAlpha), vignette / 2);
        // 138 + 1 + 137 = 276 steps have now passed since the start, and the next one is the
        // 277th. A level that closes 0.0025 of its gap in a step crosses one half there.
        ASSERT_FALSE(Step(137)) << Console();
        EXPECT_LT(Global(VAR_scanlineAlpha), scanline / 2);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_GE(Global(VAR_scanlineAlpha), scanline / 2);
        ASSERT_FALSE(Step(1200)) << Console();
        const double width = Global(VAR_view_width), height = Global(VAR_view_height);
        EXPECT_GE(width, c.lowWidth);
        EXPECT_LE(width, c.highWidth);
        EXPECT_GE(height, c.lowHeight);
        EXPECT_LE(height, c.highHeight);
        // Exact equality after twenty more steps shows that the view has come to rest and does not
        // creep on or swing around its target.
        ASSERT_FALSE(Step(20)) << Console();
        EXPECT_EQ(Global(VAR_view_width), width) << "it stops";
        EXPECT_EQ(Global(VAR_view_height), height);
    }
    EXPECT_LT(Global(VAR_view_width), 275);
}

// ---- Room code and special instances -----------------------------------------------------------

// After the Dolvane room the lowered sounds play at pitch 1 again; the staircase's sound stops.
TEST_F(SecondSurface, EnteringPutsBackLoweredSoundsAndStopsTheStaircase) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    GotoRoom(room::room_dolvane);
    ASSERT_FALSE(Step(2)) << Console();
    ASSERT_EQ(Room(), room::room_dolvane);
    // These assertions make sure that the earlier room really lowered the sounds; otherwise
    // finding pitch 1 later would prove nothing. 0.25 is exact in binary and can be compared
    // directly, whereas 0.1 is not and needs a tolerance.
    ASSERT_EQ(Pitch(14), 0.25);
    ASSERT_NEAR(Pitch(40), 0.1, 1e-6);
    // The last argument makes the sound loop, so it cannot simply run out during the steps that
    // follow. If it is silent afterwards, entering the level has stopped it.
    CallBuiltin("audio_play_sound", {R(8), R(1), R(1)});
    ASSERT_TRUE(Playing(8));
    GotoRoom(room::surfaceRoom);
    ASSERT_FALSE(Step(2)) << Console();
    ASSERT_EQ(Room(), room::surfaceRoom);
    EXPECT_EQ(Pitch(14), 1);
    EXPECT_EQ(Pitch(40), 1);
    EXPECT_FALSE(Playing(8));
}

// Source 17 chooses its sound by the story flag, compared with the game's tolerance.
TEST_F(SecondSurface, SourceSeventeenChoosesItsSoundByTheStoryFlag) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    // The two middle cases lie on either side of the tolerance: 0.000005 still counts as 0 and
    // gives sound 6, while 0.0001 counts as set and gives sound 7.
    const struct { double suicide, sound; } cases[] = {{0, 6}, {0.000005, 6}, {0.0001, 7}, {1, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suicide);
        // The flag has to be set before the room is entered, because the source picks its sound
        // when the level is set up. Going to the main menu at the end of each pass makes the next
        // one a fresh entry.
        SetGlobal(VAR_suicide, c.suicide);
        GotoRoom(room::surfaceRoom);
        ASSERT_FALSE(Step(2)) << Console();
        EXPECT_EQ(Var(CodeInstance(17), VAR_soundId), c.sound);
        EXPECT_TRUE(Playing(static_cast<int>(c.sound)));
        // 13 minus the expected sound is the other one of the pair, 7 for 6 and 6 for 7.
        EXPECT_FALSE(Playing(static_cast<int>(13 - c.sound)));
        GotoRoom(room::room_mainMenu);
        ASSERT_FALSE(Step(2)) << Console();
    }
}

// The specials' settings in place before their first step: gates, frames, sprites, figures, the
// commentary note, the doors and the teleport.
TEST_F(SecondSurface, SpecialInstancesHoldTheirSettings) {
    DrawNoPixels();
    EnterLevel();
    for (int n : {139, 140, 141, 142, 540}) EXPECT_EQ(Var(CodeInstance(n), VAR_eventInherited), 0) << n;
    const std::pair<int, double> frames[] = {{292, 4}, {322, 1}, {323, 2}, {324, 1}, {325, 2}};
    for (const auto& f : frames) EXPECT_EQ(Get(CodeInstance(f.first), BV_image_index), f.second) << f.first;
    EXPECT_EQ(Get(CodeInstance(410), BV_sprite_index), 156);
    EXPECT_EQ(Get(CodeInstance(496), BV_sprite_index), 158);
    for (int n : {410, 411}) EXPECT_EQ(Var(CodeInstance(n), VAR_turn), 0) << n;
    // The note is compared character by character. Its wording, closing remark included, is game
    // data, so it cannot be tidied here without changing the level's code as well.
    EXPECT_STREQ(ScriptValue_GetCString(&Slot(CodeInstance(247), VAR_text)),
                 "The sticks that come out of these snails function as their wall detection ai. write better later");
    // For each door the room it leads to, whether it sets the player's position, and that
    // position. Only door 369 has the switch at 1, and the other doors keep 0 for both
    // coordinates. What the switch then does is tested further down by walking through three of
    // the doors.
    const struct {
        int n;
        double room, change, x, y;
    } doors[] = {{369, room::room_skyDock, 1, 496, 784},     {370, room::morgueRoom, 0, 0, 0},
                 {371, room::room_dockBuilding, 0, 0, 0},    {372, room::room_endingWalk, 0, 0, 0},
                 {409, room::room_bridgeStaircase, 0, 0, 0}, {432, room::room_dolvane, 0, 0, 0}};
    for (const auto& d : doors) {
        CInstance* door = CodeInstance(d.n);
        EXPECT_EQ(Var(door, VAR_targetroom), d.room) << d.n;
        EXPECT_EQ(Var(door, VAR_coordinateChange), d.change) << d.n;
        EXPECT_EQ(Var(door, VAR_targetX), d.x) << d.n;
        EXPECT_EQ(Var(door, VAR_targetY), d.y) << d.n;
    }
    CInstance* teleport = CodeInstance(492);
    EXPECT_EQ(Var(teleport, VAR_targetX), 5152);
    EXPECT_EQ(Var(teleport, VAR_targetY), 3008);
}

// Followers 243 and 549 show at 0.125 until their first snapshot five steps in, then all but vanish.
TEST_F(SecondSurface, FaintFollowersShowUntilTheirFirstSnapshot) {
    DrawNoPixels();
    EnterLevel();
    CInstance* early = CodeInstance(243);
    CInstance* late = CodeInstance(549);
    // The two followers are placed far apart in the level's numbering, and both are kept awake so
    // that they run through the same steps side by side.
    KeepOnly({early, late});
    for (int step = 1; step <= 4; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Get(early, BV_image_alpha), 0.125) << step;
        EXPECT_EQ(Get(late, BV_image_alpha), 0.125) << step;
    }
    // Three more steps reach the seventh, past the snapshot in the fifth. The faint value is
    // compared with a tolerance because 0.0025 has no exact binary form, while 0.125 above has one
    // and is compared exactly.
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_NEAR(Get(early, BV_image_alpha), 0.0025, 1e-6);
    EXPECT_NEAR(Get(late, BV_image_alpha), 0.0025, 1e-6);
}

// Only door 369 places the player in the room behind it; the others leave that to the room.
TEST_F(SecondSurface, OnlyTheSkyDockDoorPlacesThePlayer) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    // Where each room puts the player when entered without a door.
    auto plainEntry = [&](int room) {
        GotoRoom(room);
        // An expectation and not an assertion, since a failing ASSERT returns without a value and
        // cannot be used in a function that returns one.
        EXPECT_FALSE(Step(2)) << Console();
        return std::pair<double, double>{PlayerX(), PlayerY()};
    };
    const struct {
        int n, room;
    } doors[] = {{369, room::room_skyDock}, {370, room::morgueRoom}, {409, room::room_bridgeStaircase}};
    for (const auto& d : doors) {
        SCOPED_TRACE(d.n);
        // The room is first entered directly to learn where it puts the player by itself. That
        // position is the yardstick for doors 370 and 409, so no coordinates of other rooms need
        // to be written down here.
        const auto plain = plainEntry(d.room);
        GotoRoom(room::surfaceRoom);
        ASSERT_FALSE(Step(2)) << Console();
        // Looked up anew in each pass, because the level has been left and entered again since the
        // last one.
        CInstance* door = CodeInstance(d.n);
        // With the other instances asleep, nothing but this door can send the player elsewhere or
        // move them before the room changes.
        KeepOnly({door});
        PutPlayerIn(door);
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Room(), d.room) << Console();
        if (d.n == 369) {
            EXPECT_EQ(PlayerX(), 496);
            EXPECT_EQ(PlayerY(), 784);
        } else {
            EXPECT_EQ(PlayerX(), plain.first);
            EXPECT_EQ(PlayerY(), plain.second);
        }
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The teleport puts the player at (5152, 3008) in every step the two overlap.
TEST_F(SecondSurface, TheTeleportKeepsSendingThePlayerToTheFarCorner) {
    DrawNoPixels();
    EnterLevel();
    CInstance* teleport = CodeInstance(492);
    KeepOnly({teleport});
    // The player is put back onto the teleport three times to show that it does not wear out after
    // its first use.
    for (int visit = 0; visit < 3; ++visit) {
        PutPlayerIn(teleport);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(PlayerX(), 5152) << visit;
        EXPECT_EQ(PlayerY(), 3008) << visit;
    }
}

// Ten visits to the level leave as many surfaces and vertex buffers as one.
TEST_F(SecondSurface, VisitsToTheLevelKeepMemoryLevel) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    // Each visit ends in the main menu, so the counts before and after are taken in the same room
    // and differ only by what the level left behind. An assertion that fails in here leaves this
    // lambda but not the test.
    auto visit = [&] {
        GotoRoom(room::surfaceRoom);
        ASSERT_FALSE(Step(4)) << Console();
        ASSERT_EQ(Room(), room::surfaceRoom);
        GotoRoom(room::room_mainMenu);
        ASSERT_FALSE(Step(2)) << Console();
    };
    auto surfaces = [] {
        int n = 0;
        // Surfaces are counted by asking for each handle from 0 to 29999; one with a higher handle
        // would not be seen. The comparison adds 1 for each that exists.
        for (int i = 0; i < 30000; ++i) n += ScriptValue_ToReal(CallBuiltin("surface_exists", {R(i)})) > 0.5;
        return n;
    };
    auto buffers = [] {
        int n = 0;
        // Empty slots return null and are not counted, so a slot used again by a later visit does
        // not raise the number, while a buffer left behind does.
        for (int i = 0; i < VertexBuffer_SlotCount(); ++i) n += VertexBuffer_Get(i) != nullptr;
        return n;
    };
    // The first visit sets the baseline, so anything made once and kept for good is already in it.
    // Nine more visits follow, and even one surface or buffer left over by each would show as a
    // difference of nine.
    visit();
    const int surfacesAfterOne = surfaces(), buffersAfterOne = buffers();
    for (int i = 0; i < 9; ++i) visit();
    EXPECT_EQ(surfaces(), surfacesAfterOne);
    EXPECT_EQ(buffers(), buffersAfterOne);
}

}  // namespace

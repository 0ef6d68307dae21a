// The chunk writers both games' generators share: what they write is a description the data tool
// builds, and the built file holds every record as the game supplied it (empty script slots, the
// one game's extra object fields, the instance layers' ids).

#include "tools/gamedata/describe/DescriptionChunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/gamedata/GameData.h"

namespace {

// Writes a small description with the shared writers and returns its JSON. The text follows the
// order of the calls, and each Open needs its Close, since the nesting is tracked in the one
// DescriptionText passed throughout.
std::string Describe() {
    DescriptionText d;
    describe::BeginDescription(d);
    // Two rooms give the room order 0, 1, and 100002 is the highest instance id the room loop
    // below hands out.
    describe::WriteGeneral(d, {"Probe", "Probe Game", {{"window_width", 640}, {"game_speed", 30.0}}, 100002, 2});
    describe::WriteOptionBits(d, {"show_cursor"});
    describe::WriteSounds(d, {{"sine", 440, 0.1, 22050, 0.5}, {"square", 220, 0.05, 22050, 0.25}});
    // The -1 slot is written as null, which leaves scr_third at slot 2.
    describe::WriteScripts(d, {{"scr_first", 1}, {"", -1}, {"scr_third", 2}});
    describe::WriteGlobalScripts(d, {0});
    // The sprite below refers to its frame as "TPAG#0", so the file needs this entry.
    describe::BeginChunk(d, "TPAG");
    describe::BeginList(d, "entries");
    d.Open("{}");
    d.Field("x", 0), d.Field("y", 0), d.Field("w", 8), d.Field("h", 8), d.Field("page", 0);
    d.Close("{}");
    describe::EndList(d);
    describe::EndChunk(d);
    describe::WriteSprites(d, {{8, 8, 4, 4, 1, {0}}});
    describe::WriteTimelines(d, {{"tl_probe", {{0, 3}, {30, 4}}}});
    // Object keeps only a pointer to this value, so it has to outlive WriteObjects. A null
    // pointer, as in obj_plain, leaves the field out altogether, which is not the same as writing
    // false.
    const bool solid = true;
    std::vector<describe::Object> objects = {
        {"obj_plain", 0, -1, -1, 0, true, nullptr, false, {{0, 0, 5}}, {}},
        {"obj_solid", -1, -1, 0, -5, false, &solid, true, {}, [](DescriptionText& out) {
             // Runs inside the object, after "persistent" and before "events", so it must write
             // whole members and close what it opens.
             out.Key("physics");
             out.Open("{}");
             out.Field("uses_physics", true);
             out.Close("{}");
         }}};
    describe::WriteObjects(d, objects);
    describe::BeginChunk(d, "ROOM");
    describe::BeginList(d, "rooms");
    for (int r = 0; r < 2; ++r) {
        describe::BeginRoom(d, {"room_" + std::to_string(r), 320, 240, -1});
        describe::BeginList(d, "instances");
        d.Open("{}");
        d.Field("id", 100001 + r), d.Field("object", 0), d.Field("x", 16), d.Field("y", 16);
        d.Close("{}");
        describe::EndList(d);
        describe::BeginList(d, "layers");
        describe::BeginLayer(d, "Instances", 1, "instances", 0);
        // This call also closes the layer's brace, so no Close follows.
        describe::EndInstanceLayer(d, {100001 + r});
        describe::EndList(d);
        describe::EndRoom(d);
    }
    describe::EndList(d);
    describe::EndChunk(d);
    describe::EndDescription(d);
    return d.Text();
}

// Checks the same description twice: through the dump of the built file, for the values, and as
// raw text, for field order and omitted fields.
TEST(DescriptionChunks, TheWrittenDescriptionBuildsAndKeepsEveryRecord) {
    const std::string json = Describe();
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(GameData_Build(json, file, error)) << error << "\n" << json;
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    std::string dump;
    ASSERT_TRUE(GameData_Dump(block, dump)) << dump;
    for (const char* expected :
         {"window 640 x 480", "room_order 2: 0 1", "game_speed 30", "bits 0x00000010 (show_cursor)",
          "1 \"snd_1\" kind 0", "0 \"scr_first\" code_index 1\n  1 (none)\n  2 \"scr_third\" code_index 2",
          "code_indices 1: 0", "\"spr_0\" 8x8 origin 4,4", "step 30 code_index 4",
          "\"obj_plain\" sprite 0 mask -1 parent -1 depth 0 visible\n    event 0 0 code_index 5",
          "\"obj_solid\" sprite -1 mask -1 parent 0 depth -5 solid persistent\n    physics",
          "layer 1 \"Instances\" instances depth 0\n      instance 100002"}) {
        // Strings holding a line break also check that the records are adjacent. Only the window's
        // width was described, so its 480 comes from a default.
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << " missing from\n" << dump;
    }
    // One chunk a line: the generated files stay readable and diff well.
    EXPECT_EQ(json.substr(0, 12), "{\"chunks\": [");
    // EndChunk writes the line break and the next Open writes the comma, so each chunk after the
    // first starts its line with ", ".
    EXPECT_NE(json.find("\n, {\"tag\": \"OPTN\", \"bit_names\": [\"show_cursor\"]}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"visible\": false, \"solid\": true, \"persistent\": true, \"physics\": {\"uses_physics\": "
                        "true}, \"events\": []"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"visible\": true, \"persistent\": false, \"events\": [{\"type\": 0, \"subtype\": 0, "
                        "\"code_index\": 5}]"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"kind\": \"instances\", \"depth\": 0, \"instances\": [100002]}"), std::string::npos) << json;
}

}  // namespace

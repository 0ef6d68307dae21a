// Games of the runner alone, built from descriptions here, that reach the script object model's
// run-time pieces: dates far from 1970, a function's prototype by name, the global object's slots
// for the globals and instance variables the data-file tool numbers; and the profiler's names for
// the code units that run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/DataGame.h"

namespace {

// A game of the object model whose room creation code is the lines given, then game_end.
std::string ObjectModelGame(const std::string& project, const std::vector<std::string>& lines) {
    std::string asm_;
    for (const std::string& line : lines) asm_ += (asm_.empty() ? "" : ", ") + line;
    return R"({"chunks": [
  {"tag": "GEN8", "project_name": ")" +
           project + R"(", "window_width": 64, "window_height": 64, "room_order": [0],
   "flag_names": ["show_cursor", "object_model"]},
  {"tag": "OPTN"},
  {"tag": "CODE", "entries": [{"name": "gml_Room_rm_main_Create", "asm": [)" +
           asm_ + R"(, "call.i game_end 0", "popz.v"]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm_main", "width": 64, "height": 64, "creation_code": 0}]}
]})";
}

// Works out the value the lines leave on the stack, then prints "LABEL: ", the value (through
// string()) and a line feed; nothing is printed when the lines raise.
std::vector<std::string> Print(const std::string& label, const std::vector<std::string>& value) {
    std::vector<std::string> lines;
    for (const std::string& line : value) lines.push_back("\"" + line + "\"");
    for (const std::string& line : {"\"push.s \\\"" + label + ": \\\"\"", std::string("\"conv.s.v\""),
                                    std::string("\"call.i $PRINT 1\""), std::string("\"popz.v\"")})
        lines.push_back(line);
    for (const char* line : {"\"call.i string 1\"", "\"call.i $PRINT 1\"", "\"popz.v\"", "\"push.s \\\"\\n\\\"\"",
                             "\"conv.s.v\"", "\"call.i $PRINT 1\"", "\"popz.v\""})
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

e2e::RunResult PlayHeadless(const std::string& description, const std::string& project) {
    e2e::RunOptions options;
    options.extraArguments = {"-headless"};
    options.frameLimit = 10;
    options.timeoutSeconds = 20;
    return e2e::PlayDescribedGame(description, project, options);
}

// ---- dates -------------------------------------------------------------------------------------

// new Date(t).toISOString() as the lines of a print.
std::vector<std::string> IsoOf(const std::string& t) {
    return Print("iso " + t, {"push.d " + t, "conv.d.v", "push.v chain.Date", "call.i @@new@@ 2", "dup.v 0",
                              "push.v value.toISOString", "call.v 0"});
}

// A single number is not clipped, so the range limits and just past them print; the year is
// worked out in constant time, and a time whose year an integer cannot hold is the RangeError a
// game sees (1e20 printed the year -2147483648; 1e300 never returned, and the runner stopped only
// when killed).
TEST(ObjectModelRuntime, DatesFarFromNowPrintOrRaiseARangeErrorAtOnce) {
    const e2e::RunResult run =
        PlayHeadless(ObjectModelGame("FarDates", Join({IsoOf("0"), IsoOf("8.64e15"), IsoOf("-8.64e15"),
                                                       IsoOf("8640000000000001"), IsoOf("-8640000000000001")})),
                     "FarDates");
    ASSERT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(e2e::PrintedAfter(run.output, "iso "),
              (std::vector<std::string>{"0: 1970-01-01T00:00:00.000Z", "8.64e15: 275760-09-13T00:00:00.000Z",
                                        "-8.64e15: -271821-04-20T00:00:00.000Z",
                                        "8640000000000001: 275760-09-13T00:00:00.001Z",
                                        "-8640000000000001: -271821-04-19T23:59:59.999Z"}))
        << run.output;

    for (const char* t : {"1e20", "-1e20", "1e300", "-1e300", "nan"}) {
        const e2e::RunResult past = PlayHeadless(ObjectModelGame("FarDates", IsoOf(t)), "FarDates");
        ASSERT_EQ(past.failure, "") << t << "\n" << past.output;
        EXPECT_EQ(past.exitCode, 1) << t << "\n" << past.output;
        EXPECT_NE(past.output.find("Unable to find a handler for exception RangeError: NoMessage"), std::string::npos)
            << t << "\n"
            << past.output;
        EXPECT_TRUE(e2e::PrintedAfter(past.output, "iso ").empty()) << t << "\n" << past.output;
    }
}

// ---- prototype by name -------------------------------------------------------------------------

// "prototype" reads a constructor's prototype slot (it read undefined while instanceof worked), so
// Array.prototype.slice.call works on another object and hasOwnProperty sees the name.
TEST(ObjectModelRuntime, APrototypeIsReadByName) {
    const e2e::RunResult run = PlayHeadless(
        ObjectModelGame(
            "PrototypeByName",
            Join(
                {Print("typeof Array.prototype",
                       {"push.v chain.Array", "push.v value.prototype", "call.i @@typeof@@ 1"}),
                 Print("typeof Date.prototype", {"push.v chain.Date", "push.v value.prototype", "call.i @@typeof@@ 1"}),
                 Print("Array has its own prototype", {"push.s \\\"prototype\\\"", "conv.s.v", "push.v chain.Array",
                                                       "dup.v 0", "push.v value.hasOwnProperty", "call.v 1"}),
                 // Array.prototype.slice.call(JSON.parse("[5,6,7]"), 1).length
                 Print("sliced length",
                       {"push.i 1", "conv.i.v", "push.s \\\"[5,6,7]\\\"", "conv.s.v", "push.v chain.JSON", "dup.v 0",
                        "push.v value.parse", "call.v 1", "push.v chain.Array", "push.v value.prototype",
                        "push.v value.slice", "dup.v 0", "push.v value.call", "call.v 2", "push.v value.length"})})),
        "PrototypeByName");
    ASSERT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("typeof Array.prototype: object\ntypeof Date.prototype: object\n"
                              "Array has its own prototype: 1\nsliced length: 2\n"),
              std::string::npos)
        << run.output;
}

// ---- one numbering for globals and instance variables ------------------------------------------

// The data-file tool gives a game's globals and instance variables one numbering, so no global
// shares a slot of the global object with an instance variable's name: "p0" set by name on the
// global object is a variable of its own. (Numbered apart, global g0 and instance variable p0 were
// both slot 0, and setting "p0" overwrote g0.)
TEST(ObjectModelRuntime, AGlobalAndAnInstanceVariableNeverShareASlot) {
    const e2e::RunResult run = PlayHeadless(
        ObjectModelGame("OneNumbering",
                        Join({{"\"push.i 1\"", "\"conv.i.v\"", "\"pop.v.v global.g0\"", "\"push.i 2\"", "\"conv.i.v\"",
                               "\"pop.v.v self.p0\"", "\"push.i 7\"", "\"conv.i.v\"", "\"push.s \\\"p0\\\"\"",
                               "\"conv.s.v\"", "\"call.i variable_global_set 2\"", "\"popz.v\""},
                              Print("global g0", {"push.v global.g0"}),
                              Print("global p0", {"push.s \\\"p0\\\"", "conv.s.v", "call.i variable_global_get 1"}),
                              Print("typeof String", {"push.s \\\"String\\\"", "conv.s.v",
                                                      "call.i variable_global_get 1", "call.i @@typeof@@ 1"})})),
        "OneNumbering");
    ASSERT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("global g0: 1\nglobal p0: 7\ntypeof String: function\n"), std::string::npos)
        << run.output;
}

// ---- the profiler's names ----------------------------------------------------------------------

// An object's step event doubles a global five times, then ends the game.
constexpr char kProfiledGame[] = R"({"chunks": [
  {"tag": "GEN8", "project_name": "ProfiledCode", "window_width": 64, "window_height": 64, "room_order": [0]},
  {"tag": "OPTN"},
  {"tag": "CODE", "entries": [
    {"name": "gml_Room_rm_main_Create", "asm": ["push.i 1", "conv.i.v", "pop.v.v global.n"]},
    {"name": "gml_Object_obj_a_Step_0", "asm": [
      "push.v global.n", "push.i 2", "mul.i.v", "pop.v.v global.n",
      "push.v global.n", "push.i 32", "set.i.v ge", "bf keep", "call.i game_end 0", "popz.v", "keep:"]}]},
  {"tag": "OBJT", "objects": [{"name": "obj_a", "events": [{"type": 3, "code_index": 1}]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm_main", "width": 64, "height": 64, "creation_code": 0,
    "instances": [{"x": 0, "y": 0, "object": 0, "id": 100001}]}]}
]})";

// The report names an event's code unit by its name: the profiler looked names up in a table only
// room creation code enters, so every event read "<?>".
TEST(ObjectModelRuntime, TheProfilerNamesTheEventCodeThatRan) {
    e2e::RunOptions options;
    options.extraArguments = {"-profiledump", "profile.txt", "0"};
    options.frameLimit = 30;
    options.timeoutSeconds = 30;
    const e2e::RunResult run = e2e::PlayDescribedGame(kProfiledGame, "ProfiledCode", options);
    ASSERT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string report = e2e::ReadFile(run.saveArea / "profile.txt");
    ASSERT_NE(report.find("CALLS/FRAME\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\ngml_Object_obj_a_Step_0 "), std::string::npos) << report;
    EXPECT_EQ(report.find("<?>"), std::string::npos) << report;
}

}  // namespace

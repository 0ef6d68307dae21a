#pragma once
// The instruction table (tests/e2e/data/instruction-table.txt): what each instruction gives in each
// of its type pairs and modes, and the game that runs every case. Each case is a script of its
// own, called by a wrapper script that catches a script exception; a driver in the one instance's
// creation event calls every wrapper and prints "NAME=KIND:TEXT".

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace e2e {

struct InstructionCase {
    std::string name;
    std::string expected;  // KIND:TEXT, with the object model on
    std::string classic;   // KIND:TEXT or "fatal: MESSAGE" by the classic rules (the object model off)
    std::vector<std::string> lines;
    // The classic run ends the process with an execution error at this case.
    bool FatalWhenClassic() const { return classic.rfind("fatal: ", 0) == 0; }
    std::string FatalMessage() const { return FatalWhenClassic() ? classic.substr(7) : ""; }
};

inline std::string TrimmedText(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The table's cases; a line that is not blank, no comment and not NAME | EXPECTED | LINES or
// NAME | EXPECTED | classic CLASSIC | LINES throws. Without a classic column both modes agree.
inline std::vector<InstructionCase> LoadInstructionTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<InstructionCase> cases;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string trimmed = TrimmedText(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        const size_t bar1 = trimmed.find(" | ");
        const size_t bar2 = bar1 == std::string::npos ? bar1 : trimmed.find(" | ", bar1 + 3);
        if (bar2 == std::string::npos)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": no NAME | EXPECTED | LINES");
        InstructionCase c;
        c.name = TrimmedText(trimmed.substr(0, bar1));
        c.expected = TrimmedText(trimmed.substr(bar1 + 3, bar2 - bar1 - 3));
        std::string rest = trimmed.substr(bar2 + 3);
        c.classic = c.expected;
        if (rest.rfind("classic ", 0) == 0) {
            const size_t bar3 = rest.find(" | ");
            if (bar3 == std::string::npos)
                throw std::runtime_error(path + ":" + std::to_string(number) + ": a classic column without LINES");
            c.classic = TrimmedText(rest.substr(8, bar3 - 8));
            rest = rest.substr(bar3 + 3);
        }
        size_t at = 0;
        while (at <= rest.size()) {
            size_t end = rest.find(" ; ", at);
            if (end == std::string::npos) end = rest.size();
            const std::string instruction = TrimmedText(rest.substr(at, end - at));
            if (!instruction.empty()) c.lines.push_back(instruction);
            at = end + 3;
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

inline std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

inline std::string JsonLines(const std::vector<std::string>& lines) {
    std::string out = "[";
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? ", " : "") + JsonText(lines[i]);
    return out + "]";
}

// Script indices of the helpers and of case i's wrapper ("case_i") and body ("case_i_body").
constexpr int32_t kTableHelpers = 4;  // scr_show, scr_arg, scr_forty_two, scr_hi
inline int32_t CaseWrapperScript(size_t i) { return kTableHelpers + static_cast<int32_t>(2 * i); }

// The game: one object whose one instance runs the driver in its creation event when withDriver
// is set (which then ends the game); without it the instance does nothing and the cases wait to
// be called. objectModel sets the header's object-model flag; without it the game runs by the
// classic rules.
inline std::string InstructionTableGame(const std::vector<InstructionCase>& cases, bool withDriver,
                                        bool objectModel = true) {
    std::vector<std::string> driver;
    if (withDriver) {
        for (size_t i = 0; i < cases.size(); ++i) {
            // The assembler's quoted text escapes as JSON does.
            driver.insert(driver.end(), {"call.i case_" + std::to_string(i) + " 0", "push.s " + JsonText(cases[i].name),
                                         "conv.s.v", "call.i scr_show 2", "popz.v"});
        }
        driver.insert(driver.end(), {"call.i game_end 0", "popz.v"});
    }
    std::string scripts = R"({"name": "scr_show", "code_index": 1}, {"name": "scr_arg", "code_index": 2},
      {"name": "scr_forty_two", "code_index": 3}, {"name": "scr_hi", "code_index": 4})";
    std::string code = R"({"name": "gml_Object_obj_cases_Create_0", "asm": )" + JsonLines(driver) + R"(},
    {"name": "gml_Script_scr_show", "arguments": 2, "asm": ["push.v arg.#0", "push.s \"=\"", "conv.s.v", "add.v.v",
      "push.v arg.#1", "call.i typeof 1", "add.v.v", "push.s \":\"", "conv.s.v", "add.v.v",
      "push.s \"\"", "conv.s.v", "push.v arg.#1", "add.v.v 1", "add.v.v",
      "call.i show_debug_message 1", "popz.v"]},
    {"name": "gml_Script_scr_arg", "arguments": 1, "asm": ["push.v arg.#0", "ret.v"]},
    {"name": "gml_Script_scr_forty_two", "asm": ["push.i 42", "conv.i.v", "ret.v"]},
    {"name": "gml_Script_scr_hi", "asm": ["push.s \"hi\"", "conv.s.v", "ret.v"]})";
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "case_" + std::to_string(i);
        const int32_t wrapperCode = 5 + static_cast<int32_t>(2 * i);
        scripts += ",\n      {\"name\": \"" + name + "\", \"code_index\": " + std::to_string(wrapperCode) +
                   "}, {\"name\": \"" + name + "_body\", \"code_index\": " + std::to_string(wrapperCode + 1) + "}";
        // The wrapper's catch block starts at byte 60: the instructions before it have fixed sizes.
        const std::vector<std::string> wrapper = {"push.i -1",
                                                  "conv.i.v",
                                                  "push.i 60",
                                                  "conv.i.v",
                                                  "call.i @@try_hook@@ 2",
                                                  "popz.v",
                                                  "call.i " + name + "_body 0",
                                                  "call.i @@try_unhook@@ 0",
                                                  "popz.v",
                                                  "ret.v",
                                                  "catch:",
                                                  "call.i @@try_unhook@@ 0",
                                                  "popz.v",
                                                  "call.i @@finish_catch@@ 0",
                                                  "popz.v",
                                                  "pop.v.v local.e",
                                                  "push.s \"throws \"",
                                                  "conv.s.v",
                                                  "push.v local.e",
                                                  "push.v value.name",
                                                  "add.v.v",
                                                  "push.s \": \"",
                                                  "conv.s.v",
                                                  "add.v.v",
                                                  "push.v local.e",
                                                  "push.v value.message",
                                                  "add.v.v",
                                                  "ret.v"};
        std::vector<std::string> body = cases[i].lines;
        body.push_back("ret.v");
        code += ",\n    {\"name\": \"gml_Script_" + name + "\", \"asm\": " + JsonLines(wrapper) + "}";
        code += ",\n    {\"name\": \"gml_Script_" + name + "_body\", \"asm\": " + JsonLines(body) + "}";
    }
    return R"({"chunks": [
  {"tag": "GEN8", "project_name": "InstructionTable", "window_width": 64, "window_height": 64, "room_order": [0],
   "flag_names": )" +
           std::string(objectModel ? R"(["show_cursor", "object_model"])" : R"(["show_cursor"])") + R"(},
  {"tag": "OPTN"},
  {"tag": "SCPT", "scripts": [)" +
           scripts + R"(]},
  {"tag": "CODE", "entries": [)" +
           code + R"(]},
  {"tag": "OBJT", "objects": [{"name": "obj_cases", "events": [{"type": 0, "code_index": 0}]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm_main", "width": 64, "height": 64, "instances": [{"x": 0, "y": 0, "object": 0}]}]}
]})";
}

}  // namespace e2e

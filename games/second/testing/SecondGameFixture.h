#pragma once
// The second game run inside a test's own process on its generated data file (or the one with the
// developer's keys): everything CompiledGameTest offers, plus globals and instance variables by
// name.

#include <fstream>
#include <sstream>

#include "Files/File/LoadSave.h"
// The runner's BuiltinVariable is parsed before the game's: a test source that brings the game's
// namespace in must not be the first, in a unity compile, to include the runner's header.
#include "Files/Variable/Variable_BuiltIn.h"
#include "games/second/GameCode.h"
#include "tests/support/CompiledGameFixture.h"

class SecondGameTest : public CompiledGameTest {
protected:
    static std::filesystem::path DataFile() {
        return std::filesystem::path(RUNNER_BUILD_DIR) / "second" / "second.win";
    }
    static std::filesystem::path DebugDataFile() {
        return std::filesystem::path(RUNNER_BUILD_DIR) / "second" / "second_debug.win";
    }

    bool Start(const std::filesystem::path& file = DataFile()) {
        return StartCompiled("second-game", file, SecondGame_FillLinkRecord);
    }

    ScriptValue& GlobalValue(secondgame::GameVariable slot) { return secondgame::Global(slot); }
    double Global(secondgame::GameVariable slot) { return ScriptValue_ToReal(secondgame::Global(slot)); }
    void SetGlobal(secondgame::GameVariable slot, double value) { secondgame::Global(slot) = ScriptValue::Real(value); }
    // A variable of the first instance of an object, and the same variable written on all of them.
    double Var(int object, secondgame::GameVariable slot) {
        return ScriptValue_ToReal(secondgame::GetSlotOf(object, slot));
    }
    void SetVar(int object, secondgame::GameVariable slot, double value) {
        secondgame::SetSlotOn(object, slot, ScriptValue::Real(value));
    }
    double Builtin(int object, secondgame::BuiltinVariable variable) {
        return ScriptValue_ToReal(secondgame::GetBuiltinOf(object, variable));
    }
    // The save area's savedata.ini, or "" when there is none.
    std::string SaveFile() {
        std::ifstream in(LoadSave_GetSaveDirectory() + "savedata.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

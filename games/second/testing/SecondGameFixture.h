#pragma once
// The second game run inside a test's own process on its generated data file (or the one with the
// developer's keys): everything CompiledGameTest offers, plus globals and instance variables by
// name.

#include <fstream>
#include <sstream>

#include "Files/File/LoadSave.h"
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

    ScriptValue& GlobalValue(game2::GameVariable slot) { return game2::Global(slot); }
    double Global(game2::GameVariable slot) { return ScriptValue_ToReal(game2::Global(slot)); }
    void SetGlobal(game2::GameVariable slot, double value) { game2::Global(slot) = ScriptValue::Real(value); }
    // A variable of the first instance of an object, and the same variable written on all of them.
    double Var(int object, game2::GameVariable slot) { return ScriptValue_ToReal(game2::GetSlotOf(object, slot)); }
    void SetVar(int object, game2::GameVariable slot, double value) {
        game2::SetSlotOn(object, slot, ScriptValue::Real(value));
    }
    double Builtin(int object, game2::BuiltinVariable variable) {
        return ScriptValue_ToReal(game2::GetBuiltinOf(object, variable));
    }
    // The save area's savedata.ini, or "" when there is none.
    std::string SaveFile() {
        std::ifstream in(LoadSave_GetSaveDirectory() + "savedata.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

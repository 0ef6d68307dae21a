#pragma once
// The second game in the test's process, for the player's, camera's, picture's, save point's and
// menus' tests: enter a room with only the instances a case needs, place instances, reach their
// variables, and call scripts with any values.

#include <vector>

#include "Files/Object/Function_Instance.h"
#include "Files/Object/Instance.h"
#include "games/second/testing/SecondGameFixture.h"
#include "tests/support/BuiltinCall.h"

class SecondPlayerTest : public SecondGameTest {
protected:
    using Script = ScriptValue* (*)(CInstance*, CInstance*, ScriptValue*, int, ScriptValue**);

    // Starts the game and lets it reach the main menu.
    void StartAtMenu() {
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Room(), secondgame::room::room_mainMenu) << Console();
    }
    // Starts, enters the room and removes every instance of the objects named.
    void StartIn(int room, std::vector<int> without = {}) {
        StartAtMenu();
        GotoRoom(room);
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(Room(), room) << Console();
        for (int object : without) Instance_DestroyTarget(nullptr, nullptr, object, false);
    }
    // The first instance of an object; null when there is none.
    CInstance* First(int object) {
        ScriptValue id = CallBuiltin("instance_find", {ScriptValue::Real(object), ScriptValue::Real(0)});
        return Instance_FindById(ScriptValue_ToInt32(id));
    }
    CInstance* Place(int object, double x, double y) {
        return Instance_Create(object, static_cast<float>(x), static_cast<float>(y));
    }
    double Get(CInstance* instance, secondgame::BuiltinVariable variable) {
        return ScriptValue_ToReal(secondgame::GetBuiltin(instance, variable));
    }
    void Set(CInstance* instance, secondgame::BuiltinVariable variable, double value) {
        secondgame::SetBuiltin(instance, variable, ScriptValue::Real(value));
    }
    double Own(CInstance* instance, secondgame::GameVariable slot) {
        return ScriptValue_ToReal(secondgame::Slot(instance, slot));
    }
    void SetOwn(CInstance* instance, secondgame::GameVariable slot, double value) {
        secondgame::Slot(instance, slot) = ScriptValue::Real(value);
    }
    // The script's result for the arguments, called as self (or with no instance).
    ScriptValue Run(Script script, std::vector<ScriptValue> arguments, CInstance* self = nullptr) {
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& v : arguments) pointers.push_back(&v);
        ScriptValue result;
        script(self, self, &result, static_cast<int>(pointers.size()), pointers.data());
        return result;
    }
    // A script array of numbers, and one of arrays.
    static ScriptValue Numbers(std::vector<double> values) {
        ScriptValue array;
        for (int i = static_cast<int>(values.size()) - 1; i >= 0; --i) {
            const ScriptValue v = ScriptValue::Real(values[i]);
            ScriptValue_SetElement(&array, &v, i);
        }
        if (values.empty()) array = CallBuiltin("array_create", {ScriptValue::Real(0)});
        return array;
    }
    static ScriptValue Arrays(std::vector<ScriptValue> values) {
        ScriptValue array = CallBuiltin("array_create", {ScriptValue::Real(0)});
        for (int i = static_cast<int>(values.size()) - 1; i >= 0; --i) ScriptValue_SetElement(&array, &values[i], i);
        return array;
    }
    // Element i of an array value as a number.
    static double Item(ScriptValue& array, int i) {
        ScriptValue* element = array[i];
        return element ? ScriptValue_ToReal(*element) : -12345;
    }
    static int Length(const ScriptValue& array) { return ScriptValue_ToInt32(CallBuiltin("array_length_1d", {array})); }
};

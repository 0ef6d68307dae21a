#pragma once
// The room test world with every room, tile and layer built-in registered, called by name as
// compiled code calls them, and small helpers to make argument values and read results.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Collision/Function_Collision.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Room/Function_Layer.h"
#include "Files/Room/Function_Room.h"
#include "Files/Room/Function_Tile.h"
#include "Files/Room/RoomTestWorld.h"

class BuiltinWorld : public RoomWorld {
protected:
    void SetUp() override {
        RoomWorld::SetUp();
        for (BuiltinTable table : {Instance_Builtins,
                                   Collision_InstancePositionBuiltins,
                                   Instance_NearestBuiltins,
                                   Collision_InstancePlaceBuiltins,
                                   Instance_LifecycleBuiltins,
                                   Collision_PositionBuiltins,
                                   Instance_PositionChangeBuiltins,
                                   Layer_Builtins,
                                   LayerInstance_Builtins,
                                   Layer_PropertyBuiltins,
                                   LayerBackground_Builtins,
                                   LayerSprite_Builtins,
                                   LayerInstance_ActivationBuiltins,
                                   LayerTile_Builtins,
                                   LayerInstance_QueryBuiltins,
                                   Tile_Builtins,
                                   RoomFlow_Builtins,
                                   RoomTransition_Builtins,
                                   Room_Builtins,
                                   Room_ViewportBuiltins,
                                   Room_EditBuiltins,
                                   Room_CameraBuiltins}) {
            Function_AddTable(table);
        }
    }

    void TearDown() override {
        for (ScriptValue& value : m_results) ScriptValue_Free(&value);
        m_results.clear();
        RoomWorld::TearDown();
    }

    // Calls a registered built-in; the world frees the result at the end of the test, and the
    // arguments after the call.
    const ScriptValue& Call(const char* name, std::initializer_list<ScriptValue> arguments = {}) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        const BuiltinFunction* record = Function_Record(index);
        // Shallow copies, freed once after the call: values have no destructor, so this gives back
        // what the argument temporaries hold.
        std::vector<ScriptValue> args(arguments.size());
        if (arguments.size() > 0)
            std::memcpy(static_cast<void*>(args.data()), arguments.begin(), sizeof(ScriptValue) * arguments.size());
        m_results.emplace_back();
        ScriptValue& result = m_results.back();
        if (record) record->function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        for (ScriptValue& value : args) ScriptValue_Free(&value);
        return result;
    }
    double Real(const char* name, std::initializer_list<ScriptValue> arguments = {}) {
        const ScriptValue& result = Call(name, arguments);
        EXPECT_TRUE(result.IsNumber()) << name;
        return result.real;
    }
    // The one-row array of reals a built-in returns.
    std::vector<double> Reals(const char* name, std::initializer_list<ScriptValue> arguments = {}) {
        const ScriptValue& result = Call(name, arguments);
        std::vector<double> values;
        if (!result.IsArray()) {
            ADD_FAILURE() << name << " did not return an array";
            return values;
        }
        if (result.arr->rowCount == 0) return values;
        const ArrayRow& row = result.arr->rows[0];
        for (int32_t i = 0; i < row.length; ++i) values.push_back(row.items[i].real);
        return values;
    }
    std::string Text(const char* name, std::initializer_list<ScriptValue> arguments = {}) {
        const ScriptValue& result = Call(name, arguments);
        const char* text = ScriptValue_GetCString(&result);
        EXPECT_TRUE(result.IsString()) << name;
        return text ? text : "";
    }

    static ScriptValue N(double value) { return ScriptValue::Real(value); }
    static ScriptValue S(const char* text) {
        ScriptValue value;
        ScriptValue_InitString(&value, text);
        return value;
    }

    std::deque<ScriptValue> m_results;  // stable addresses for the references Call returns
};

#pragma once
// Test fixture of the standard objects: a global object, then every start-up step in its order.

#include <functional>
#include <string>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/ValueTesting.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"
#include "tests/support/RunnerTest.h"

class StandardObjectsTest : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        Variable_InitNameTables(4, 4, 0);
        g_GlobalObject = VLObjectBase_Alloc(4, VALUE_UNSET, false);
        BeforeStartUp();
        JS_InitStandardObjects();
    }
    void TearDown() override {
        VLObjectBase_Free(g_GlobalObject, false);
        g_GlobalObject = nullptr;
        Runner_ResetAll();
    }
    // Registries a case wants filled before the standard objects are built.
    virtual void BeforeStartUp() {}

    static std::string Text(const ScriptValue& value) {
        const char* text = ScriptValue_GetCString(&value);
        return text ? text : "";
    }
    // A property read through JS_Get (the caller owns the value).
    static ScriptValue Get(VLObjectBase* object, const char* name) {
        ScriptValue value;
        EXPECT_EQ(JS_Get(object, &value, name), CONV_DONE) << name;
        return value;
    }
    static VLObjectBase* Object(VLObjectBase* holder, const char* name) {
        ScriptValue value = Get(holder, name);
        EXPECT_EQ(value.Kind(), VALUE_OBJECT) << name;
        return value.Kind() == VALUE_OBJECT ? value.obj : nullptr;
    }
    static VLObjectBase* Global(const char* name) { return Object(g_GlobalObject, name); }
    // Calls holder.name with self as this.
    static ScriptValue Call(VLObjectBase* holder, const char* name, VLObjectBase* self,
                            std::vector<ScriptValue> args = {}) {
        ScriptValue function = Get(holder, name);
        ScriptValue result;
        EXPECT_EQ(JS_Call(self, &result, &function, static_cast<int>(args.size()), args.data()) == 1, false)
            << name << " is not a function";
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
        return result;
    }
    // Object.name(args...).
    static ScriptValue ObjectFunction(const char* name, std::vector<ScriptValue> args) {
        VLObjectBase* constructor = Global("Object");
        return Call(constructor, name, constructor, std::move(args));
    }
    static VLObjectBase* Plain() {
        ScriptValue value;
        return JS_MakePlainObject(&value);
    }
    static void Define(VLObjectBase* object, const char* name, const ScriptValue& value, uint32_t attributes) {
        JS_DefineValue(object, name, &value, attributes);
    }
    // "Name: message" of the error the action raised, or "" when it raised nothing.
    static std::string Raised(const std::function<void()>& action) {
        JS_ResetExceptions();
        QuietErrors quiet;  // outside the interpreter no handler exists: the report is only marked
        action();
        if (!JS_ExceptionPending()) return "";
        const ScriptValue* pending = JS_PendingException();
        std::string text = "(not an error object)";
        if (pending->Kind() == VALUE_OBJECT && pending->obj) {
            ScriptValue name = Get(pending->obj, "name"), message = Get(pending->obj, "message");
            text = Text(name) + ": " + Text(message);
            ScriptValue_Free(&name);
            ScriptValue_Free(&message);
        }
        JS_ResetExceptions();
        return text;
    }
};

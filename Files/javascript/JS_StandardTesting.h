#pragma once
// Test fixture of the standard objects: a global object of its own, then every start-up step in its
// order, and small helpers to call their methods natively and read the results.

#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/ValueTesting.h"
#include "Files/Object/Instance.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"
#include "tests/support/RunnerTest.h"
#include "Files/javascript/Function_JSInternal.h"

class StandardObjectsTest : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        Variable_InitNameTables(4, 4, 0);
        g_GlobalObject = VLObjectBase_Alloc(4, VALUE_UNSET, false);
        m_quiet.emplace();  // after the reset, which ends any probe
        BeforeStartUp();
        JS_InitStandardObjects();
    }
    void TearDown() override {
        m_quiet.reset();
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

    // Holds a value on the global object so that it stays reachable.
    void Keep(const ScriptValue& value) {
        char name[32];
        std::snprintf(name, sizeof name, "kept%d", m_kept++);
        g_GlobalObject->AddValue(name, &value, 0);
    }

    static ScriptValue Text(const char* text) { return TestString(text); }
    static std::string TextOf(const ScriptValue& value) { return Text(value); }

    // Calls the method found on the object (or up its chain) with the object as this.
    static ScriptValue Invoke(VLObjectBase* self, const char* method, std::vector<ScriptValue> args = {}) {
        ScriptValue function;
        JS_Get(self, &function, method);
        EXPECT_TRUE(JS_IsCallable(&function)) << method;
        ScriptValue result;
        if (JS_IsCallable(&function)) {
            JS_CallFunction(self, &result, static_cast<CScriptRef*>(function.obj), static_cast<int>(args.size()),
                            args.data());
        }
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
        return result;
    }

    // A new Array of the values, as an array literal makes it (elements enumerable).
    ScriptValue ArrayOf(std::vector<ScriptValue> elements) {
        ScriptValue result;
        F_JS_NewArray(result, nullptr, nullptr, static_cast<int>(elements.size()), elements.data());
        for (ScriptValue& element : elements) ScriptValue_Free(&element);
        Keep(result);
        return result;
    }
    ScriptValue Numbers(std::initializer_list<double> numbers) {
        std::vector<ScriptValue> elements;
        for (double n : numbers) elements.push_back(ScriptValue::Real(n));
        return ArrayOf(elements);
    }

    // The elements of an Array: numbers as %g, strings quoted, "u" undefined, "_" a hole.
    static std::string Elements(const ScriptValue& array) {
        if (array.Kind() != VALUE_OBJECT) return "(not an object)";
        VLObjectBase* store = JS_ElementStore(array.obj);
        if (!store) return "(no store)";
        std::string text;
        for (int32_t i = 0; i < store->slotCount; ++i) {
            const ScriptValue* cell = JS_ElementAt(store, static_cast<uint32_t>(i));
            if (!text.empty()) text += ' ';
            text += Describe(cell);
        }
        return text;
    }
    static std::string Describe(const ScriptValue* value) {
        char number[64];
        if (!value || value->Kind() == VALUE_UNSET) return "_";
        switch (value->Kind()) {
            case VALUE_REAL: std::snprintf(number, sizeof number, "%g", value->real); return number;
            case VALUE_STRING: return "\"" + TextOf(*value) + "\"";
            case VALUE_UNDEFINED: return "u";
            case VALUE_NULL: return "null";
            case VALUE_OBJECT: return "obj";
            default: return "?";
        }
    }

    // "Kind: message" of the exception thrown since the last look ("" when none); clears it.
    static std::string Thrown() {
        if (!JS_ExceptionPending()) return "";
        const ScriptValue* pending = JS_PendingException();
        std::string text = "(not an error object)";
        if (pending->Kind() == VALUE_OBJECT && pending->obj) {
            ScriptValue name, message;
            JS_Get(pending->obj, &name, "name");
            JS_Get(pending->obj, &message, "message");
            text = TextOf(name) + ": " + TextOf(message);
            ScriptValue_Free(&name);
            ScriptValue_Free(&message);
        }
        JS_FinishCatch();
        return text;
    }

    std::optional<QuietErrors> m_quiet;  // a throw outside the interpreter finds no handler: only marked
    int m_kept = 0;
};

/*
 * Turns asynchronous answers into plain C++ containers that a test can compare. A test calls
 * Start, then a built-in through Call, Real or Text, then Frame. Frame ticks Steam and processes
 * the asynchronous requests; that runs the listener's event body, Record, which copies the current
 * map into the list that Frame returns. TearDown undoes the global state set on the way, so tests
 * do not depend on their order.
 */
#pragma once
// For the Steam tests: a world with one instance that handles the Steam event and writes down each
// map it receives, a temporary program folder for "steam_appid.txt", the console captured, and a
// way to call a steam_ built-in by name.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/File/LoadedGame.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Steam/Function_Steam.h"
#include "Files/Steam/SteamCore.h"
#include "Files/Steam/Steam_Module.h"

// SetUp does not start Steam. Start does, once whatever Steam_Init should find is in place.
class SteamWorld : public ObjectWorld {
protected:
    // Entries are sorted by the kind of their value, so looking a key up with at() checks its kind
    // too: a 64-bit id is found in ints, not in reals.
    struct Received {
        std::map<std::string, std::string> texts;
        std::map<std::string, double> reals;
        std::map<std::string, int64_t> ints;
        std::map<std::string, std::vector<std::map<std::string, std::string>>> lists;  // maps' texts
        std::string type() const { return texts.count("event_type") ? texts.at("event_type") : ""; }
    };

    void SetUp() override {
        Runner_ResetAll();
        ObjectWorld::SetUp();
        CObject* listener = Declare(0, "obj_steam_listener");
        listener->AddEvent(EVENT_OTHER, 69, 0);
        // The listener's event body; without it the events would run but nothing would be
        // recorded.
        BodyOf(0) = [this](CInstance*, CInstance*) { Record(); };
        Complete();
        Place(0);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Named after suite and test so that tests do not share files; removing it first clears
        // what an aborted run left behind.
        programFolder = std::filesystem::path(::testing::TempDir()) /
                        ("steam_" + std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::remove_all(programFolder);
        std::filesystem::create_directories(programFolder);
        Steam_SetProgramFolder(programFolder.string());
        Steam_SetShutdownWait(0);
        console.text.clear();
    }
    void TearDown() override {
        // Steam goes down before the object world, the reverse of the order in which they came up.
        Steam_Reset();
        Async_Reset();
        g_LoadedGame.header.steamAppId = 0;
        std::filesystem::remove_all(programFolder);
        ObjectWorld::TearDown();
    }

    void Start(int32_t appId) {
        // Set before Steam_Init, so that start-up finds the id in the game header.
        g_LoadedGame.header.steamAppId = static_cast<uint32_t>(appId);
        Steam_Init();
    }

    // Calls the steam_ built-in of that name; the caller frees string results it keeps.
    ScriptValue Call(const char* name, std::vector<ScriptValue> args = {}) {
        for (const BuiltinTable* table :
             {&SteamStats_Builtins, &SteamCloud_Builtins, &SteamUser_Builtins, &SteamUGC_Builtins}) {
            for (const BuiltinRow& row : *table) {
                if (std::string(row.name) != name) continue;
                // An unlikely value, so a built-in that never sets its result shows up as a wrong
                // answer.
                ScriptValue result = ScriptValue::Real(-12345.5);
                row.function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
                // Call owns its arguments and frees them after the built-in returns, so a string
                // passed in must not be used again.
                for (ScriptValue& arg : args) ScriptValue_Free(&arg);
                return result;
            }
        }
        ADD_FAILURE() << "no built-in " << name;
        return ScriptValue();
    }
    double Real(const char* name, std::vector<ScriptValue> args = {}) {
        ScriptValue v = Call(name, std::move(args));
        // A result of another kind becomes -999999, which makes a comparison fail instead of
        // reading the wrong field.
        const double real = v.Kind() == VALUE_REAL ? v.real : -999999;
        ScriptValue_Free(&v);
        return real;
    }
    std::string Text(const char* name, std::vector<ScriptValue> args = {}) {
        ScriptValue v = Call(name, std::move(args));
        const char* text = ScriptValue_GetCString(&v);
        // Copied before the value is freed, since the pointer belongs to the value.
        std::string out = v.Kind() == VALUE_STRING ? (text ? text : "") : "<not a string>";
        ScriptValue_Free(&v);
        return out;
    }
    static ScriptValue S(const char* text) {
        ScriptValue v;
        ScriptValue_SetString(&v, text);
        return v;
    }
    static ScriptValue N(double value) { return ScriptValue::Real(value); }

    // One frame's Steam step and asynchronous phase; what arrived in it.
    std::vector<Received> Frame() {
        // Cleared first, so that the result holds this frame's events and no older ones.
        received.clear();
        // Ticking comes before processing, so an event posted by the tick is delivered within the
        // same Frame.
        Steam_Tick();
        Async_ProcessRequests();
        return received;
    }

    std::filesystem::path programFolder;
    std::vector<Received> received;

private:
    // Flattens one map of a list. 64-bit integers become decimal text, such as "22"; kinds other
    // than those and strings are left out.
    static std::map<std::string, std::string> TextsOf(CDS_Map* map) {
        std::map<std::string, std::string> out;
        map->ForEach([&](const DsMapEntry& e) {
            const char* key = ScriptValue_GetCString(&e.key);
            const char* text = ScriptValue_GetCString(&e.value);
            if (key && e.value.Kind() == VALUE_STRING) out[key] = text ? text : "";
            if (key && e.value.Kind() == VALUE_INT64) out[key] = std::to_string(e.value.v64);
        });
        return out;
    }
    void Record() {
        Received entry;
        CDS_Map* map = DsMap_Find(Async_CurrentMap());
        ASSERT_NE(map, nullptr);
        map->ForEach([&](const DsMapEntry& e) {
            const char* key = ScriptValue_GetCString(&e.key);
            if (!key) return;
            // Tested before the plain kinds, because a list entry holds its list's index as a real
            // and must not be recorded as a number.
            if (e.value.kind & KIND_MARK_LIST) {
                CDS_List* list = DsList_Find(static_cast<int32_t>(e.value.real));
                // Creates the key even when the list is empty, so count() tells a missing list
                // from an empty one.
                auto& maps = entry.lists[key];
                for (int32_t i = 0; list && i < list->Size(); ++i) {
                    if (CDS_Map* item = DsMap_Find(static_cast<int32_t>(list->Get(i)->real)))
                        maps.push_back(TextsOf(item));
                }
            } else if (e.value.Kind() == VALUE_STRING) {
                const char* text = ScriptValue_GetCString(&e.value);
                entry.texts[key] = text ? text : "";
            } else if (e.value.Kind() == VALUE_INT64) {
                entry.ints[key] = e.value.v64;
            } else if (e.value.Kind() == VALUE_REAL) {
                entry.reals[key] = e.value.real;
            }
        });
        received.push_back(entry);
    }
};

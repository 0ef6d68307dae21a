#pragma once
// A small game world for the object and dispatch tests: a function table of eight compiled event
// functions whose bodies each test sets, objects declared with events, instances placed in a room,
// and the console captured.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/GameLink.h"
#include "Files/IO/IO_EventWorld.h"
#include "Files/IO/InstanceEventWorld.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Base/CapturedConsole.h"

class ObjectWorld : public ::testing::Test {
protected:
    static constexpr int kFunctions = 8;
    using Body = std::function<void(CInstance* self, CInstance* other)>;

    static Body& BodyOf(int index) {
        static Body bodies[kFunctions];
        return bodies[index];
    }
    template <int N>
    static void Trampoline(CInstance* self, CInstance* other) {
        if (BodyOf(N)) BodyOf(N)(self, other);
    }

    void SetUp() override {
        static CompiledFunction table[kFunctions] = {
            CompiledFunction_Code("zsl_Test_0", Trampoline<0>), CompiledFunction_Code("zsl_Test_1", Trampoline<1>),
            CompiledFunction_Code("zsl_Test_2", Trampoline<2>), CompiledFunction_Code("zsl_Test_3", Trampoline<3>),
            CompiledFunction_Code("zsl_Test_4", Trampoline<4>), CompiledFunction_Code("zsl_Test_5", Trampoline<5>),
            CompiledFunction_Code("zsl_Test_6", Trampoline<6>), CompiledFunction_Code("zsl_Test_7", Trampoline<7>),
        };
        for (int i = 0; i < kFunctions; ++i) BodyOf(i) = nullptr;
        m_link.functionCount = kFunctions;
        m_link.functions = table;
        g_GameLink = &m_link;
        g_CurrentRoomInstances = &m_room;
        g_Headless = true;
        m_savedRelease = ReleaseConsole;
        m_savedDebug = DebugConsole;
        m_savedOutput = OutputConsole;
        ReleaseConsole = DebugConsole = OutputConsole = &console;
        EventDispatch_Reset();
        EventDispatch_Init();
        InstanceEventWorld_Register();
        Object_Init();
    }

    void TearDown() override {
        g_CurrentRoomInstances = nullptr;
        Instance_PendingActivation.Clear();
        Instance_PendingObjectChange.Clear();
        Instance_PendingDepthChange.Clear();
        Instance_DeleteAll();
        Object_FreeEventLists();
        Object_FreeAll();
        InstanceHooks_Reset();
        EventDispatch_Reset();
        GameLink_Reset();
        IO_SetEventWorld(nullptr);
        ReleaseConsole = m_savedRelease;
        DebugConsole = m_savedDebug;
        OutputConsole = m_savedOutput;
        g_ErrorAborting = false;
        g_ExecutionError = false;
        g_LastError.clear();
        g_ExitCode = 0;
        ErrorHooks_Reset();
        g_ObjectListSettings = ObjectListSettings();
    }

    // An object with a parent (-1: none); events are added through the record.
    CObject* Declare(int32_t index, const char* name, int32_t parent = -1) {
        auto* object = new CObject(index, name, parent);
        Object_Insert(object);
        return object;
    }
    // Links parents and rebuilds the per-event lists, as loading and game start do.
    void Complete() {
        Object_LinkParents();
        Object_RebuildEventLists();
    }
    // An instance in the room's active list; its depth is the object's unless one is given.
    CInstance* Place(int32_t object, std::optional<float> depth = std::nullopt) {
        auto* instance = new CInstance(0, 0, m_nextId++, object, true);
        if (depth) instance->depth = *depth;
        Instance_AddToIdMap(instance);
        InstanceList_AddByDepth(&m_room.active, instance);
        return instance;
    }

    CapturedConsole console;
    RoomInstanceLists m_room;
    CompiledGameLink m_link{};
    int32_t m_nextId = 100001;

private:
    tagIConsole* m_savedRelease = nullptr;
    tagIConsole* m_savedDebug = nullptr;
    tagIConsole* m_savedOutput = nullptr;
};

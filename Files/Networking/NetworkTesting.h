/*
 * Lets a test drive the network built-ins by name and check what the script side would receive.
 * SetUp places one listener instance whose event body copies each network event into a list, so
 * tests can look at maps and buffers after the event is over. A test calls built-ins, ticks until
 * a condition on that list holds, then compares counts, payloads or keys. The list lasts for the
 * whole test, so one that resets the network midway clears it itself.
 */
#pragma once
// A world for the network tests: one object that handles the network event and records every
// event it sees (the map's keys and the payload of the event's buffer), the built-ins called by
// name with numbers and texts, and the tick driven until a sign of progress.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "Files/File/IBuffer.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Networking/Function_Network.h"
#include "Files/Networking/NetTable.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Runner/ModuleReset.h"
#include "tests/net/NetPeers.h"

struct SeenNetEvent {
    std::map<std::string, std::string> keys;  // every key of the map, numbers printed as integers
    std::string payload;                      // the bytes of the event's buffer
    int32_t map = -1;
    int32_t instance = 0;
    // A missing key gives -999, so tests can compare against that to prove absence. The text goes
    // through std::stod, which throws if it does not begin with a number.
    double Number(const char* key) const {
        auto it = keys.find(key);
        return it == keys.end() ? -999 : std::stod(it->second);
    }
    std::string Text(const char* key) const {
        auto it = keys.find(key);
        return it == keys.end() ? "(none)" : it->second;
    }
};

class NetworkWorld : public ObjectWorld {
protected:
    using Arg = std::variant<double, std::string>;

    void SetUp() override {
        Runner_ResetAll();
        ObjectWorld::SetUp();
        CObject* object = Declare(0, "obj_net");
        object->AddEvent(EVENT_OTHER, kNetworkEvent, 0);
        Complete();
        listener = Place(0);
        // The body captures this, so what it records lands in the fixture of the running test.
        BodyOf(0) = [this](CInstance* self, CInstance*) { Record(self); };
    }
    void TearDown() override {
        Networking_Reset();
        ObjectWorld::TearDown();
    }

    void Record(CInstance* self) {
        SeenNetEvent seen;
        seen.map = Async_CurrentMap();
        seen.instance = self->id;
        if (CDS_Map* map = DsMap_Find(seen.map)) {
            map->ForEach([&](const DsMapEntry& entry) {
                const std::string key = ScriptValue_GetCString(&entry.key);
                if (entry.value.IsString()) {
                    seen.keys[key] = ScriptValue_GetCString(&entry.value);
                } else {
                    // The cast drops the fraction, so 2.7 is kept as "2"; values compared through
                    // Number must be whole.
                    seen.keys[key] = std::to_string(static_cast<long long>(entry.value.real));
                }
            });
        }
        // Only data events have their bytes copied. The length comes from the event's "size" key,
        // not from the buffer, and a buffer that is not found leaves the payload empty.
        if (seen.Number("type") == kNetEventData) {
            if (IBuffer* buffer = g_NetworkServices.findBuffer(int32_t(seen.Number("buffer")))) {
                seen.payload.assign(reinterpret_cast<const char*>(buffer->m_pData), size_t(seen.Number("size")));
            }
        }
        events.push_back(seen);
        // The event is stored before the hook runs, so CountOf and Payloads already include it
        // there. The hook gets a reference into the vector, valid only until the next event is
        // added.
        if (onEvent) onEvent(events.back());
    }

    // The caller owns the returned value and must release it with ScriptValue_Free; the arguments
    // are freed here once the call is over.
    static ScriptValue CallBuiltin(const char* name, std::initializer_list<Arg> values) {
        std::vector<ScriptValue> args;
        for (const Arg& value : values) {
            ScriptValue v;
            if (const double* number = std::get_if<double>(&value)) {
                v = ScriptValue::Real(*number);
            } else {
                ScriptValue_SetString(&v, std::get<std::string>(value).c_str());
            }
            args.push_back(v);
        }
        ScriptValue result;
        bool found = false;
        for (const BuiltinRow& row : Network_Builtins) {
            if (std::string(row.name) != name) continue;
            row.function(result, nullptr, nullptr, int(args.size()), args.data());
            found = true;
        }
        EXPECT_TRUE(found) << name;
        for (ScriptValue& v : args) ScriptValue_Free(&v);
        return result;
    }
    static double Call(const char* name, std::initializer_list<Arg> values) {
        ScriptValue result = CallBuiltin(name, values);
        // The number is read before the result is freed. A text result needs CallBuiltin instead.
        const double number = result.real;
        ScriptValue_Free(&result);
        return number;
    }

    // A script buffer holding the bytes.
    static int32_t BufferWith(const std::string& bytes) {
        const int32_t index = g_NetworkServices.createBuffer(int(bytes.size()), eBuffer_Fixed, 1);
        g_NetworkServices.findBuffer(index)->CopyFromMemory(bytes.data(), int(bytes.size()), 0, int(bytes.size()), 0);
        return index;
    }

    int CountOf(int type) const {
        int n = 0;
        // The comparison adds 1 or 0; an event without a type counts as -999 and so matches no
        // real type.
        for (const SeenNetEvent& e : events) n += e.Number("type") == type;
        return n;
    }
    std::vector<std::string> Payloads() const {
        std::vector<std::string> out;
        for (const SeenNetEvent& e : events)
            if (e.Number("type") == kNetEventData) out.push_back(e.payload);
        return out;
    }
    // Ticks until the predicate holds (bounded).
    bool TickUntil(const std::function<bool()>& done) {
        return WaitUntil(done, [] { Network_Tick(); });
    }
    // The port a server of the table listens on.
    static int ServerPort(int32_t id);

    CInstance* listener = nullptr;
    std::vector<SeenNetEvent> events;
    std::function<void(const SeenNetEvent&)> onEvent;
};

#include "Files/Networking/vlServer.h"
#include "Files/Networking/vlSocket.h"
#include "Files/Networking/Networking_Module.h"

// Defined after the class because it needs the full server and socket types included just above.
// It gives 0 when the id has no entry, no server or no main socket.
inline int NetworkWorld::ServerPort(int32_t id) {
    const NetTableEntry* entry = NetTable_Entry(id);
    return entry && entry->server && entry->server->mainSocket ? entry->server->mainSocket->port : 0;
}

#pragma once
// For tests of work that ends in an asynchronous event: a world with one instance that handles the
// save/load, audio recording and audio playback events and writes down, for each event it
// receives, the event number and the reals of its map.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Files/DataStructures/DsMap.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Object/ObjectTestWorld.h"

class AsyncEventRecorder : public ObjectWorld {
protected:
    struct Received {
        int32_t event = 0;
        std::map<std::string, double> reals;
        double operator[](const std::string& key) const {
            auto found = reals.find(key);
            return found == reals.end() ? std::nan("") : found->second;
        }
    };

    void SetUp() override {
        ObjectWorld::SetUp();
        CObject* listener = Declare(0, "obj_async_listener");
        const int32_t events[] = {kAsyncSaveLoad, kAsyncAudioRecording, kAsyncAudioPlayback};
        for (int i = 0; i < 3; ++i) {
            listener->AddEvent(EVENT_OTHER, events[i], i);
            BodyOf(i) = [this, event = events[i]](CInstance*, CInstance*) { Record(event); };
        }
        Complete();
        Place(0);
    }
    void TearDown() override {
        Async_Reset();
        ObjectWorld::TearDown();
    }

    // Runs the frame's asynchronous phase and returns what arrived in it.
    std::vector<Received> RunAsyncPhase() {
        received.clear();
        Async_ProcessRequests();
        return received;
    }

    // Called while an event runs, with async_load set: extra checks of the moment.
    std::function<void(const Received&)> duringEvent;
    std::vector<Received> received;

private:
    void Record(int32_t event) {
        Received entry;
        entry.event = event;
        CDS_Map* map = DsMap_Find(Async_CurrentMap());
        static const char* const kKeys[] = {"id",        "status",         "error",         "queue_id",
                                            "buffer_id", "queue_shutdown", "channel_index", "data_len"};
        for (const char* key : kKeys) {
            if (!map) break;
            ScriptValue name;
            ScriptValue_SetString(&name, key);
            DsMapEntry* found = map->FindEntry(name);
            ScriptValue_Free(&name);
            if (found && found->value.Kind() == VALUE_REAL) entry.reals[key] = found->value.real;
        }
        if (duringEvent) duringEvent(entry);
        received.push_back(entry);
    }
};

/*
 * Implements the event-world interface in memory, so input event code can run without the real
 * object system. A test registers events per object with Give and places instances with Add; the
 * code under test then queries both through the overrides. PerformEvent appends to the log
 * together with the event data set at that moment, and the tests read the log afterwards. New
 * instances and passes draw their stamps from one counter, which lets a pass tell instances made
 * after it began.
 */
#pragma once
// A small instance world for the input event tests: objects with event tables, instances with a
// rectangle mask, and a log of every event performed.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Files/IO/IO_EventWorld.h"

class CInstance {
public:
    int id = 0;
    int object = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // mask, room coordinates, right and bottom excluded
    bool marked = false;
    int64_t stamp = 0;
    int hover = 2;  // instances start outside
};

// The map field is the event data current when the event ran. The defaulted comparison lets a test
// compare whole logs.
struct PerformedEvent {
    int instance, kind, sub, map;
    bool operator==(const PerformedEvent&) const = default;
};

class FakeEventWorld : public IO_EventWorld {
public:
    std::map<std::pair<int, int>, std::vector<int>> eventObjects;  // (kind, sub) -> objects
    // Held by pointer, so the instances that Add returned stay valid when the vector grows, even
    // during a pass.
    std::vector<std::unique_ptr<CInstance>> instances;
    std::vector<PerformedEvent> log;
    std::map<int, std::map<std::string, double>> maps;
    // Destroyed maps lose their contents but leave their index here, so a test can check that each
    // was released.
    std::set<int> destroyedMaps;
    int64_t counter = 1;
    int eventData = -1;
    int nextMap = 1;
    // Run when an event is performed (e.g. to create an instance during a pass).
    std::function<void(CInstance*, int, int)> onPerform;

    void Give(int object, int kind, int sub) { eventObjects[{kind, sub}].push_back(object); }
    // Ids follow the position: the first instance is 100000, the next 100001. The default mask
    // covers 0 to 99999 on both axes.
    CInstance* Add(int object, int x1 = 0, int y1 = 0, int x2 = 100000, int y2 = 100000) {
        auto inst = std::make_unique<CInstance>();
        inst->id = 100000 + int(instances.size());
        inst->object = object;
        inst->x1 = x1;
        inst->y1 = y1;
        inst->x2 = x2;
        inst->y2 = y2;
        inst->stamp = counter;
        instances.push_back(std::move(inst));
        return instances.back().get();
    }
    int Count(int kind, int sub) const {
        int n = 0;
        for (const PerformedEvent& e : log) n += e.kind == kind && e.sub == sub;
        return n;
    }
    std::vector<int> Subs(int kind) const {
        std::vector<int> out;
        for (const PerformedEvent& e : log)
            if (e.kind == kind) out.push_back(e.sub);
        return out;
    }

    int EventObjectCount(int kind, int sub) const override {
        auto it = eventObjects.find({kind, sub});
        return it == eventObjects.end() ? 0 : int(it->second.size());
    }
    // The index must be below EventObjectCount for the same pair; an unregistered pair makes at()
    // throw.
    int EventObject(int kind, int sub, int index) const override { return eventObjects.at({kind, sub})[size_t(index)]; }
    // Appends to the list without clearing it, and includes marked instances; filtering them is up
    // to the caller.
    void ObjectInstances(int object, std::vector<CInstance*>& out) const override {
        for (const auto& i : instances)
            if (i->object == object) out.push_back(i.get());
    }
    bool ObjectHasEvent(int object, int kind, int sub) const override {
        auto it = eventObjects.find({kind, sub});
        return it != eventObjects.end() && std::count(it->second.begin(), it->second.end(), object) > 0;
    }
    int InstanceId(CInstance* i) const override { return i->id; }
    int InstanceObject(CInstance* i) const override { return i->object; }
    CInstance* FindInstance(int id) const override {
        for (const auto& i : instances)
            if (i->id == id) return i.get();
        return nullptr;
    }
    bool IsMarked(CInstance* i) const override { return i->marked; }
    int64_t Stamp(CInstance* i) const override { return i->stamp; }
    void SetStamp(CInstance* i, int64_t s) override { i->stamp = s; }
    // Returns the counter and then advances it. An instance added at counter 1 has stamp 1; a pass
    // that takes 1 leaves 2, so an instance added during the pass is stamped 2.
    int64_t TakePassStamp() override { return counter++; }
    int HoverState(CInstance* i) const override { return i->hover; }
    void SetHoverState(CInstance* i, int s) override { i->hover = s; }
    bool CollisionPoint(CInstance* i, int x, int y) override {
        return x >= i->x1 && x < i->x2 && y >= i->y1 && y < i->y2;
    }
    void PerformEvent(CInstance* i, int kind, int sub) override {
        // Logged before the callback runs, so events that the callback performs come after the one
        // that caused them.
        log.push_back({i->id, kind, sub, eventData});
        if (onPerform) onPerform(i, kind, sub);
    }
    int MapCreate() override {
        // The subscript alone creates an empty entry, so a map without values still exists.
        // Indices are not reused.
        maps[nextMap];
        return nextMap++;
    }
    void MapAddReal(int map, const char* key, double value) override { maps[map][key] = value; }
    void MapDestroy(int map) override {
        maps.erase(map);
        destroyedMaps.insert(map);
    }
    void SetEventData(int map) override { eventData = map; }
};

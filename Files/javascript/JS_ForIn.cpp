// Property iteration, and the for-in statement's three internal built-ins over it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_PropertyIterator.h"

namespace {

// The name behind a slot id of the object (the global object uses the global list until the
// object model names its variables like every other object's).
const char* NameOfSlot(VLObjectBase* object, int32_t id) {
    const bool global = object == g_GlobalObject && !Variable_ObjectModel();
    return (global ? Variable_GlobalNames() : Variable_InstanceNames()).Get(id);
}

bool SameStoredValue(const ScriptValue& a, const ScriptValue& b) { return a.Kind() == b.Kind() && a.v64 == b.v64; }

void SetName(ScriptValue* result, const char* name) {
    ScriptValue_Clear(result);
    ScriptValue_InitString(result, name);
}

}  // namespace

CPropertyIterator::~CPropertyIterator() { delete nested; }

void CPropertyIterator::InitEnumerable(VLObjectBase* target) { Init(target, 1); }

void CPropertyIterator::Init(VLObjectBase* target, int32_t attributeFilter) {
    delete nested;
    nested = nullptr;
    object = target;
    filter = attributeFilter;
    walkPrototypes = false;
    internalNames = false;
    origin = nullptr;
    position = 0;
    m_ids.clear();
    m_mapSize = 0;
    if (target) target->MakeDeferredVariables();
    const bool hasProperties = target && (target->variables || JS_ElementStore(target));
    phase = hasProperties ? kNamed : kDone;
}

bool CPropertyIterator::NextRaw(ScriptValue* result, uint32_t* attributes, uint32_t* kind) {
    if (phase == kNamed) {
        // Slot ids in ascending order from the position on: names added meanwhile are seen, and
        // none is listed twice.
        VariableMap* map = object->variables;
        if (map && m_mapSize != map->size()) {
            m_ids.clear();
            for (const auto& entry : *map)
                if (entry.first >= position) m_ids.push_back(entry.first);
            std::sort(m_ids.begin(), m_ids.end(), std::greater<int32_t>());
            m_mapSize = map->size();
        }
        while (map && !m_ids.empty()) {
            const int32_t id = m_ids.back();
            m_ids.pop_back();
            auto found = map->find(id);
            const char* name = NameOfSlot(object, id);
            if (found == map->end() || !name) continue;
            SetName(result, name);
            *attributes = found->second->flags & PROP_ATTRIBUTES;
            *kind = found->second->Kind();
            position = id + 1;
            return true;
        }
        phase = JS_ElementStore(object) ? kElements : kDone;
        position = 0;
    }
    if (phase == kElements) {
        VLObjectBase* store = JS_ElementStore(object);
        if (store && position < store->slotCount) {
            const ScriptValue* cell = JS_ElementAt(store, static_cast<uint32_t>(position));
            char name[64];
            std::snprintf(name, sizeof name, "%d", position);
            SetName(result, name);
            *attributes = cell ? cell->flags & PROP_ATTRIBUTES : 0;
            *kind = cell ? cell->Kind() : VALUE_UNSET;
            ++position;
            return true;
        }
        phase = kDone;
    }
    return false;
}

bool CPropertyIterator::Next(ScriptValue* result) {
    for (;;) {
        if (phase == kExhausted) return false;
        if (phase == kDone) {
            if (!walkPrototypes) return false;
            if (!nested) {
                VLObjectBase* prototype = object ? object->prototype : nullptr;
                if (!prototype) {
                    phase = kExhausted;
                    return false;
                }
                nested = new CPropertyIterator;
                nested->Init(prototype, filter);
                nested->walkPrototypes = true;
                nested->internalNames = internalNames;
                nested->origin = origin ? origin : object;
            }
            if (nested->Next(result)) return true;
            delete nested;
            nested = nullptr;
            phase = kExhausted;
            return false;
        }
        ScriptValue name;
        uint32_t attributes = 0, kind = VALUE_UNSET;
        if (!NextRaw(&name, &attributes, &kind)) continue;
        const char* text = ScriptValue_GetCString(&name);
        if (!text) text = "";
        bool skip = !internalNames && std::strlen(text) > 2 && std::strncmp(text, "[[", 2) == 0;
        skip = skip || ((filter & 1) && !(attributes & static_cast<uint32_t>(filter))) || kind == VALUE_UNSET;
        if (!skip && origin) {
            // A nearer object of the chain shadows the name.
            ScriptValue nearest, here;
            JS_GetProperty(origin, &nearest, text);
            JS_GetProperty(object, &here, text);
            skip = !SameStoredValue(nearest, here);
        }
        if (skip) {
            ScriptValue_Free(&name);
            continue;
        }
        ScriptValue_Clear(result);
        *result = std::move(name);
        return true;
    }
}

// ---- for-in ----------------------------------------------------------------------------------

namespace {

constexpr const char* kStackImbalance =
    "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";

// The live for-in iterators by handle. A for-in value holds its iterator's handle, not its
// address: the loop's code keeps copies of the value on its stack, and a copy used after the
// delete (deleted again, or read on) must find nothing instead of freed memory. Handles count up
// and are never reused.
struct ForInIterators {
    std::unordered_map<uint64_t, std::unique_ptr<CPropertyIterator>> live;
    uint64_t nextHandle = 1;
};

ForInIterators& Iterators() {
    static ForInIterators iterators;
    return iterators;
}

bool IsIterator(int argc, const ScriptValue* args) { return argc >= 1 && args[0].Kind() == VALUE_ITERATOR; }

// The iterator behind an iterator value; null once it was deleted.
CPropertyIterator* LiveIterator(const ScriptValue& value) {
    auto found = Iterators().live.find(static_cast<uint64_t>(value.v64));
    return found == Iterators().live.end() ? nullptr : found->second.get();
}

}  // namespace

void JS_ForIn_Reset() { Iterators().live.clear(); }

void F_JS_ForInIterator(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue_Clear(&result);
    const uint32_t kind = argc > 0 ? args[0].Kind() : VALUE_UNDEFINED;
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL || kind == VALUE_UNSET) return;
    if (kind == VALUE_OBJECT && !args[0].obj) return;
    ScriptValue object;
    const int status = F_JS_ToObject(&object, &args[0]);
    if (status != CONV_DONE || object.Kind() != VALUE_OBJECT || !object.obj) {
        if (status != CONV_EXCEPTION) JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    auto iterator = std::make_unique<CPropertyIterator>();
    iterator->InitEnumerable(object.obj);
    iterator->walkPrototypes = true;
    ForInIterators& iterators = Iterators();
    const uint64_t handle = iterators.nextHandle++;
    iterators.live.emplace(handle, std::move(iterator));
    result.kind = VALUE_ITERATOR;
    result.flags = 0;
    result.v64 = static_cast<int64_t>(handle);
}

// A deleted iterator reads as one at its end.
void F_JS_ForInIteratorGetNext(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!IsIterator(argc, args)) {
        Error_Fatal("%s", kStackImbalance);
        return;
    }
    CPropertyIterator* iterator = LiveIterator(args[0]);
    if (!iterator || !iterator->Next(&result)) ScriptValue_Clear(&result);
}

// Deleting an iterator that is already gone does nothing.
void F_JS_ForInIteratorDelete(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1 || args[0].Kind() == VALUE_UNDEFINED) return;
    if (!IsIterator(argc, args)) {
        Error_Fatal("%s", kStackImbalance);
        return;
    }
    Iterators().live.erase(static_cast<uint64_t>(args[0].v64));
}

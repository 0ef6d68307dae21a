// Property iteration, and the registry of the for-in statement's live iterators.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>

#include "Files/Code/Code_Variable.h"
#include "Files/javascript/JS_ForIn.h"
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

// Compares the kind and the raw 64 bits without conversion, so a real 2 and an int32 2 count as
// different.
bool SameStoredValue(const ScriptValue& a, const ScriptValue& b) { return a.Kind() == b.Kind() && a.v64 == b.v64; }

void SetName(ScriptValue* result, const char* name) {
    ScriptValue_Clear(result);
    ScriptValue_InitString(result, name);
}

}  // namespace

// Each level owns the iterator of the next prototype, so this delete runs down the whole chain.
CPropertyIterator::~CPropertyIterator() { delete nested; }

void CPropertyIterator::InitEnumerable(VLObjectBase* target) { Init(target, 1); }

// Starts over completely, so an iterator can be used again. The walk over prototypes, the internal
// names and the origin are switched off here, so a caller that wants them must set them after this
// call, as Next does for the nested iterator.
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
    // Has to come before the test of target->variables, or an object whose variables are still
    // deferred would look empty.
    if (target) target->MakeDeferredVariables();
    const bool hasProperties = target && (target->variables || JS_ElementStore(target));
    phase = hasProperties ? kNamed : kDone;
}

// Delivers the next own name without any filtering. False means that the own names are used up and
// the phase has moved to kDone.
bool CPropertyIterator::NextRaw(ScriptValue* result, uint32_t* attributes, uint32_t* kind) {
    if (phase == kNamed) {
        // Slot ids in ascending order from the position on: names added meanwhile are seen, and
        // none is listed twice.
        VariableMap* map = object->variables;
        // A changed map size causes a new list of the ids not yet visited. With ids 3 and 7,
        // position is 4 after 3 was delivered; adding id 9 makes the next call collect 7 and 9.
        if (map && m_mapSize != map->size()) {
            m_ids.clear();
            for (const auto& entry : *map)
                if (entry.first >= position) m_ids.push_back(entry.first);
            // Sorted downward so that the smallest id is at the back, where pop_back takes it
            // cheaply.
            std::sort(m_ids.begin(), m_ids.end(), std::greater<int32_t>());
            m_mapSize = map->size();
        }
        while (map && !m_ids.empty()) {
            const int32_t id = m_ids.back();
            m_ids.pop_back();
            // The list may be older than the map, so each id is looked up again and passed over if
            // it is gone.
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
        // From here on position counts elements and no longer slot ids, so it must restart at 0.
        position = 0;
    }
    if (phase == kElements) {
        VLObjectBase* store = JS_ElementStore(object);
        // The store and its slotCount are read afresh on each call, so elements appended during
        // the walk are still reached. A missing cell is reported as unset, which makes Next leave
        // it out: a hole at 1 gives "0", "2".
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

// Runs through the own names first, then hands over to a nested iterator on the prototype. kDone
// means that this object is finished but its prototypes may follow; kExhausted means that the
// chain is finished too, and keeps a later call from starting the prototypes again.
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
                // Every level receives the object the walk began on, so shadowing is judged from
                // there and not from the neighbouring level.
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
        // Internal names begin with two brackets and have more behind them; the bare text "[[" is
        // an ordinary name.
        bool skip = !internalNames && std::strlen(text) > 2 && std::strncmp(text, "[[", 2) == 0;
        // With filter 0 the attributes do not matter, but unset cells are dropped under every
        // filter.
        skip = skip || ((filter & 1) && !(attributes & static_cast<uint32_t>(filter))) || kind == VALUE_UNSET;
        if (!skip && origin) {
            // A nearer object of the chain shadows the name.
            ScriptValue nearest, here;
            JS_GetProperty(origin, &nearest, text);
            JS_GetProperty(object, &here, text);
            // The name is dropped when the starting object yields another stored value than this
            // level: an own b of 3 hides an inherited b of 2. The starting object itself has no
            // origin and skips this test.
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

// ---- for-in iterators by handle ---------------------------------------------------------------

namespace {

// The map owns the iterators. Handles start at 1, so 0 never stands for a live one.
struct ForInIterators {
    std::unordered_map<uint64_t, std::unique_ptr<CPropertyIterator>> live;
    uint64_t nextHandle = 1;
};

ForInIterators& Iterators() {
    static ForInIterators iterators;
    return iterators;
}

}  // namespace

uint64_t JS_ForIn_Add(std::unique_ptr<CPropertyIterator> iterator) {
    ForInIterators& iterators = Iterators();
    const uint64_t handle = iterators.nextHandle++;
    iterators.live.emplace(handle, std::move(iterator));
    return handle;
}

// The pointer is only lent and is valid until JS_ForIn_Delete or JS_ForIn_Reset. Adding other
// iterators does not move it, since the map stores pointers.
CPropertyIterator* JS_ForIn_Find(uint64_t handle) {
    auto found = Iterators().live.find(handle);
    return found == Iterators().live.end() ? nullptr : found->second.get();
}

void JS_ForIn_Delete(uint64_t handle) { Iterators().live.erase(handle); }

// nextHandle is left as it is, so a handle from before the reset cannot hit an iterator added
// later.
void JS_ForIn_Reset() { Iterators().live.clear(); }

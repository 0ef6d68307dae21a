#pragma once
// Enumerates the property names of an object: its named properties (in slot-id order), then the
// indexes of its elements, optionally followed by those of its prototypes, filtered by attributes
// and by shadowing. for-in, the Object functions and JSON use it.

#include <cstddef>
#include <cstdint>
#include <vector>

struct ScriptValue;
class VLObjectBase;

class CPropertyIterator {
public:
    CPropertyIterator() = default;
    ~CPropertyIterator();
    CPropertyIterator(const CPropertyIterator&) = delete;
    CPropertyIterator& operator=(const CPropertyIterator&) = delete;

    // Enumerable properties only, own ones only, no "[[" names.
    void InitEnumerable(VLObjectBase* object);
    // filter 1 lists enumerable properties only, 0 every property.
    void Init(VLObjectBase* object, int32_t filter);
    // The next accepted name as a new string value; false at the end.
    bool Next(ScriptValue* result);
    // The next raw entry of this object (no filter): its name, attributes and value kind.
    bool NextRaw(ScriptValue* result, uint32_t* attributes, uint32_t* kind);

    enum Phase : int32_t { kNamed = 0, kElements = 1, kDone = 2, kExhausted = 3 };

    VLObjectBase* object = nullptr;
    int32_t phase = kDone;
    int32_t position = 0;  // named phase: the lowest slot id still to list; elements: the next index
    int32_t filter = 0;
    bool walkPrototypes = false;
    bool internalNames = false;
    VLObjectBase* origin = nullptr;  // where a walk along the prototypes started
    CPropertyIterator* nested = nullptr;

private:
    // The named phase's ids still to list, highest first, taken when the map last changed size
    // (a deleted property keeps its cell, so only additions change it).
    std::vector<int32_t> m_ids;
    size_t m_mapSize = 0;
};

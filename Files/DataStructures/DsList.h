#pragma once
// CDS_List: the growable array of script values behind the ds_list_ built-ins.
//
// Slots from count up to capacity are not part of the list but keep a content that Set past the
// end exposes: a never-used slot holds the real 0, a slot emptied by Clear holds undefined, the
// slot given back by Delete holds the real 0.
//
// The capacity follows the list's own growth rule (16 slots at a time, then an eighth), which
// decides what those slots hold. The array behind it doubles, so appending costs amortised constant
// time without a copy every eighth of the way. Slots the capacity has reached but nothing has
// written yet read as the real 0 without being filled: appending writes them once, and the
// operations that expose them fill the rest first.

#include <cstdint>
#include <new>

#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsValues.h"

class CDS_List : public DsAllocated {
public:
    CDS_List() = default;
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    void Add(const ScriptValue& value) {
        // The common case inline: room left, and a slot that holds nothing to release.
        if (m_count < m_capacity) {
            ScriptValue* slot = &m_elements[m_count];
            if (m_count == m_written) {
                new (slot) ScriptValue(value);
                m_written = ++m_count;
                return;
            }
            if (slot->kind == VALUE_REAL || slot->kind == VALUE_UNDEFINED) {
                new (slot) ScriptValue(value);
                ++m_count;
                return;
            }
        }
        AddSlow(value);
    }
    // The element, or null outside 0..count-1.
    ScriptValue* Get(int32_t index) { return (index >= 0 && index < m_count) ? &m_elements[index] : nullptr; }
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int32_t Capacity() const { return m_capacity; }
    // Destroys the structures that the elements own through nesting marks, then releases them.
    void Clear();
    // Becomes a copy of the source (null: Clear). Nested structures are copied, not shared.
    void Assign(const CDS_List* source);
    void Delete(int32_t index);
    // index == count appends; outside 0..count: nothing.
    void Insert(int32_t index, const ScriptValue& value);
    void Replace(int32_t index, const ScriptValue& value);
    // Writes at any position from 0 on, extending the list; out (when given) receives the slot's
    // old content. A negative position is a fatal script error; an absurdly large one is refused
    // with a console line. Returns out, or null when nothing was written.
    ScriptValue* Set(int32_t index, const ScriptValue& value, ScriptValue* out);
    // The first position whose element equals the value, or -1.
    int32_t FindIndex(const ScriptValue& value) const;
    // Insertion sort: ascending is stable; descending reverses runs of equal elements.
    void Sort(bool ascending);
    // 8 × count swaps drawn from the game's random generator.
    void Shuffle();

    // The text form (headers 302 written, 301 also read).
    bool ReadFromString(const char* text, bool legacy);
    void WriteToString(char** outText) const;

    // Collector roots: every object or accessor value among the elements.
    void VisitObjects(DsObjectVisit visit, void* context) const;

    // Raw access for the text reader: replaces the elements by count values taken over as they are.
    void AdoptElements(ScriptValue* elements, int32_t count);

    // Set while Clear or Assign walks this list: nested destruction and copying leave it alone,
    // which ends cycles (a list that holds its own index as a nested list).
    bool busy = false;

private:
    void AddSlow(const ScriptValue& value);
    void GrowTo(int32_t capacity);
    // Writes the real 0 into every slot up to the capacity that nothing has written yet.
    void FillUnwritten();

    // The count and the written mark are kept apart: side by side, the compiler stores them as one
    // wide word when an append raises both, and the next append's narrow read of the count must
    // then wait for that store to reach the cache instead of taking it straight from the store.
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t m_written = 0;    // slots below hold values; from here to the capacity: the real 0, unwritten
    int32_t m_allocated = 0;  // slots in the array, at least the capacity; those past it unwritten
    ScriptValue* m_elements = nullptr;
};

// Platform helpers (Steam results and the like) that work by index.
// Appends an int64 value; reports "Data structure with index does not exist." for a bad index.
void DsListHelper_AddInt64(int32_t listIndex, int64_t value);
// Appends the map index as a real and marks it as a map the list owns.
void DsListHelper_AddMap(int32_t listIndex, int32_t mapIndex);
void DsListHelper_Clear(int32_t listIndex);

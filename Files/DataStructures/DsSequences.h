#pragma once
// The three sequential containers behind the ds_stack_, ds_queue_ and ds_priority_ built-ins.
//
// Slots outside the live range keep their content until overwritten or cleared: a popped stack
// element or a dequeued queue element stays in its slot (with its reference), a never-used slot
// holds the real 0 and a slot emptied by Clear holds undefined. Assign, the queue's text form and
// the collector's walk of queues and priority queues see those slots too.

#include <cstdint>

#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsValues.h"

// Last in, first out.
class CDS_Stack : public DsAllocated {
public:
    CDS_Stack() = default;
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const ScriptValue& value);
    // The removed element's slot (the caller copies from it), or null when empty.
    ScriptValue* Pop();
    ScriptValue* Top();
    // The element that many places below the top; null outside the stack.
    ScriptValue* FromTop(int32_t places) {
        return places >= 0 && places < m_count ? &m_elements[m_count - 1 - places] : nullptr;
    }
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear();
    void Assign(const CDS_Stack* source);

    bool ReadFromString(const char* text, bool legacy);
    void WriteToString(char** outText) const;
    void VisitObjects(DsObjectVisit visit, void* context) const;
    // For the text reader: takes over count values as they are.
    void AdoptElements(ScriptValue* elements, int32_t count);

private:
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    ScriptValue* m_elements = nullptr;
};

// First in, first out: slots head to tail − 1, compacted to the front once the head has passed
// 16 slots and half of the tail, so dequeuing is amortised constant time.
class CDS_Queue : public DsAllocated {
public:
    CDS_Queue() = default;
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    void Enqueue(const ScriptValue& value);
    // The removed element's slot, or null when empty.
    ScriptValue* Dequeue();
    ScriptValue* Head();
    ScriptValue* Tail();
    // The element that many places after the head; null outside the queue.
    ScriptValue* FromHead(int32_t places) {
        return places >= 0 && places < Size() ? &m_elements[m_head + places] : nullptr;
    }
    int32_t Size() const { return m_tail - m_head; }
    bool Empty() const { return m_head == m_tail; }
    // Empty again; the array stays until the destructor, and the capacity restarts from 0.
    void Clear();
    void Assign(const CDS_Queue* source);

    int32_t HeadIndex() const { return m_head; }
    int32_t TailIndex() const { return m_tail; }
    int32_t Capacity() const { return m_capacity; }

    bool ReadFromString(const char* text, bool legacy);
    void WriteToString(char** outText) const;
    void VisitObjects(DsObjectVisit visit, void* context) const;
    // For the text reader: takes over capacity values and the two positions as they are.
    void AdoptSlots(ScriptValue* slots, int32_t capacity, int32_t head, int32_t tail);

private:
    int32_t m_tail = 0;
    int32_t m_head = 0;
    int32_t m_capacity = 0;
    int32_t m_allocated = 0;  // slots of the array, which Clear keeps while the capacity restarts
    ScriptValue* m_elements = nullptr;
};

// Unordered pairs of value and priority; extremes by a linear scan (ties keep the lower slot),
// removal by moving the last pair into the hole.
class CDS_Priority : public DsAllocated {
public:
    CDS_Priority() = default;
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const ScriptValue& value, const ScriptValue& priority);
    // The first pair whose value equals the value gets the priority; none: nothing.
    void ChangePriority(const ScriptValue& value, const ScriptValue& priority);
    ScriptValue* FindPriority(const ScriptValue& value);
    ScriptValue* FindMax();
    ScriptValue* FindMin();
    // out := the real 0 (not released first: callers pass a fresh value), then a copy of the best
    // pair's value, which is removed.
    void DeleteMax(ScriptValue* out);
    void DeleteMin(ScriptValue* out);
    void DeleteValue(const ScriptValue& value);
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear();
    void Assign(const CDS_Priority* source);

    // Pair i, for tests and the text writer.
    const ScriptValue& ValueAt(int32_t i) const { return m_values[i]; }
    const ScriptValue& PriorityAt(int32_t i) const { return m_priorities[i]; }

    bool ReadFromString(const char* text, bool legacy);
    void WriteToString(char** outText) const;
    void VisitObjects(DsObjectVisit visit, void* context) const;
    // For the text reader: takes over count priorities and count values as they are.
    void AdoptPairs(ScriptValue* values, ScriptValue* priorities, int32_t count);

private:
    int32_t Best(bool maximum) const;
    void DeleteBest(ScriptValue* out, bool maximum);
    void RemovePair(int32_t i);

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    ScriptValue* m_values = nullptr;
    int32_t m_priorityCapacity = 0;
    ScriptValue* m_priorities = nullptr;
};

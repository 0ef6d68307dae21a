/*
 * Keeps script values in growable slot arrays and implements push, enqueue, scan and removal on
 * them. Adding to a full array extends it to 16 slots past the current end, and lookups hand back
 * pointers into the array, so a pointer is good until that slot is overwritten or the array moves.
 * Assign copies the source's slots before it drops the target's own, and the Adopt methods take
 * over arrays built by the text reader. Object values in the slots are reported through the
 * VisitObjects methods.
 */
#include "Files/DataStructures/DsSequences.h"

#include <algorithm>

#include "Platform/MemoryManager.h"

namespace {
bool IsObjectValue(const ScriptValue& v) { return (v.Kind() == VALUE_OBJECT || v.Kind() == VALUE_ACCESSOR) && v.obj; }

void VisitSlots(const ScriptValue* slots, int32_t count, DsObjectVisit visit, void* context) {
    for (int32_t i = 0; i < count; ++i) {
        if (IsObjectValue(slots[i])) visit(slots[i].obj, context);
    }
}

// A new array of capacity slots, each a copy of the source slot.
ScriptValue* CopySlots(const ScriptValue* source, int32_t capacity) {
    ScriptValue* copy = nullptr;
    DsValues_Grow(&copy, 0, capacity);
    for (int32_t i = 0; i < capacity; ++i) copy[i] = source[i];
    return copy;
}

// Releases every slot and leaves it undefined (the array stays).
void ClearSlots(ScriptValue* slots, int32_t count) {
    for (int32_t i = 0; i < count; ++i) ScriptValue_Clear(&slots[i]);
}
}  // namespace

// ---- stack ------------------------------------------------------------------------------------

CDS_Stack::~CDS_Stack() { Clear(); }

void CDS_Stack::Push(const ScriptValue& value) {
    if (m_count >= m_capacity) {
        // The array gains 16 slots at a time: with 16 elements in 16 slots the next push makes
        // room for 32.
        DsValues_Grow(&m_elements, m_capacity, m_count + 16);
        m_capacity = m_count + 16;
    }
    // The assignment releases whatever a popped element left in this slot and takes a reference to
    // the new value.
    m_elements[m_count] = value;
    ++m_count;
}

ScriptValue* CDS_Stack::Pop() {
    if (m_count == 0) return nullptr;
    --m_count;
    return &m_elements[m_count];
}

ScriptValue* CDS_Stack::Top() { return m_count ? &m_elements[m_count - 1] : nullptr; }

void CDS_Stack::Clear() {
    // Popped elements above the count still hold their references: release every slot.
    DsValues_Free(m_elements, m_capacity);
    m_elements = nullptr;
    m_count = m_capacity = 0;
}

void CDS_Stack::Assign(const CDS_Stack* source) {
    // On itself, Clear would zero the count that is read back from the source below, and the stack
    // would end up empty.
    if (source == this) return;
    if (!source) {
        Clear();
        return;
    }
    // The full capacity is copied, not just the live count, so the copied m_capacity matches the
    // new array.
    ScriptValue* copy = CopySlots(source->m_elements, source->m_capacity);
    Clear();
    m_elements = copy;
    m_count = source->m_count;
    m_capacity = source->m_capacity;
}

void CDS_Stack::AdoptElements(ScriptValue* elements, int32_t count) {
    Clear();
    m_elements = elements;
    // Capacity equals count, so the next Push grows the array: 3 adopted values then give room for
    // 19.
    m_count = m_capacity = count;
}

void CDS_Stack::VisitObjects(DsObjectVisit visit, void* context) const {
    // The count bounds the walk, so an object left in a popped slot is not reported.
    VisitSlots(m_elements, m_count, visit, context);
}

// ---- queue ------------------------------------------------------------------------------------

CDS_Queue::~CDS_Queue() { DsValues_Free(m_elements, m_allocated); }

void CDS_Queue::Enqueue(const ScriptValue& value) {
    // The tail alone decides, whatever room lies before the head; compaction in Dequeue is what
    // lowers it between clears.
    if (m_tail >= m_capacity) {
        const int32_t capacity = m_tail + 16;
        DsValues_Grow(&m_elements, m_allocated, capacity);
        // After Clear the capacity restarts at 0 while, say, 48 slots stay allocated: the request
        // is then for 16, and the maximum keeps the 48 on record for the destructor.
        m_allocated = std::max(m_allocated, capacity);
        m_capacity = capacity;
    }
    m_elements[m_tail] = value;
    ++m_tail;
}

ScriptValue* CDS_Queue::Dequeue() {
    if (m_head == m_tail) return nullptr;
    const int32_t h = m_head;
    ++m_head;
    // With head 21 and tail 40, 19 elements go to slots 0 to 18, below h = 20. In general the
    // second test gives a tail of at most 2 * head - 1, so at most h elements move and slot h
    // stays as it is.
    if (m_head > 16 && m_head > m_tail / 2) {
        // Compaction: the live elements move to the front. It never reaches slot h, which still
        // holds the element being returned.
        for (int32_t i = 0; i < m_tail - m_head; ++i) m_elements[i] = m_elements[m_head + i];
        m_tail -= m_head;
        m_head = 0;
    }
    return &m_elements[h];
}

ScriptValue* CDS_Queue::Head() { return m_head == m_tail ? nullptr : &m_elements[m_head]; }

ScriptValue* CDS_Queue::Tail() { return m_head == m_tail ? nullptr : &m_elements[m_tail - 1]; }

void CDS_Queue::Clear() {
    ClearSlots(m_elements, m_allocated);
    m_tail = m_head = 0;
    m_capacity = 0;
}

void CDS_Queue::Assign(const CDS_Queue* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        return;
    }
    ScriptValue* copy = CopySlots(source->m_elements, source->m_capacity);
    DsValues_Free(m_elements, m_allocated);
    m_elements = copy;
    m_allocated = m_capacity = source->m_capacity;
    m_tail = source->m_tail;
    m_head = source->m_head;
}

// Needs 0 <= head <= tail <= capacity, which ReadFromString checks beforehand; the queue owns the
// slots afterwards.
void CDS_Queue::AdoptSlots(ScriptValue* slots, int32_t capacity, int32_t head, int32_t tail) {
    DsValues_Free(m_elements, m_allocated);
    m_elements = slots;
    m_allocated = m_capacity = capacity;
    m_head = head;
    m_tail = tail;
}

void CDS_Queue::VisitObjects(DsObjectVisit visit, void* context) const {
    // Every slot: a dequeued value stays a root until its slot is reused or the queue cleared.
    VisitSlots(m_elements, m_capacity, visit, context);
}

// ---- priority queue ---------------------------------------------------------------------------

CDS_Priority::~CDS_Priority() { Clear(); }

void CDS_Priority::Add(const ScriptValue& value, const ScriptValue& priority) {
    // One test covers both arrays, since the two capacities are set to the same number wherever
    // they change.
    if (m_count >= m_valueCapacity) {
        const int32_t capacity = m_count + 16;
        DsValues_Grow(&m_values, m_valueCapacity, capacity);
        DsValues_Grow(&m_priorities, m_priorityCapacity, capacity);
        m_valueCapacity = m_priorityCapacity = capacity;
    }
    m_values[m_count] = value;
    m_priorities[m_count] = priority;
    ++m_count;
}

void CDS_Priority::ChangePriority(const ScriptValue& value, const ScriptValue& priority) {
    // No reordering follows, because Best scans the priorities anew on each request.
    if (ScriptValue* slot = FindPriority(value)) *slot = priority;
}

ScriptValue* CDS_Priority::FindPriority(const ScriptValue& value) {
    for (int32_t i = 0; i < m_count; ++i) {
        if (Ds_Compare(m_values[i], value) == 0) return &m_priorities[i];
    }
    return nullptr;
}

int32_t CDS_Priority::Best(bool maximum) const {
    if (m_count == 0) return -1;
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i) {
        const int c = Ds_Compare(m_priorities[i], m_priorities[best]);
        // The strict comparison keeps the earlier slot on a tie: priorities 3, 7, 7 give slot 1 as
        // the maximum.
        if (maximum ? c > 0 : c < 0) best = i;
    }
    return best;
}

ScriptValue* CDS_Priority::FindMax() {
    const int32_t b = Best(true);
    return b < 0 ? nullptr : &m_values[b];
}

ScriptValue* CDS_Priority::FindMin() {
    const int32_t b = Best(false);
    return b < 0 ? nullptr : &m_values[b];
}

// Needs i below m_count. The pair is released first, since the move then overwrites its slots; the
// last pair has nothing to move and its slots are just reset.
void CDS_Priority::RemovePair(int32_t i) {
    const int32_t last = m_count - 1;
    ScriptValue_Free(&m_values[i]);
    ScriptValue_Free(&m_priorities[i]);
    if (i != last) {
        DsValues_Move(&m_values[i], &m_values[last], 1);
        DsValues_Move(&m_priorities[i], &m_priorities[last], 1);
    }
    // The vacated slot no longer holds a reference of its own: it becomes the real 0, so that a
    // later Clear does not release the moved pair twice.
    for (ScriptValue* vacated : {&m_values[last], &m_priorities[last]}) {
        vacated->v64 = 0;
        vacated->flags = 0;
        vacated->kind = VALUE_REAL;
    }
    --m_count;
}

void CDS_Priority::DeleteBest(ScriptValue* out, bool maximum) {
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_REAL;
    const int32_t b = Best(maximum);
    if (b < 0) return;
    *out = m_values[b];
    // out has its own reference by now, so releasing the slot leaves the returned value intact.
    RemovePair(b);
}

void CDS_Priority::DeleteMax(ScriptValue* out) { DeleteBest(out, true); }

void CDS_Priority::DeleteMin(ScriptValue* out) { DeleteBest(out, false); }

void CDS_Priority::DeleteValue(const ScriptValue& value) {
    for (int32_t i = 0; i < m_count; ++i) {
        if (Ds_Compare(m_values[i], value) == 0) {
            RemovePair(i);
            // One pair goes per call; an equal value further on stays.
            return;
        }
    }
}

void CDS_Priority::Clear() {
    DsValues_Free(m_values, m_valueCapacity);
    DsValues_Free(m_priorities, m_priorityCapacity);
    m_values = m_priorities = nullptr;
    m_count = m_valueCapacity = m_priorityCapacity = 0;
}

void CDS_Priority::Assign(const CDS_Priority* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        return;
    }
    ScriptValue* values = CopySlots(source->m_values, source->m_valueCapacity);
    ScriptValue* priorities = CopySlots(source->m_priorities, source->m_priorityCapacity);
    Clear();
    m_values = values;
    m_priorities = priorities;
    m_count = source->m_count;
    m_valueCapacity = source->m_valueCapacity;
    m_priorityCapacity = source->m_priorityCapacity;
}

void CDS_Priority::AdoptPairs(ScriptValue* values, ScriptValue* priorities, int32_t count) {
    Clear();
    m_values = values;
    m_priorities = priorities;
    m_count = m_valueCapacity = m_priorityCapacity = count;
}

void CDS_Priority::VisitObjects(DsObjectVisit visit, void* context) const {
    // Slots past the count hold the real 0, so walking the capacity reports no removed object.
    VisitSlots(m_values, m_valueCapacity, visit, context);
    VisitSlots(m_priorities, m_priorityCapacity, visit, context);
}

#include "Files/DataStructures/DsList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/DataStructures/DsValues.h"
#include "Files/Support/Support_Random.h"

namespace {
// Set refuses positions from here on: a script index near 2^31 would otherwise overflow the
// count and ask for gigabytes.
constexpr int64_t kMaxListSize = int64_t{1} << 27;

// Stores a copy into a slot whose bytes are stale (already moved elsewhere).
void StoreFresh(ScriptValue* slot, const ScriptValue& value) { new (slot) ScriptValue(value); }
}  // namespace

CDS_List::~CDS_List() {
    Clear();
    DsValues_Free(m_elements, m_written);
}

void CDS_List::GrowTo(int32_t capacity) {
    if (capacity > m_allocated) {
        const int64_t grown = std::max<int64_t>(capacity, int64_t{m_allocated} * 2);
        const auto allocated = static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX));
        if (!DsValues_Reallocate(&m_elements, m_written, allocated)) return;  // the failure is reported
        m_allocated = allocated;
    }
    // Slots join the capacity as never used, the real 0, and stay unwritten until used.
    m_capacity = capacity;
}

void CDS_List::FillUnwritten() {
    std::memset(static_cast<void*>(m_elements + m_written), 0,
                static_cast<size_t>(m_capacity - m_written) * sizeof(ScriptValue));
    m_written = m_capacity;
}

void CDS_List::AddSlow(const ScriptValue& value) {
    if (m_count >= m_capacity) GrowTo(m_capacity < 128 ? m_capacity + 16 : m_capacity + m_capacity / 8);
    if (m_count >= m_capacity) return;  // the memory manager has reported the failure
    if (m_count == m_written) {
        StoreFresh(&m_elements[m_count], value);
        ++m_written;
    } else {
        m_elements[m_count] = value;
    }
    ++m_count;
}

void CDS_List::Clear() {
    DsMutexHold hold;
    const bool wasBusy = busy;
    busy = true;
    // Nested destruction may reach this list again (a marked element naming it); the busy flag
    // makes that a no-op, and the loop re-reads the count and array after every step.
    for (int32_t i = 0; i < m_count; ++i) {
        ScriptValue& element = m_elements[i];
        if (DsValue_IsMarked(element)) {
            ScriptValue nested = element;
            Ds_DestroyNested(nested);
            ScriptValue_Free(&nested);
        }
        element.kind &= 0xFFFF;
        ScriptValue_Clear(&element);
    }
    m_count = 0;
    busy = wasBusy;
}

void CDS_List::Assign(const CDS_List* source) {
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;
    // Build the copy first: copying nested structures may read this list (when the source owns
    // it), which must still hold its old contents then.
    const bool sourceWasBusy = source->busy;
    const_cast<CDS_List*>(source)->busy = true;
    const int32_t capacity = source->m_capacity;
    ScriptValue* copy = nullptr;
    DsValues_Grow(&copy, 0, capacity);
    // Slots the source has not written stay as the zero fill gives them: the real 0.
    for (int32_t i = 0; i < source->m_written; ++i) {
        if (i < source->m_count) {
            Ds_CopyOwned(&copy[i], source->m_elements[i]);
        } else {
            copy[i] = source->m_elements[i];
            copy[i].kind &= ~(KIND_MARK_MAP | KIND_MARK_LIST);
        }
    }
    const_cast<CDS_List*>(source)->busy = sourceWasBusy;
    // The old contents are released without destroying what they marked.
    DsValues_Free(m_elements, m_written);
    m_elements = copy;
    m_written = capacity;
    m_capacity = capacity;
    m_allocated = capacity;
    m_count = source->m_count;
}

void CDS_List::Delete(int32_t index) {
    if (index < 0 || index >= m_count) return;
    ScriptValue_Free(&m_elements[index]);
    DsValues_Move(&m_elements[index], &m_elements[index + 1], m_count - index - 1);
    ScriptValue* last = &m_elements[m_count - 1];
    last->v64 = 0;
    last->flags = 0;
    last->kind = VALUE_REAL;
    --m_count;
}

void CDS_List::Insert(int32_t index, const ScriptValue& value) {
    if (index < 0 || index > m_count) return;
    if (m_count >= m_capacity) GrowTo(m_count + 16);
    if (m_count >= m_capacity) return;  // the memory manager has reported the failure
    if (m_count == m_written) FillUnwritten();
    ScriptValue_Free(&m_elements[m_count]);  // the slot the last element moves into
    DsValues_Move(&m_elements[index + 1], &m_elements[index], m_count - index);
    StoreFresh(&m_elements[index], value);
    ++m_count;
}

void CDS_List::Replace(int32_t index, const ScriptValue& value) {
    if (index < 0 || index >= m_count) return;
    m_elements[index] = value;
}

ScriptValue* CDS_List::Set(int32_t index, const ScriptValue& value, ScriptValue* out) {
    if (index < 0) {
        Error_Fatal("DS_LIST index is negative (%d)\n", index);
        return nullptr;
    }
    if (index >= kMaxListSize) {
        OutputConsole->Output("DS_LIST index %d is too large; nothing written\n", index);
        return nullptr;
    }
    if (index >= m_count) m_count = index + 1;
    if (m_count >= m_capacity) GrowTo(m_count + 16);
    if (m_count > m_written) FillUnwritten();  // the new count exposes unwritten slots
    if (out) *out = m_elements[index];
    m_elements[index] = value;
    return out;
}

int32_t CDS_List::FindIndex(const ScriptValue& value) const {
    for (int32_t i = 0; i < m_count; ++i) {
        if (Ds_Compare(m_elements[i], value) == 0) return i;
    }
    return -1;
}

void CDS_List::Sort(bool ascending) {
    for (int32_t i = 1; i < m_count; ++i) {
        for (int32_t j = i; j >= 1; --j) {
            const int c = Ds_Compare(m_elements[j - 1], m_elements[j]);
            if (ascending ? c <= 0 : c > 0) break;
            DsValues_Swap(&m_elements[j - 1], &m_elements[j]);
        }
    }
}

void CDS_List::Shuffle() {
    const int64_t steps = int64_t{8} * m_count;
    for (int64_t step = 0; step < steps; ++step) {
        const uint32_t a = Random_IRandom(m_count);
        const uint32_t b = Random_IRandom(m_count);
        DsValues_Swap(&m_elements[a], &m_elements[b]);
    }
}

void CDS_List::AdoptElements(ScriptValue* elements, int32_t count) {
    Clear();
    DsValues_Free(m_elements, m_written);
    m_elements = elements;
    m_count = count;
    m_written = count;
    m_capacity = count;
    m_allocated = count;
}

void CDS_List::VisitObjects(DsObjectVisit visit, void* context) const {
    for (int32_t i = 0; i < m_count; ++i) {
        const ScriptValue& v = m_elements[i];
        if ((v.Kind() == VALUE_OBJECT || v.Kind() == VALUE_ACCESSOR) && v.obj) visit(v.obj, context);
    }
}

// ---- helpers by index -------------------------------------------------------------------------

namespace {
CDS_List* ListOrReport(int32_t listIndex) {
    CDS_List* list = DsList_Find(listIndex);
    if (!list) Error_Report("Data structure with index does not exist.", false);
    return list;
}
}  // namespace

void DsListHelper_AddInt64(int32_t listIndex, int64_t value) {
    if (CDS_List* list = ListOrReport(listIndex)) list->Add(ScriptValue::Int64(value));
}

void DsListHelper_AddMap(int32_t listIndex, int32_t mapIndex) {
    CDS_List* list = ListOrReport(listIndex);
    if (!list) return;
    list->Add(ScriptValue::Real(mapIndex));
    list->Get(list->Size() - 1)->kind |= KIND_MARK_MAP;
}

void DsListHelper_Clear(int32_t listIndex) {
    if (CDS_List* list = ListOrReport(listIndex)) list->Clear();
}

// Script values: copying, freeing, the shared string record and the copy-on-write array.
#include "Files/Code/ScriptValue.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/CodeSeams.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Files/Support/Support_StringLimit.h"

ArrayIndexError g_ArrayIndexError = {};

// ---- value mutex ----------------------------------------------------------------------------

namespace {
Mutex& ValueMutex() {
    // Created on first use and never destroyed: values may still be released during exit.
    static auto* mutex = new Mutex("ValueMutex");
    return *mutex;
}

struct ValueLock {
    ValueLock() { ValueMutex().Lock(); }
    ~ValueLock() { ValueMutex().Unlock(); }
    ValueLock(const ValueLock&) = delete;
    ValueLock& operator=(const ValueLock&) = delete;
};
}  // namespace

void MemoryManagerMutex_Create() { ValueMutex(); }
void MemoryManagerMutex_Lock() { ValueMutex().Lock(); }
void MemoryManagerMutex_Unlock() { ValueMutex().Unlock(); }

// ---- strings --------------------------------------------------------------------------------

char* String_Duplicate(const char* text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    if (!String_LengthAllowed(length)) return nullptr;
    auto* copy = static_cast<char*>(Mem_Alloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

char* String_Concat(const char* a, const char* b) {
    if (!a) return String_Duplicate(b);
    if (!b) return String_Duplicate(a);
    size_t la = std::strlen(a), lb = std::strlen(b);
    if (!String_LengthAllowed(static_cast<uint64_t>(la) + lb)) return nullptr;
    auto* joined = static_cast<char*>(Mem_Alloc(la + lb + 1));
    std::memcpy(joined, a, la);
    std::memcpy(joined + la, b, lb + 1);
    return joined;
}

#if defined(__SANITIZE_ADDRESS__)
#define STRING_RECORDS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STRING_RECORDS_SANITIZED 1
#endif
#endif

namespace {
// A record made with its text (RefString_Joined) holds the text right after itself: one block.
bool TextIsInline(const RefString* record) { return record->text == reinterpret_cast<const char*>(record + 1); }

// Short strings are made and freed at the rate scripts join them. The blocks of records whose
// text is inline and short are kept by the thread that frees them, a list for each block size,
// and taken again by its next record of that size: the common case takes no lock. A block is
// always asked of the allocator at its class's full size, so any record of the class fits it.
// Sanitized builds keep none, so that their checks see every block.
constexpr size_t kKeptClassBytes[] = {48, 80};
constexpr int kKeptClasses = 2;
constexpr int32_t kMostKeptBlocks = 128;  // a class, a thread

struct KeptBlock {
    KeptBlock* next;
};

struct KeptBlocks {
    KeptBlock* first[kKeptClasses];
    int32_t count[kKeptClasses];
    bool registered;  // the thread's drain is set up to run at its exit
    bool closed;      // the thread is ending: blocks go straight back to the allocator
};
constinit thread_local KeptBlocks t_kept = {};

// The size class of a record block of `bytes`, or -1 for one too big to keep.
int KeptClass(size_t bytes) {
#ifdef STRING_RECORDS_SANITIZED
    (void)bytes;
    return -1;
#else
    return bytes <= kKeptClassBytes[0] ? 0 : bytes <= kKeptClassBytes[1] ? 1 : -1;
#endif
}

void DrainKept() {
    for (int c = 0; c < kKeptClasses; ++c) {
        while (KeptBlock* block = t_kept.first[c]) {
            t_kept.first[c] = block->next;
            Mem_Free(block);
        }
        t_kept.count[c] = 0;
    }
}

// Gives the thread's kept blocks back when it ends; records freed after that (by other
// thread-local holders ending later) are freed directly.
struct KeptBlocksDrain {
    ~KeptBlocksDrain() {
        DrainKept();
        t_kept.closed = true;
    }
};
thread_local KeptBlocksDrain t_keptDrain;

void* TakeRecordBlock(size_t bytes) {
    const int c = KeptClass(bytes);
    if (c < 0) return MemoryManager::Alloc(bytes, __FILE__, __LINE__, false);
    if (KeptBlock* block = t_kept.first[c]) {
        t_kept.first[c] = block->next;
        --t_kept.count[c];
        return block;
    }
    return MemoryManager::Alloc(kKeptClassBytes[c], __FILE__, __LINE__, false);
}

void GiveRecordBlock(RefString* record, size_t bytes) {
    const int c = KeptClass(bytes);
    if (c < 0 || t_kept.closed || t_kept.count[c] >= kMostKeptBlocks) {
        Mem_Free(record);
        return;
    }
    if (!t_kept.registered) {
        t_kept.registered = true;
        static_cast<void>(&t_keptDrain);  // its first use sets up the drain at the thread's exit
    }
    auto* block = reinterpret_cast<KeptBlock*>(record);
    block->next = t_kept.first[c];
    t_kept.first[c] = block;
    ++t_kept.count[c];
}

void FreeRecord(RefString* record) {
    if (TextIsInline(record)) {
        const size_t bytes = sizeof(RefString) + static_cast<size_t>(record->length) + 1;
        record->text = nullptr;
        record->length = 0;
        GiveRecordBlock(record, bytes);
        return;
    }
    Mem_Free(record->text);
    record->text = nullptr;
    record->length = 0;
    Mem_Free(record);
}
}  // namespace

RefString* RefString_Adopt(char* text, int32_t length) {
    auto* record = static_cast<RefString*>(Mem_Alloc(sizeof(RefString)));
    record->text = text;
    record->refCount = 1;
    record->length = text ? length : 0;
    record->shape = 0;
    record->lastPosition = 0;
    return record;
}

RefString* RefString_Joined(const char* a, size_t la, const char* b, size_t lb) {
    if (!String_LengthAllowed(static_cast<uint64_t>(la) + lb)) return nullptr;
    // Every byte of the record and its text is written below: the block is not cleared first.
    auto* record = static_cast<RefString*>(TakeRecordBlock(sizeof(RefString) + la + lb + 1));
    char* text = reinterpret_cast<char*>(record + 1);
    if (la) std::memcpy(text, a, la);
    if (lb) std::memcpy(text + la, b, lb);
    text[la + lb] = '\0';
    record->text = text;
    record->refCount = 1;
    record->length = static_cast<int32_t>(la + lb);
    record->shape = 0;
    record->lastPosition = 0;
    return record;
}

size_t RefString_TextLength(const RefString* record) {
    if (!record || !record->text) return 0;
    // A record made with its text was made from texts measured up to their NUL; an adopted text
    // may hold a NUL before its length.
    return TextIsInline(record) ? static_cast<size_t>(record->length) : std::strlen(record->text);
}

RefString* RefString_FromText(const char* text) {
    RefString* record = text ? RefString_Joined(text, std::strlen(text), nullptr, 0) : nullptr;
    return record ? record : RefString_Adopt(nullptr, 0);  // too long: a record without text
}

// A string record's count changes atomically, without the value mutex: a record's text never
// changes, so the count is all that holders on different threads share. The last release frees it
// after every other holder's use (acquire and release order).
void RefString_AddRef(RefString* record) {
    if (!record) return;
    std::atomic_ref<int32_t>(record->refCount).fetch_add(1, std::memory_order_relaxed);
}

void RefString::Release(RefString* record) {
    // A count of 1 is this holder's own: no other holder is left to add or give back a reference,
    // so the record is freed without an atomic change (acquire: after the others' last uses).
    std::atomic_ref<int32_t> count(record->refCount);
    if (count.load(std::memory_order_acquire) != 1 && count.fetch_sub(1, std::memory_order_acq_rel) > 1) return;
    FreeRecord(record);
}

void RefString::Destroy(RefString* record) { FreeRecord(record); }

void RefString_Release(RefString* record) {
    if (record) RefString::Release(record);
}

// ---- copying --------------------------------------------------------------------------------

namespace {
// Copies the payload of source into a value whose kind word and flags are already set. Strings and
// arrays take one more reference; an array without owner gets the source as its owner.
void CopyPayload(ScriptValue* destination, const ScriptValue& source) {
    destination->v64 = 0;
    switch (source.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
        case VALUE_INT64: destination->v64 = source.v64; break;
        case VALUE_STRING:
            destination->str = source.str;
            RefString_AddRef(source.str);
            break;
        case VALUE_ARRAY:
            destination->arr = source.arr;
            if (source.arr) {
                ValueLock lock;
                ++source.arr->refCount;
                if (!source.arr->owner) source.arr->owner = const_cast<ScriptValue*>(&source);
            }
            break;
        case VALUE_PTR:
            destination->ptr = source.ptr;
            // One value owns the pointee; a copy only borrows it, so that it is deleted once.
            destination->flags &= ~VALUE_FLAG_OWNED;
            break;
        case VALUE_OBJECT:
        case VALUE_ACCESSOR:  // an accessor half refers to its function object
            destination->obj = source.obj;
            if (source.obj) GC_WriteBarrier(ContextStack_Top(), source.obj);
            break;
        case VALUE_INT32: destination->v32 = source.v32; break;
        case VALUE_ITERATOR: destination->v64 = source.v64; break;  // a 64-bit handle: all of it
        default:  // vec3, undefined, vec4, vec44, null, unset: no payload
            break;
    }
}

// Moves a held copy into destination (whose old contents are already freed) without touching
// reference counts; the copy is left undefined.
void MoveInto(ScriptValue* destination, ScriptValue& held) {
    destination->v64 = held.v64;
    destination->flags = held.flags;
    destination->kind = held.kind;
    if (held.Kind() == VALUE_ARRAY && held.arr && (held.arr->owner == &held || held.arr->owner == nullptr)) {
        held.arr->owner = destination;
    }
    held.v64 = 0;
    held.flags = 0;
    held.kind = VALUE_UNDEFINED;
}

void ReleaseArray(ScriptValue* value) {
    RefArray* array = value->arr;
    if (!array) return;
    ValueLock lock;
    --array->refCount;
    if (array->owner == value) array->owner = nullptr;
    if (array->refCount > 0) return;
    for (int32_t r = 0; r < array->rowCount; ++r) {
        ArrayRow& row = array->rows[r];
        for (int32_t i = 0; i < row.length; ++i) {
            ScriptValue_Clear(&row.items[i]);
        }
        Mem_Free(row.items);
        row.items = nullptr;
        row.length = 0;
    }
    Mem_Free(array->rows);
    Mem_Free(array);
    value->arr = nullptr;
}

// The room a block grows to for `needed` items when it holds `room`: twice as much, so that
// filling it one item at a time copies each item a constant number of times on average.
int32_t GrownRoom(int32_t room, int32_t needed) {
    const int64_t grown = std::max<int64_t>(needed, 2 * int64_t{room} + 4);
    return static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX / static_cast<int64_t>(sizeof(ScriptValue))));
}

void GrowRows(RefArray* array, int32_t rowCount) {
    const int32_t room = std::max(array->rowCapacity, array->rowCount);
    if (rowCount > room) {
        const int32_t grown = GrownRoom(room, rowCount);
        array->rows = static_cast<ArrayRow*>(Mem_ReAlloc(array->rows, static_cast<size_t>(grown) * sizeof(ArrayRow)));
        array->rowCapacity = grown;
    }
    array->rowCount = rowCount;
}

void GrowRow(ArrayRow* row, int32_t length) {
    // New items are zero bytes: the number 0 (the allocator zero-fills what a block gains, and the
    // room past the length is never written).
    const int32_t room = std::max(row->capacity, row->length);
    if (length > room) {
        const int32_t grown = row->length == 0 ? length : GrownRoom(room, length);
        row->items =
            static_cast<ScriptValue*>(Mem_ReAlloc(row->items, static_cast<size_t>(grown) * sizeof(ScriptValue)));
        row->capacity = grown;
    }
    row->length = length;
}

bool InRange(const RefArray* array, int32_t row, int32_t column) {
    return array && row >= 0 && row < array->rowCount && column >= 0 && column < array->rows[row].length;
}

void SetNumberZero(ScriptValue* value) {
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_REAL;
}

// Stores a held copy into an element of a writable array value (growing it), or records the
// failure for a negative row or column.
void StoreElement(ScriptValue* arrayValue, ScriptValue& held, int32_t packedIndex) {
    int32_t row, column;
    ArrayIndex_Split(packedIndex, &row, &column);
    RefArray* array = arrayValue->arr;
    if (row >= array->rowCount) GrowRows(array, row + 1);
    if (row < 0 || column < 0) {
        g_ArrayIndexError = {true, row, column, array->rowCount, row < 0 ? -1 : array->rows[row].length};
        ScriptValue_Free(&held);
        return;
    }
    ArrayRow& target = array->rows[row];
    if (column >= target.length) GrowRow(&target, column + 1);
    ScriptValue* item = &target.items[column];
    ScriptValue_Free(item);
    MoveInto(item, held);
}
}  // namespace

void ScriptValue::CopyReferences(const ScriptValue& source) { CopyPayload(this, source); }

ScriptValue& ScriptValue::operator=(const ScriptValue& source) {
    if (this == &source) return *this;
    // Take the new references first: the source may live inside what this value holds (a := a[0]),
    // and freeing the old contents must not free it.
    ScriptValue held(source);
    ScriptValue_Free(this);
    MoveInto(this, held);
    return *this;
}

void ScriptValue::TakeArrayOwnership(const ScriptValue& source) {
    if (arr && (arr->owner == &source || arr->owner == nullptr)) arr->owner = this;
}

ScriptValue& ScriptValue::operator=(ScriptValue&& source) noexcept {
    if (this == &source) return *this;
    ScriptValue held;
    MoveInto(&held, source);  // the source may live inside what this value holds
    ScriptValue_Free(this);
    MoveInto(this, held);
    return *this;
}

// ---- freeing --------------------------------------------------------------------------------

void ScriptValue_ReleasePayload(ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_STRING:
            RefString_Release(value->str);
            value->str = nullptr;
            break;
        case VALUE_ARRAY: ReleaseArray(value); break;
        case VALUE_PTR:
            if (value->flags & VALUE_FLAG_OWNED) {
                delete static_cast<ScriptOwnedObject*>(value->ptr);
                value->ptr = nullptr;
            }
            break;
        default: break;
    }
}

void ScriptValue_Clear(ScriptValue* value) {
    ScriptValue_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
}

void ScriptValue_InitUnset(ScriptValue* value) {
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNSET;
}

// ---- arrays ---------------------------------------------------------------------------------

RefArray* RefArray_Create(ScriptValue* owner) {
    auto* array = static_cast<RefArray*>(Mem_Alloc(sizeof(RefArray)));
    array->refCount = 1;
    array->rows = nullptr;
    array->owner = owner;
    array->visitStamp = 0;
    array->rowCount = 0;
    array->rowCapacity = 0;
    return array;
}

RefArray* RefArray_Copy(RefArray* source, ScriptValue* newOwner) {
    RefArray* copy = RefArray_Create(newOwner);
    if (source->rowCount > 0) {
        GrowRows(copy, source->rowCount);
        for (int32_t r = 0; r < source->rowCount; ++r) {
            const ArrayRow& from = source->rows[r];
            if (from.length <= 0) continue;
            GrowRow(&copy->rows[r], from.length);
            for (int32_t i = 0; i < from.length; ++i) new (&copy->rows[r].items[i]) ScriptValue(from.items[i]);
        }
    }
    ValueLock lock;
    --source->refCount;  // the writer gives up its share; the source was shared, so it stays alive
    return copy;
}

ScriptValue* ScriptValue_ArraySlotForWrite(ScriptValue* value, int32_t packedIndex) {
    int32_t row, column;
    ArrayIndex_Split(packedIndex, &row, &column);
    if (value->Kind() != VALUE_ARRAY || !value->arr) {
        ScriptValue_Free(value);
        value->flags = 0;
        value->kind = VALUE_ARRAY;
        value->arr = RefArray_Create(value);
    } else if (value->arr->owner != value && value->arr->refCount != 1) {
        value->arr = RefArray_Copy(value->arr, value);
    } else if (!value->arr->owner) {
        value->arr->owner = value;
    }
    RefArray* array = value->arr;
    if (row >= array->rowCount) GrowRows(array, row + 1);
    if (row < 0 || column < 0) return nullptr;
    ArrayRow& target = array->rows[row];
    if (column >= target.length) GrowRow(&target, column + 1);
    return &target.items[column];
}

ScriptValue* ScriptValue_ArraySlotForRead(ScriptValue* value, int32_t packedIndex) {
    if (value->Kind() == VALUE_UNSET) {
        Error_Fatal("ARRAY argument is unset");
        return nullptr;
    }
    if (value->Kind() != VALUE_ARRAY) return nullptr;
    int32_t row, column;
    ArrayIndex_Split(packedIndex, &row, &column);
    if (!InRange(value->arr, row, column)) return nullptr;
    return &value->arr->rows[row].items[column];
}

bool ScriptValue_GetElement(ScriptValue* result, ScriptValue* source, int32_t packedIndex) {
    if (source->Kind() == VALUE_ARRAY) {
        RefArray* array = source->arr;
        if (array && !array->owner) array->owner = source;
        if (packedIndex == ARRAY_INDEX_NONE) {
            *result = *source;
            return true;
        }
        int32_t row, column;
        ArrayIndex_Split(packedIndex, &row, &column);
        if (InRange(array, row, column)) {
            *result = array->rows[row].items[column];
            return true;
        }
        bool rowExists = array && row >= 0 && row < array->rowCount;
        g_ArrayIndexError = {true, row, column, array ? array->rowCount : 0, rowExists ? array->rows[row].length : -1};
        ScriptValue_Free(result);
        SetNumberZero(result);
        return false;
    }
    if (packedIndex != ARRAY_INDEX_NONE) Error_Fatal("trying to index a variable which is not an array");
    *result = *source;
    return true;
}

void ScriptValue_SetElement(ScriptValue* destination, const ScriptValue* source, int32_t packedIndex) {
    if (packedIndex == ARRAY_INDEX_NONE) {
        *destination = *source;
        return;
    }
    // Hold the source first: it may be an element of the destination's array, which the steps
    // below can copy or move. A value written into itself (a[0] := a) is read after its
    // copy-on-write, so the array then holds itself.
    const bool intoItself = source == destination;
    ScriptValue held;
    if (!intoItself) held = *source;
    if (destination->Kind() != VALUE_ARRAY) {
        ScriptValue_Free(destination);
        destination->flags = 0;
        destination->kind = VALUE_ARRAY;
        destination->arr = nullptr;
    }
    RefArray* array = destination->arr;
    if (!array) {
        destination->arr = RefArray_Create(destination);
    } else if (array->owner != destination && array->refCount != 1) {
        destination->arr = RefArray_Copy(array, destination);
    }
    if (!destination->arr->owner) destination->arr->owner = destination;
    if (intoItself) held = *destination;
    StoreElement(destination, held, packedIndex);
}

void Array_SetValue(ScriptValue* arrayValue, const ScriptValue* source, int32_t packedIndex) {
    ScriptValue held(*source);
    StoreElement(arrayValue, held, packedIndex);
}

// ---- interpreter stack cells ----------------------------------------------------------------

const uint8_t* VM_LoadStackValue(ScriptValue* value, int dataType, const uint8_t* cell) {
    switch (dataType) {
        case 0: {
            double d;
            std::memcpy(&d, cell, sizeof d);
            value->real = d;
            value->kind = VALUE_REAL;
            return cell + 8;
        }
        case 1: {
            float f;
            std::memcpy(&f, cell, sizeof f);
            value->real = f;
            value->kind = VALUE_REAL;
            return cell + 4;
        }
        case 2:
        case 4: {
            int32_t i;
            std::memcpy(&i, cell, sizeof i);
            value->real = i;
            value->kind = dataType == 2 ? VALUE_REAL : VALUE_BOOL;
            return cell + 4;
        }
        case 3: {
            int64_t l;
            std::memcpy(&l, cell, sizeof l);
            value->real = static_cast<double>(l);
            value->kind = VALUE_REAL;
            return cell + 8;
        }
        case 5:  // a whole value, as it stands, without taking references
            std::memcpy(static_cast<void*>(value), cell, sizeof(ScriptValue));
            return cell + sizeof(ScriptValue);
        case 6: {
            RefString* record;
            std::memcpy(&record, cell, sizeof record);
            value->str = record;
            value->kind = VALUE_STRING;
            return cell + sizeof record;
        }
        case 9:
            value->real = 0.0;
            value->kind = VALUE_UNDEFINED;
            return cell;
        default: return cell;
    }
}

// ---- string makers --------------------------------------------------------------------------

void ScriptValue_InitString(ScriptValue* value, const char* text) {
    value->kind = VALUE_STRING;
    value->str = RefString_FromText(text);
}

void ScriptValue_SetString(ScriptValue* value, const char* text) {
    ScriptValue_Free(value);
    value->flags = 0;
    ScriptValue_InitString(value, text);
}

void ScriptValue_ShareString(ScriptValue* value, RefString* record) {
    RefString_AddRef(record);  // before the release: the value may already hold this record
    ScriptValue_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_STRING;
    value->str = record;
}

const char* ScriptValue_GetCString(const ScriptValue* value) {
    if (value->Kind() != VALUE_STRING || !value->str) return nullptr;
    return value->str->text;
}

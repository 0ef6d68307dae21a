// Writing and reading the binary form of values.
#include "Files/Code/ValueBinary.h"

#include <cstring>

#include "Platform/MemoryManager.h"

void ScriptValue_WriteToBuffer(const ScriptValue& value, ValueBinaryStream& stream) {
    stream.WriteS32(static_cast<int32_t>(value.kind));
    switch (value.kind) {  // the whole word: a marker bit means "kind word alone"
        case VALUE_REAL:
        case VALUE_BOOL: stream.WriteF64(value.real); break;
        case VALUE_STRING: stream.WriteString(value.str && value.str->text ? value.str->text : ""); break;
        case VALUE_ARRAY: {
            // An array without a record is written as an empty array, so that the reader, which
            // always reads a row count, stays in step with what follows.
            const RefArray* array = value.arr;
            const int32_t rowCount = array ? array->rowCount : 0;
            stream.WriteS32(rowCount);
            for (int32_t r = 0; r < rowCount; ++r) {
                const ArrayRow& row = array->rows[r];
                stream.WriteS32(row.length);
                for (int32_t i = 0; i < row.length; ++i) ScriptValue_WriteToBuffer(row.items[i], stream);
            }
            break;
        }
        case VALUE_PTR: stream.WriteU64(static_cast<uint64_t>(reinterpret_cast<intptr_t>(value.ptr))); break;
        case VALUE_INT32: stream.WriteS32(value.v32); break;
        case VALUE_INT64: stream.WriteU64(static_cast<uint64_t>(value.v64)); break;
        default: break;
    }
}

namespace {
// Every field of the binary form takes at least 4 bytes, so a count larger than the bytes left
// divided by 4 cannot be genuine.
bool CountFits(int32_t count, const ValueBinaryStream& stream) {
    return count >= 0 && static_cast<size_t>(count) <= stream.Remaining() / 4;
}

bool ReadArray(ScriptValue* value, ValueBinaryStream& stream) {
    value->arr = RefArray_Create(value);
    if (stream.Remaining() < 4) return false;
    const int32_t rowCount = stream.ReadS32();
    if (!CountFits(rowCount, stream)) return false;
    RefArray* array = value->arr;
    if (rowCount > 0) {
        array->rows = static_cast<ArrayRow*>(Mem_Alloc(static_cast<size_t>(rowCount) * sizeof(ArrayRow)));
        array->rowCount = rowCount;
    }
    for (int32_t r = 0; r < rowCount; ++r) {
        if (stream.Remaining() < 4) return false;
        const int32_t length = stream.ReadS32();
        if (!CountFits(length, stream)) return false;
        ArrayRow& row = array->rows[r];
        if (length == 0) continue;
        row.items = static_cast<ScriptValue*>(Mem_Alloc(static_cast<size_t>(length) * sizeof(ScriptValue)));
        row.length = length;  // items are zero bytes (the number 0) until read
        for (int32_t i = 0; i < length; ++i) {
            if (!ScriptValue_ReadFromBuffer(&row.items[i], stream)) return false;
        }
    }
    return true;
}
}  // namespace

bool ScriptValue_ReadFromBuffer(ScriptValue* value, ValueBinaryStream& stream) {
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
    if (stream.Remaining() < 4) return false;
    value->kind = static_cast<uint32_t>(stream.ReadS32());
    switch (value->kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
            if (stream.Remaining() < 8) return false;
            value->real = stream.ReadF64();
            return true;
        case VALUE_STRING: {
            char* text = stream.ReadString();
            value->str = RefString_Adopt(text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
            return text != nullptr;
        }
        case VALUE_ARRAY: return ReadArray(value, stream);
        case VALUE_PTR:
            if (stream.Remaining() < 8) return false;
            value->ptr = reinterpret_cast<void*>(static_cast<intptr_t>(stream.ReadU64()));
            return true;
        case VALUE_INT32:
            if (stream.Remaining() < 4) return false;
            value->v32 = stream.ReadS32();
            return true;
        case VALUE_INT64:
            if (stream.Remaining() < 8) return false;
            value->v64 = static_cast<int64_t>(stream.ReadU64());
            return true;
        default: return true;
    }
}

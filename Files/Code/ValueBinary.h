#pragma once
// The binary form of a value in a buffer, used by saved game state and the debugger: the kind word
// (marker bits included) as a signed 32-bit field, then the payload by kind. Objects, accessors,
// iterators and numbers that carry a marker bit are stored as the kind word alone.

#include <cstddef>
#include <cstdint>

#include "Files/Code/ScriptValue.h"

// The typed little-endian writes and reads of a byte buffer that the binary form goes through.
// The byte buffer offers an adapter; tests use a memory stream.
class ValueBinaryStream {
public:
    virtual ~ValueBinaryStream() = default;
    virtual void WriteS32(int32_t value) = 0;        // buffer_s32
    virtual void WriteF64(double value) = 0;         // buffer_f64
    virtual void WriteString(const char* text) = 0;  // buffer_string, NUL-terminated
    virtual void WriteU64(uint64_t value) = 0;       // buffer_u64
    virtual int32_t ReadS32() = 0;
    virtual double ReadF64() = 0;
    virtual char* ReadString() = 0;  // a new text from the memory manager; null when none is there
    virtual uint64_t ReadU64() = 0;
    virtual size_t Remaining() const = 0;  // bytes left to read
};

void ScriptValue_WriteToBuffer(const ScriptValue& value, ValueBinaryStream& stream);
// Reads one value into a value that holds nothing. Returns false when the buffer ends early or an
// array's sizes cannot fit in what is left (a damaged save); the value is then still a valid value
// holding what could be read.
bool ScriptValue_ReadFromBuffer(ScriptValue* value, ValueBinaryStream& stream);

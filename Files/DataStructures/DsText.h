#pragma once
// The text form of the data structures: the upper-case hexadecimal digits of a little-endian byte
// stream holding a version header, the container's counts and its values, each value tagged with
// its kind number. Each container writes its current header and also reads an older one; maps
// also read an older character form.
//
// A text is outside input (saves, ini files): every count is checked against the bytes that are
// left before anything is allocated, arrays may nest at most DS_TEXT_MAX_NESTING deep, and a text
// that ends before its counts are satisfied is refused with a console line. A refused text leaves
// the structure as it was (a map is emptied first, whatever the text).

#include <cstdint>

#include "Files/Code/ScriptValue.h"

class CStream;

constexpr int32_t DS_TEXT_MAX_NESTING = 64;

// Value reading modes: the current headers, the legacy flag of the _read built-ins, old headers.
enum DsReadMode : int32_t {
    DS_READ_CURRENT = 0,
    DS_READ_LEGACY = 1,
    DS_READ_OLD = 2,
};

// A bounds-checked cursor over decoded bytes; reads past the end give zeros and set overrun.
struct DsTextReader {
    const uint8_t* data = nullptr;
    int64_t size = 0;
    int64_t position = 0;
    bool overrun = false;

    int64_t Remaining() const { return size - position; }
    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadReal();
    // A new memory-manager text of the stored length (an empty one for length 0); null and overrun
    // when the length is larger than the bytes left.
    char* ReadString();
    // True when count items of at least minBytes each can still be in the data.
    bool CanHold(int64_t count, int64_t minBytes) const { return count >= 0 && count * minBytes <= Remaining(); }
};

// One value: its kind (without nesting marks or flags), then its payload.
void Ds_WriteValue(CStream& stream, const ScriptValue& value);
// Reads one value into a value that holds nothing. False when the text must be refused (a count
// larger than the data, arrays nested too deep); the value is then still valid.
bool Ds_ReadValue(ScriptValue* value, DsTextReader& reader, int32_t mode);

// One field of the old character form of maps, ending at ':', ',' or the end of the text; the
// cursor is left on the character that ended it. A real is 16 hexadecimal digits of its 8 bytes,
// most significant first (further digits are ignored); a string is two digits per byte.
double DsLegacy_ReadHexReal(const char** cursor);
char* DsLegacy_ReadHexString(const char** cursor);  // a new memory-manager text

/*
 * Turns the containers into hexadecimal text and back. A text starts with a header number for the
 * container and its layout, then come counts or positions, then the values, each with its kind in
 * front. Reading runs through one cursor whose overrun flag stays set once data runs short; values
 * go into fresh arrays first and are adopted at the end, so a refused text leaves the target as it
 * was. Maps differ: they are cleared before reading and also accept an older character form.
 */
#include "Files/DataStructures/DsText.h"

#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsSequences.h"
#include "Files/DataStructures/DsValues.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

namespace {
// Every value holds at least its 4-byte kind.
constexpr int64_t kMinValueBytes = 4;

// Writers emit the _NOW numbers; readers accept both, and ModeFor uses the difference to pick the
// value layout.
enum Header : int32_t {
    STACK_OLD = 101,
    STACK_NOW = 102,
    QUEUE_OLD = 201,
    QUEUE_NOW = 202,
    LIST_OLD = 301,
    LIST_NOW = 302,
    MAP_OLD = 401,
    MAP_NOW = 402,
    PRIORITY_OLD = 501,
    PRIORITY_NOW = 502,
    GRID_OLD = 601,
    GRID_NOW = 602,
};

void Refuse(const char* reason) { OutputConsole->Output("Data structure text refused: %s\n", reason); }

bool RefuseCount() {
    Refuse("a count is larger than its data");
    return false;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void MakeUndefined(ScriptValue* value) {
    ScriptValue_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
}

bool KnownKind(uint32_t kind) { return kind <= VALUE_ITERATOR || kind == VALUE_UNSET; }

// ---- writing ----------------------------------------------------------------------------------

void WriteValueAt(CStream& stream, const ScriptValue& value, int32_t depth) {
    const uint32_t kind = value.Kind();
    if (kind == VALUE_ARRAY && depth >= DS_TEXT_MAX_NESTING) {
        // An array that holds itself would nest without end; deeper levels are written undefined.
        OutputConsole->Output("Attempting to WriteValue for arrays nested deeper than %d levels\n",
                              DS_TEXT_MAX_NESTING);
        stream.WriteInteger(VALUE_UNDEFINED);
        return;
    }
    // The kind goes first because the reader needs it to know what payload follows.
    stream.WriteInteger(static_cast<int32_t>(kind));
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL: stream.WriteReal(value.real); break;
        case VALUE_STRING: stream.WriteString(ScriptValue_GetCString(&value)); break;
        case VALUE_ARRAY: {
            const RefArray* array = value.arr;
            // A null array is written like one without rows, and reads back as an empty array.
            const int32_t rows = array ? array->rowCount : 0;
            stream.WriteInteger(rows);
            for (int32_t r = 0; r < rows; ++r) {
                const ArrayRow& row = array->rows[r];
                stream.WriteInteger(row.length);
                for (int32_t i = 0; i < row.length; ++i) WriteValueAt(stream, row.items[i], depth + 1);
            }
            break;
        }
        case VALUE_PTR: stream.WriteInt64(static_cast<int64_t>(reinterpret_cast<intptr_t>(value.ptr))); break;
        case VALUE_UNDEFINED: break;
        case VALUE_INT32: stream.WriteInteger(value.v32); break;
        case VALUE_INT64: stream.WriteInt64(value.v64); break;
        // Just the kind is in the text by now; the reader's own default case takes no payload
        // either and yields undefined.
        default:
            OutputConsole->Output("Attempting to WriteValue for unsupported type %d\n",
                                  static_cast<int32_t>(value.kind));
            break;
    }
}

// ---- reading ----------------------------------------------------------------------------------

bool ReadValueAt(ScriptValue* value, DsTextReader& reader, int32_t mode, int32_t depth);

bool ReadArray(ScriptValue* value, DsTextReader& reader, int32_t mode, int32_t depth) {
    value->arr = nullptr;
    if (depth >= DS_TEXT_MAX_NESTING) {
        value->kind = VALUE_UNDEFINED;
        Refuse("arrays are nested too deep");
        return false;
    }
    const int32_t rowCount = reader.ReadInt32();
    // Each row has at least its 4-byte length, so a row count beyond the remaining data is refused
    // before anything is allocated for it.
    if (!reader.CanHold(rowCount, kMinValueBytes)) {
        value->kind = VALUE_UNDEFINED;
        return RefuseCount();
    }
    RefArray* array = RefArray_Create(value);
    // Attached before the rows are read, so a refusal further down leaves the partial array where
    // the caller's DsValues_Free releases it with the value.
    value->arr = array;
    if (rowCount == 0) return true;
    array->rows = static_cast<ArrayRow*>(Mem_Alloc(static_cast<size_t>(rowCount) * sizeof(ArrayRow)));
    array->rowCount = rowCount;
    for (int32_t r = 0; r < rowCount; ++r) {
        const int32_t length = reader.ReadInt32();
        if (!reader.CanHold(length, kMinValueBytes)) return RefuseCount();
        if (length == 0) continue;
        ArrayRow& row = array->rows[r];
        row.items = static_cast<ScriptValue*>(Mem_Alloc(static_cast<size_t>(length) * sizeof(ScriptValue)));
        row.length = length;
        for (int32_t i = 0; i < length; ++i) {
            // The nesting level rises by one per array, which ends the recursion at
            // DS_TEXT_MAX_NESTING.
            if (!ReadValueAt(&row.items[i], reader, mode, depth + 1)) return false;
        }
    }
    return true;
}

// The value becomes a string even when the read fails, so the caller can release it like the
// others. The length comes from strlen: a zero byte inside the text ends the string there.
bool ReadString(ScriptValue* value, DsTextReader& reader) {
    char* text = reader.ReadString();
    value->kind = VALUE_STRING;
    value->str = RefString_Adopt(text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
    if (!text) return RefuseCount();
    return true;
}

// Reads one value in one of three layouts. Legacy has a real and a string after each kind, old has
// a payload for reals, strings and arrays, and current has one suited to each supported kind.
// Outside legacy mode, data that runs short in a plain number still returns true with 0, because
// ReadValues tests the overrun flag after its loop.
bool ReadValueAt(ScriptValue* value, DsTextReader& reader, int32_t mode, int32_t depth) {
    value->v64 = 0;
    value->flags = 0;
    // Nesting marks are never written; a kind word from a text that carries them would make the
    // structure destroy unrelated lists and maps, so they are dropped.
    const int32_t rawKind = reader.ReadInt32();
    const uint32_t kind = static_cast<uint32_t>(rawKind) & KIND_MASK;
    value->kind = kind;
    if (mode == DS_READ_LEGACY) {
        const double real = reader.ReadReal();
        if (kind == VALUE_STRING) return ReadString(value, reader);
        // The string is present for each kind in this layout and has to be consumed, or the next
        // value would start in the wrong place.
        char* ignored = reader.ReadString();
        Mem_Free(ignored);
        value->kind = VALUE_REAL;
        value->real = real;
        return !reader.overrun || RefuseCount();
    }
    if (mode == DS_READ_OLD) {
        switch (kind) {
            case VALUE_REAL: value->real = reader.ReadReal(); return true;
            case VALUE_STRING: return ReadString(value, reader);
            case VALUE_ARRAY: return ReadArray(value, reader, mode, depth);
            default:
                if (!KnownKind(kind)) value->kind = VALUE_UNDEFINED;
                return true;  // the kind alone, with a zero payload
        }
    }
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL: value->real = reader.ReadReal(); return true;
        case VALUE_STRING: return ReadString(value, reader);
        case VALUE_ARRAY: return ReadArray(value, reader, mode, depth);
        case VALUE_PTR: value->v64 = reader.ReadInt64(); return true;
        case VALUE_UNDEFINED: return true;
        case VALUE_INT32: value->v32 = reader.ReadInt32(); return true;
        case VALUE_INT64: value->v64 = reader.ReadInt64(); return true;
        default:
            OutputConsole->Output("Attempting to ReadValue for unsupported type %d\n", rawKind);
            MakeUndefined(value);
            return true;
    }
}

// Decodes a text and reads its header. The stream keeps the bytes alive for the reader.
struct DecodedText {
    CStream stream;
    DsTextReader reader;
    int32_t header = 0;

    explicit DecodedText(const char* text) {
        stream.FromHex(text);
        reader.data = stream.data;
        // Without decoded data the size is 0, so the header reads as 0 and matches none of the
        // containers.
        reader.size = stream.data ? stream.size : 0;
        header = reader.ReadInt32();
    }
};

// Reads count values into a new zero-filled array; null (everything released) when refused.
ScriptValue* ReadValues(DsTextReader& reader, int32_t count, int32_t mode) {
    // Stays null for a count of 0 as well, which is why callers test the count before they take
    // null as a refusal.
    ScriptValue* values = nullptr;
    if (count > 0) DsValues_Grow(&values, 0, count);
    for (int32_t i = 0; i < count; ++i) {
        if (!Ds_ReadValue(&values[i], reader, mode)) {
            DsValues_Free(values, count);
            return nullptr;
        }
    }
    // Numbers cut short come back as 0 without failing, so this is where they are caught.
    if (reader.overrun) {
        DsValues_Free(values, count);
        RefuseCount();
        return nullptr;
    }
    return values;
}

// legacy outranks the header: 101 gives DS_READ_OLD for a stack and 102 DS_READ_CURRENT, but both
// give DS_READ_LEGACY once the flag is set.
int32_t ModeFor(int32_t header, int32_t oldHeader, bool legacy) {
    if (legacy) return DS_READ_LEGACY;
    return header == oldHeader ? DS_READ_OLD : DS_READ_CURRENT;
}

void FinishText(CStream& stream, char** outText) { stream.ToHex(outText); }
}  // namespace

// ---- reader cursor ----------------------------------------------------------------------------

namespace {
// Reads one number by copying its bytes, since the position need not be aligned. When fewer bytes
// remain than it needs, the result is 0 and the position jumps to the end: with 3 bytes left an
// int32 read fails, and so does each number after it.
template <typename T>
T ReadLittle(DsTextReader& reader) {
    T value{};
    if (reader.Remaining() < static_cast<int64_t>(sizeof(T))) {
        reader.overrun = true;
        reader.position = reader.size;
        return value;
    }
    std::memcpy(&value, reader.data + reader.position, sizeof(T));
    reader.position += sizeof(T);
    return value;
}
}  // namespace

int32_t DsTextReader::ReadInt32() { return ReadLittle<int32_t>(*this); }
int64_t DsTextReader::ReadInt64() { return ReadLittle<int64_t>(*this); }
double DsTextReader::ReadReal() { return ReadLittle<double>(*this); }

// Expects a 4-byte length and that many bytes without a terminator. The caller owns the result. A
// length of 0 gives an empty string, so null means refused.
char* DsTextReader::ReadString() {
    const int32_t length = ReadInt32();
    if (overrun || length < 0 || length > Remaining()) {
        overrun = true;
        return nullptr;
    }
    auto* text = static_cast<char*>(Mem_Alloc(static_cast<size_t>(length) + 1));
    if (length > 0) std::memcpy(text, data + position, static_cast<size_t>(length));
    text[length] = '\0';
    position += length;
    return text;
}

void Ds_WriteValue(CStream& stream, const ScriptValue& value) { WriteValueAt(stream, value, 0); }

bool Ds_ReadValue(ScriptValue* value, DsTextReader& reader, int32_t mode) {
    return ReadValueAt(value, reader, mode, 0);
}

// ---- old character form of maps ---------------------------------------------------------------

namespace {
bool EndsField(char c) { return c == ':' || c == ',' || c == '\0'; }
}  // namespace

// Takes the digits as the bit pattern of a double, highest first: 3FF0000000000000 gives 1.0.
// Digits after the 16th are skipped, a character that is no hex digit counts as 0, and the cursor
// stops on the separator.
double DsLegacy_ReadHexReal(const char** cursor) {
    const char* p = *cursor;
    uint64_t bits = 0;
    for (int digits = 0; !EndsField(*p); ++p, ++digits) {
        if (digits < 16) bits = bits << 4 | static_cast<uint64_t>(HexValue(*p) < 0 ? 0 : HexValue(*p));
    }
    *cursor = p;
    double real;
    std::memcpy(&real, &bits, sizeof real);
    return real;
}

// Decodes two digits per character: 4142 gives AB. An odd last digit is passed over, so 414 gives
// A. The caller frees the text, and the cursor stops on the separator.
char* DsLegacy_ReadHexString(const char** cursor) {
    const char* start = *cursor;
    const char* p = start;
    while (!EndsField(*p)) ++p;
    const size_t pairs = static_cast<size_t>(p - start) / 2;
    auto* text = static_cast<char*>(Mem_Alloc(pairs + 1));
    for (size_t i = 0; i < pairs; ++i) {
        const int hi = HexValue(start[2 * i]), lo = HexValue(start[2 * i + 1]);
        text[i] = static_cast<char>((hi < 0 ? 0 : hi) << 4 | (lo < 0 ? 0 : lo));
    }
    text[pairs] = '\0';
    *cursor = p;
    return text;
}

namespace {
ScriptValue ReadOldField(const char** cursor, bool isString) {
    ScriptValue v;
    if (isString) {
        char* text = DsLegacy_ReadHexString(cursor);
        ScriptValue_InitString(&v, text);
        Mem_Free(text);
    } else {
        v = ScriptValue::Real(DsLegacy_ReadHexReal(cursor));
    }
    return v;
}

// Entries are flags, key and value, split by ':' and separated by ','. Flag 1 marks a string key
// and flag 2 a string value, so 1:61:3FF0000000000000 maps the string a to 1.0.
void ReadOldMapForm(CDS_Map& map, const char* text) {
    const char* p = text;
    while (*p) {
        const int flags = *p - '0';
        ++p;          // the flags digit
        if (*p) ++p;  // the ':'
        ScriptValue key = ReadOldField(&p, flags & 1);
        if (*p) ++p;  // the ':'
        ScriptValue value = ReadOldField(&p, flags & 2);
        map.InsertHashed(DsMap_HashKey(key), key, value);
        ScriptValue_Free(&key);
        ScriptValue_Free(&value);
        if (!*p || !p[1]) break;
        ++p;  // the ','
    }
}
}  // namespace

// ---- containers -------------------------------------------------------------------------------

void CDS_Stack::WriteToString(char** outText) const {
    CStream stream;
    stream.WriteInteger(STACK_NOW);
    stream.WriteInteger(m_count);
    for (int32_t i = 0; i < m_count; ++i) Ds_WriteValue(stream, m_elements[i]);
    FinishText(stream, outText);
}

// Another container's header gives false without a message; a bad count or value also prints one.
bool CDS_Stack::ReadFromString(const char* text, bool legacy) {
    DecodedText in(text);
    if (in.header != STACK_NOW && in.header != STACK_OLD) return false;
    const int32_t count = in.reader.ReadInt32();
    if (!in.reader.CanHold(count, kMinValueBytes)) return RefuseCount();
    ScriptValue* values = ReadValues(in.reader, count, ModeFor(in.header, STACK_OLD, legacy));
    if (!values && count > 0) return false;
    // The stack is touched only now, after its values have been read in full.
    AdoptElements(values, count);
    return true;
}

void CDS_Queue::WriteToString(char** outText) const {
    CStream stream;
    stream.WriteInteger(QUEUE_NOW);
    stream.WriteInteger(m_tail);
    stream.WriteInteger(m_head);
    stream.WriteInteger(m_capacity);
    // Slots outside head to tail are written too, so the positions stay valid in the queue read
    // back.
    for (int32_t i = 0; i < m_capacity; ++i) Ds_WriteValue(stream, m_elements[i]);
    FinishText(stream, outText);
}

bool CDS_Queue::ReadFromString(const char* text, bool legacy) {
    DecodedText in(text);
    if (in.header != QUEUE_NOW && in.header != QUEUE_OLD) return false;
    const int32_t tail = in.reader.ReadInt32();
    const int32_t head = in.reader.ReadInt32();
    const int32_t capacity = in.reader.ReadInt32();
    if (!in.reader.CanHold(capacity, kMinValueBytes)) return RefuseCount();
    // Equal head and tail mean an empty queue, and a tail equal to the capacity a full array; both
    // are accepted.
    if (head < 0 || head > tail || tail > capacity) {
        // Positions outside the slots would make later operations reach past the array.
        Refuse("the queue's head and tail lie outside its slots");
        return false;
    }
    ScriptValue* slots = ReadValues(in.reader, capacity, ModeFor(in.header, QUEUE_OLD, legacy));
    if (!slots && capacity > 0) return false;
    AdoptSlots(slots, capacity, head, tail);
    return true;
}

void CDS_List::WriteToString(char** outText) const {
    CStream stream;
    stream.WriteInteger(LIST_NOW);
    stream.WriteInteger(m_count);
    for (int32_t i = 0; i < m_count; ++i) Ds_WriteValue(stream, m_elements[i]);
    FinishText(stream, outText);
}

bool CDS_List::ReadFromString(const char* text, bool legacy) {
    DecodedText in(text);
    if (in.header != LIST_NOW && in.header != LIST_OLD) return false;
    const int32_t count = in.reader.ReadInt32();
    if (!in.reader.CanHold(count, kMinValueBytes)) return RefuseCount();
    ScriptValue* values = ReadValues(in.reader, count, ModeFor(in.header, LIST_OLD, legacy));
    if (!values && count > 0) return false;
    AdoptElements(values, count);
    return true;
}

void CDS_Map::WriteToString(char** outText) const {
    CStream stream;
    stream.WriteInteger(MAP_NOW);
    stream.WriteInteger(Size());
    ForEach([&stream](const DsMapEntry& entry) {
        Ds_WriteValue(stream, entry.key);
        Ds_WriteValue(stream, entry.value);
    });
    FinishText(stream, outText);
}

bool CDS_Map::ReadFromString(const char* text) {
    // Cleared up front, so a refused text leaves the map empty.
    Clear();
    if (!text || !text[0] || !text[1]) return false;
    // A colon is no hex digit, so as second character it marks the older form.
    if (text[1] == ':') {
        ReadOldMapForm(*this, text);
        return true;
    }
    DecodedText in(text);
    if (in.header != MAP_NOW && in.header != MAP_OLD) return false;
    const int32_t count = in.reader.ReadInt32();
    if (!in.reader.CanHold(count, 2 * kMinValueBytes)) return RefuseCount();
    // Both headers are read in the current layout; there is no legacy choice for maps.
    ScriptValue* values = ReadValues(in.reader, 2 * count, DS_READ_CURRENT);
    if (!values && count > 0) return false;
    Reserve(count);
    for (int32_t i = 0; i < count; ++i) Add(values[2 * i], values[2 * i + 1]);
    // The map has its own references from Add, so the temporary array gives up its own here.
    DsValues_Free(values, 2 * count);
    return true;
}

void CDS_Priority::WriteToString(char** outText) const {
    CStream stream;
    stream.WriteInteger(PRIORITY_NOW);
    stream.WriteInteger(m_count);
    for (int32_t i = 0; i < m_count; ++i) Ds_WriteValue(stream, m_priorities[i]);
    for (int32_t i = 0; i < m_count; ++i) Ds_WriteValue(stream, m_values[i]);
    FinishText(stream, outText);
}

bool CDS_Priority::ReadFromString(const char* text, bool legacy) {
    DecodedText in(text);
    if (in.header != PRIORITY_NOW && in.header != PRIORITY_OLD) return false;
    const int32_t count = in.reader.ReadInt32();
    if (!in.reader.CanHold(count, 2 * kMinValueBytes)) return RefuseCount();
    const int32_t mode = ModeFor(in.header, PRIORITY_OLD, legacy);
    ScriptValue* priorities = ReadValues(in.reader, count, mode);
    if (!priorities && count > 0) return false;
    ScriptValue* values = ReadValues(in.reader, count, mode);
    if (!values && count > 0) {
        // ReadValues has released the failed values; the priorities read before them are still
        // owned here.
        DsValues_Free(priorities, count);
        return false;
    }
    AdoptPairs(values, priorities, count);
    return true;
}

void CDS_Grid::WriteToString(char** outText) const {
    CStream stream;
    stream.WriteInteger(GRID_NOW);
    stream.WriteInteger(m_width);
    stream.WriteInteger(m_height);
    for (int32_t x = 0; x < m_width; ++x) {
        // Column by column, while the cells lie row by row: in a grid 3 wide and 2 high, x = 1 and
        // y = 1 is cell 4 in memory and position 3 in the text.
        for (int32_t y = 0; y < m_height; ++y) Ds_WriteValue(stream, m_cells[x + static_cast<int64_t>(y) * m_width]);
    }
    FinishText(stream, outText);
}

bool CDS_Grid::ReadFromString(const char* text, bool legacy) {
    DecodedText in(text);
    if (in.header != GRID_NOW && in.header != GRID_OLD) return false;
    const int32_t width = in.reader.ReadInt32();
    const int32_t height = in.reader.ReadInt32();
    // Each side as well as the cell count: a grid with an empty side holds no cells, yet writing it
    // out again visits every column.
    if (!in.reader.CanHold(width, kMinValueBytes) || !in.reader.CanHold(height, kMinValueBytes) ||
        !in.reader.CanHold(int64_t{width} * height, kMinValueBytes))
        return RefuseCount();
    // The product was checked in 64 bits above, so it fits the 32-bit count here.
    const int32_t cells = width * height;
    // The text holds the cells column by column; the grid keeps them row by row.
    ScriptValue* columns = ReadValues(in.reader, cells, ModeFor(in.header, GRID_OLD, legacy));
    if (!columns && cells > 0) return false;
    ScriptValue* rows = nullptr;
    if (cells > 0) {
        DsValues_Grow(&rows, 0, cells);
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t y = 0; y < height; ++y) {
                DsValues_Move(&rows[x + static_cast<int64_t>(y) * width],
                              &columns[static_cast<int64_t>(x) * height + y], 1);
            }
        }
        // The values were moved, so their references now belong to rows; just the memory of the
        // column array is given back.
        Mem_Free(columns);
    }
    AdoptCells(rows, width, height);
    return true;
}

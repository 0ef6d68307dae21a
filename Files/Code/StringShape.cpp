/*
 * Measures texts once and then turns character indexes into places and back without rescanning
 * from the start each time. ShapedText_Argument picks the source: a string argument brings its
 * record, whose shape and last position are kept in two packed words, while other values are
 * converted and measured on the spot. Place and IndexOf then use the record's kept position or
 * walk the plain text. The Result functions go the other way, making a record and storing a shape
 * the caller already knows. Kept shapes and positions describe the text as measured, so they hold
 * only while its bytes stay unchanged.
 */
#include "Files/Code/StringShape.h"

#include <atomic>
#include <cstring>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Support/Support_UTF8.h"

namespace {

// A kept shape in one word: bit 63 all ASCII, bit 62 canonical, bits 31 to 61 the bytes, bits 0
// to 30 the characters. Every text's word is non-zero (an empty text is ASCII), so 0 means none
// kept yet.
constexpr uint64_t kAsciiBit = uint64_t{1} << 63;
constexpr uint64_t kCanonicalBit = uint64_t{1} << 62;
constexpr uint64_t kCountMask = (uint64_t{1} << 31) - 1;

// For "abc" both flags are set and 3 goes into each count field. The masks keep a count from
// spilling into its neighbour or the flags.
uint64_t Pack(const StringShape& shape) {
    return (shape.ascii ? kAsciiBit : 0) | (shape.canonical ? kCanonicalBit : 0) |
           (static_cast<uint64_t>(shape.bytes) & kCountMask) << 31 | (static_cast<uint64_t>(shape.chars) & kCountMask);
}

StringShape Unpack(uint64_t word) {
    StringShape shape;
    shape.ascii = (word & kAsciiBit) != 0;
    shape.canonical = (word & kCanonicalBit) != 0;
    shape.bytes = static_cast<int32_t>(word >> 31 & kCountMask);
    shape.chars = static_cast<int32_t>(word & kCountMask);
    return shape;
}

// Relaxed order is enough because each word is complete in itself and announces no other data.
// Threads that both find a shape word empty measure the same text and store the same value.
uint64_t Load(uint64_t& word) { return std::atomic_ref<uint64_t>(word).load(std::memory_order_relaxed); }
void Store(uint64_t& word, uint64_t value) { std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed); }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes of the ASCII run the text starts with, eight at a time.
size_t AsciiPrefix(const unsigned char* text, size_t bytes) {
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    size_t i = 0;
    // A block of 32 bytes with any high bit set ends this loop with i still at the block's start,
    // and the byte loop below then finds the exact place.
    for (; i + 32 <= bytes; i += 32) {
        uint64_t words[4];
        std::memcpy(words, text + i, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & kHighBits) break;
    }
    while (i < bytes && text[i] < 0x80) ++i;
    return i;
}

}  // namespace

StringShape StringShape_Measure(const char* text, size_t bytes) {
    StringShape shape;
    shape.bytes = static_cast<int32_t>(bytes);
    const auto* start = reinterpret_cast<const unsigned char*>(text);
    const size_t ascii = AsciiPrefix(start, bytes);
    shape.chars = static_cast<int32_t>(ascii);
    // The defaults of StringShape, ASCII and canonical, already fit this text, so bytes and chars
    // are all that had to be filled in.
    if (ascii == bytes) return shape;
    shape.ascii = false;
    // The rest character by character, as UTF8_DecodeChar reads it: it never steps over the NUL.
    const char* p = text + ascii;
    const char* const end = text + bytes;
    while (p < end) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
        } else {
            const char* const at = p;
            const uint32_t codePoint = UTF8_DecodeChar(&p);
            // The character is encoded again and compared with its source bytes, so a longer
            // spelling of a character that fits in fewer bytes fails on length alone. One mismatch
            // settles the whole text, and later characters are then only counted.
            if (shape.canonical) {
                char written[4];
                char* cursor = written;
                UTF8_EncodeChar(&cursor, codePoint);
                shape.canonical =
                    cursor - written == p - at && std::memcmp(written, at, static_cast<size_t>(p - at)) == 0;
            }
        }
        ++shape.chars;
    }
    return shape;
}

StringShape RefString_Shape(RefString* record) {
    if (!record || !record->text) return StringShape{};
    if (const uint64_t kept = Load(record->shape)) return Unpack(kept);
    const StringShape shape = StringShape_Measure(record->text, RefString_TextLength(record));
    Store(record->shape, Pack(shape));
    return shape;
}

void RefString_KeepShape(RefString* record, const StringShape& shape) {
    if (record && record->text) Store(record->shape, Pack(shape));
}

const char* RefString_CharPlace(RefString* record, const StringShape& shape, int32_t index) {
    const char* const text = record->text;
    if (index <= 0) return text;
    if (index >= shape.chars) return text + shape.bytes;
    if (shape.ascii) return text + index;
    // The upper half holds a character index, the lower half its byte offset. A zero word reads as
    // character 0 at byte 0, so it needs no special case.
    const uint64_t last = Load(record->lastPosition);
    const auto lastIndex = static_cast<int32_t>(last >> 32);
    const char* const lastPlace = text + static_cast<uint32_t>(last);
    const char* place;
    // Forward steps start from the kept place. Going back is chosen only when it is shorter than
    // starting over: from 90 to 80 takes 10 steps back, but from 90 to 30 the walk starts at the
    // text's beginning.
    if (index >= lastIndex) {
        place = UTF8_Advance(lastPlace, index - lastIndex);
    } else if (shape.canonical && lastIndex - index < index) {
        // Back over whole characters: in a canonical text only continuation bytes follow a lead.
        place = lastPlace;
        for (int32_t k = lastIndex - index; k > 0; --k) {
            do {
                --place;
            } while (IsContinuation(static_cast<unsigned char>(*place)));
        }
    } else {
        place = UTF8_Advance(text, index);
    }
    // Index and offset share one word, so a reader never pairs the index of one call with the
    // offset of another.
    Store(record->lastPosition, static_cast<uint64_t>(index) << 32 | static_cast<uint64_t>(place - text));
    return place;
}

int32_t RefString_CharIndex(RefString* record, const StringShape& shape, const char* place) {
    const char* const text = record->text;
    if (shape.ascii) return static_cast<int32_t>(place - text);
    const uint64_t last = Load(record->lastPosition);
    int32_t index = 0;
    const char* from = text;
    // The kept place helps only if it is not past the wanted one, as the counting below runs
    // forward. Otherwise the count starts at 0 from the beginning.
    if (text + static_cast<uint32_t>(last) <= place) {
        index = static_cast<int32_t>(last >> 32);
        from = text + static_cast<uint32_t>(last);
    }
    if (shape.canonical) {
        // Each canonical character has exactly one byte that is not a continuation byte, so
        // counting those counts characters: C3 A9 adds 1.
        for (const char* p = from; p < place; ++p) index += IsContinuation(static_cast<unsigned char>(*p)) ? 0 : 1;
    } else {
        // Stray continuation bytes may be characters of their own here, so the decoder has to set
        // the steps.
        for (const char* p = from; p < place; ++index) UTF8_DecodeChar(&p);
    }
    Store(record->lastPosition, static_cast<uint64_t>(index) << 32 | static_cast<uint64_t>(place - text));
    return index;
}

const char* ShapedText::Place(int32_t index) {
    if (record) return RefString_CharPlace(record, shape, index);
    if (index <= 0) return text;
    if (index >= shape.chars) return text + shape.bytes;
    // Without a record there is nowhere to keep a position, so each call on a non-ASCII text walks
    // from the start.
    return shape.ascii ? text + index : UTF8_Advance(text, index);
}

int32_t ShapedText::IndexOf(const char* place) {
    if (record) return RefString_CharIndex(record, shape, place);
    if (shape.ascii) return static_cast<int32_t>(place - text);
    int32_t index = 0;
    for (const char* p = text; p < place; ++index) UTF8_DecodeChar(&p);
    return index;
}

ShapedText ShapedText_Argument(const ScriptValue* args, int i) {
    ShapedText argument;
    const ScriptValue& value = args[i];
    // The record pointer is copied without taking a reference, so the ShapedText must not outlive
    // the argument's hold on the string.
    if (value.Kind() == VALUE_STRING && value.str && value.str->text) {
        argument.record = value.str;
        argument.text = value.str->text;
        argument.shape = RefString_Shape(value.str);
        return argument;
    }
    argument.text = VLGetString(args, i);
    argument.shape = StringShape_Measure(argument.text, std::strlen(argument.text));
    return argument;
}

namespace {

// The result becomes the string record, with the shape its maker already knows.
void Result_TakeRecord(ScriptValue& result, RefString* record, const StringShape* shape) {
    if (shape) RefString_KeepShape(record, *shape);
    ScriptValue_Free(&result);
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_STRING;
    result.str = record;
}

}  // namespace

void Result_SetBytes(ScriptValue& result, const char* bytes, size_t count, const StringShape* shape) {
    // The new record is made before Result_TakeRecord frees the old result, so bytes may point
    // into the string that result still holds.
    RefString* record = RefString_Joined(bytes, count, nullptr, 0);
    if (!record) record = RefString_Adopt(nullptr, 0);  // too long: reported, an empty string
    Result_TakeRecord(result, record, shape);
}

void Result_AdoptBytes(ScriptValue& result, char* text, size_t count, const StringShape* shape) {
    // Ownership of text passes to the record here, so the caller must not free it afterwards.
    Result_TakeRecord(result, RefString_Adopt(text, static_cast<int32_t>(count)), shape);
}

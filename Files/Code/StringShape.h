#pragma once
// What the built-ins that count characters need to know of a text before they index it: its bytes
// and characters, whether it is all ASCII (a character is then a byte), and whether every
// character is written the one way the UTF-8 encoder writes it (texts of that kind compare and
// search byte by byte with the answers the character-by-character routines give). A string
// record keeps its text's shape after a first pass over it, and the last character position
// asked of it, so that a script walking a text by index steps from there instead of from the
// start.

#include <cstddef>
#include <cstdint>

#include "Files/Code/ScriptValue.h"

struct StringShape {
    int32_t bytes = 0;  // up to the first NUL
    int32_t chars = 0;  // characters, as UTF8_Length counts them
    bool ascii = true;  // every byte below 0x80
    // Every character in the bytes UTF8_EncodeChar writes for it: no overlong form, no stray or
    // missing continuation byte. Two such texts hold the same characters exactly when they hold
    // the same bytes, and one holds the other at a character exactly where it does at a byte.
    bool canonical = true;
};

// One pass over the `bytes` bytes of the text (its length up to the NUL).
StringShape StringShape_Measure(const char* text, size_t bytes);

// The shape of a record's text, measured on the first call and kept with the record.
StringShape RefString_Shape(RefString* record);
// Keeps a shape its maker already knows, so that no pass is made for it.
void RefString_KeepShape(RefString* record, const StringShape& shape);

// The place of character `index` in the record's text (the end of the text from its last
// character on; the start for an index below 1), found from the place last asked of the record
// when that is on the way.
const char* RefString_CharPlace(RefString* record, const StringShape& shape, int32_t index);
// The number of characters before `place`, a character's place in the record's text.
int32_t RefString_CharIndex(RefString* record, const StringShape& shape, const char* place);

// A text argument of a built-in with its shape: a string's record and what it keeps, or for any
// other value its text form (from VLGetString) measured once.
struct ShapedText {
    const char* text = "";
    RefString* record = nullptr;  // null when the text is not a string record's
    StringShape shape;

    // Character `index`'s place, as RefString_CharPlace.
    const char* Place(int32_t index);
    // The characters before `place`.
    int32_t IndexOf(const char* place);
};
ShapedText ShapedText_Argument(const ScriptValue* args, int i);

// The result becomes a new string of `count` bytes (none of them NUL) from `bytes`; with the
// shape of those bytes, when the caller knows it, kept with the new record.
void Result_SetBytes(ScriptValue& result, const char* bytes, size_t count, const StringShape* shape = nullptr);
// The result becomes a new string that takes over a memory-manager text of `count` bytes before
// its NUL (none of them NUL), with its shape when given.
void Result_AdoptBytes(ScriptValue& result, char* text, size_t count, const StringShape* shape = nullptr);

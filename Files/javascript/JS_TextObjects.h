#pragma once
// String, RegExp and Date objects of the script object model, and what their methods share: the
// UTF-16 unit view of a text, the simple case mappings, the pattern match loop and the
// replacement expansion. RegExp positions are byte offsets into the UTF-8 text; String positions
// count UTF-16 code units.

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"

class VLObjectBase;
class C_UTF16String;

struct JSTextPrototypes {
    VLObjectBase* string = nullptr;
    VLObjectBase* regExp = nullptr;
    VLObjectBase* date = nullptr;
};
extern JSTextPrototypes g_JSTextPrototypes;
void JS_TextObjects_Reset();

// Adds a native method (a function object with its "length") to an object.
VLObjectBase* JS_AddMethod(VLObjectBase* object, const char* name, TRoutine entry, int32_t length, uint32_t attributes);
// The shared body of methods that are present but not built: ReferenceError "unimplemented function".
void JS_TextUnimplemented(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// ---- strings -----------------------------------------------------------------------------------

void JS_StringConstruct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringGetOwnProperty(VLObjectBase* object, ScriptValue* result, const char* name);
// The UTF-16 unit at an index of a UTF-8 text; 0 outside it.
uint16_t JS_CodeUnitAt(const char* text, int32_t index);
// UTF-16 units as a UTF-8 text (a lone surrogate is a code point of its own; a unit 0 ends it).
std::string JS_UnitsToUTF8(const uint16_t* units, int32_t count);
// The units [start, start + count) of a UTF-16 copy as a string value.
void JS_UTF16Substring(const C_UTF16String& text, int32_t start, int32_t count, ScriptValue* out);
// Simple one-to-one case mappings; a code point without one maps to itself.
uint32_t JS_ToUpperCodePoint(uint32_t codePoint);
uint32_t JS_ToLowerCodePoint(uint32_t codePoint);

// Case table: rows of two integers (the uppercase, then the lowercase mapping;
// -1 none), a row number per code point through a block per 256 code points.
extern const uint16_t kCaseBlocks[4352];
extern const uint16_t kCaseRowIndex[];
extern const int32_t kCaseRows[][2];

// The pattern methods of String.prototype.
void JS_String_Match(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_Replace(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_Search(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_String_Split(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The receiver's text (TypeError "NoMessage" when it cannot be converted); false when the method
// must return at once.
bool JS_ReceiverText(CInstance* self, ScriptValue* out);

// ---- regular expressions -------------------------------------------------------------------------

void JS_RegExpConstruct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExp_Exec(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExp_Test(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExp_ToString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
bool JS_IsRegExp(const ScriptValue* value);
// Runs the object's compiled pattern from start: the end of the whole match and the pair count,
// or -1 ("lastIndex" follows the match, or becomes 0). A matcher error prints its line once and
// ends the search.
int32_t JS_RegExpMatchLoop(VLObjectBase* rx, const char* subject, int32_t length, int* vector, int32_t vectorSize,
                           int32_t* entryCount, int32_t start);
// The search that exec, test and search share: the matcher's result from the first start at or
// after i that matches (>= 0), or -1; an error (a match past the matcher's limits among them)
// prints its line and ends the search as no match.
int JS_RegExpSearch(VLObjectBase* rx, const char* subject, int32_t length, int32_t i, int* vector, int size,
                    bool unknownSpelledRight);
// One matcher call from i (no line): every start from i on is tried; an error code is returned.
int JS_RegExpExecOnce(VLObjectBase* rx, const char* subject, int32_t length, int32_t i, int* vector, int size);
// The matcher error line of a result code.
const char* JS_RegExpErrorLine(int code, bool unknownSpelledRight);

// One match: the whole match then each group up to the highest that took part.
struct JSMatchEntry {
    int32_t start = -1;
    int32_t end = -1;
    bool hasText = false;
    std::string text;
};
using JSMatch = std::vector<JSMatchEntry>;
// Appends the replaced text to out.
int JS_ExpandReplacement(std::string* out, bool isFunction, const ScriptValue* replaceValue, const char* subject,
                         int32_t subjectLength, const ScriptValue* subjectValue, int32_t start,
                         const std::vector<JSMatch>& matches);

// ---- dates -------------------------------------------------------------------------------------

void JS_Date_Construct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Date_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Date_Create(ScriptValue* result, double timeValue);
double JS_Date_TimeClip(double t);
double JS_Date_ParseText(const char* text);
// The ISO text of a time value; false for NaN, an infinity, or a time whose year is not a 32-bit
// integer (past about 6.8e19 ms either side of 1970).
bool JS_Date_ISOText(double t, std::string* out);

// Built by the object model's constructors' module: String and RegExp called as functions.
void JS_StringCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExpCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

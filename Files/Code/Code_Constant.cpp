/*
 * Keeps the constants in two parallel arrays, one of names and one of values, that share an index
 * and a count. Additions append a copied name and a value, and searches run from the end back to
 * the start. A game's own definition is trimmed, checked and then appended as a real, while area
 * rows are first filtered by their condition. Pointers handed out by the lookups point into the
 * arrays, so they hold only until an addition that grows them, a removal or Constant_FreeAll.
 */
#include "Files/Code/Code_Constant.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Support/Support_Various.h"
#include "Platform/MemoryManager.h"

namespace {

char** g_names = nullptr;
ScriptValue* g_values = nullptr;
int32_t g_count = 0;
// Rows the two arrays have room for: they grow by half again, not a row at a time, since start-up
// adds thousands of rows.
int32_t g_capacity = 0;

// Whether a row's constant exists under the flags in force.
bool Applies(ConstantCondition when, bool newerModel, bool steam) {
    // Always leaves the switch and shares the final return, so a row without a condition is kept
    // under both models.
    switch (when) {
        case ConstantCondition::NewerModel: return newerModel;
        case ConstantCondition::OlderModel: return !newerModel;
        case ConstantCondition::NotSteam: return !steam;
        case ConstantCondition::Always: break;
    }
    return true;
}

}  // namespace

void Constant_Add(const char* name, const ScriptValue& value) {
    // Both arrays grow together because they share g_capacity: 64 rows first, then 96, then 144.
    if (g_count == g_capacity) {
        g_capacity = g_capacity < 64 ? 64 : g_capacity + g_capacity / 2;
        g_names = static_cast<char**>(Mem_ReAlloc(g_names, sizeof(char*) * static_cast<size_t>(g_capacity)));
        g_values =
            static_cast<ScriptValue*>(Mem_ReAlloc(g_values, sizeof(ScriptValue) * static_cast<size_t>(g_capacity)));
    }
    g_names[g_count] = String_Duplicate(name);
    ScriptValue* slot = &g_values[g_count];
    // The slot is raw memory, or holds stale bytes after Constant_Remove, so it is made a plain
    // undefined value before the assignment treats it as a ScriptValue.
    slot->kind = VALUE_UNDEFINED;
    slot->flags = 0;
    slot->v64 = 0;
    *slot = value;
    ++g_count;
}

void Constant_AddReal(const char* name, double value) { Constant_Add(name, ScriptValue::Real(value)); }

const ScriptValue* Constant_Find(const char* name) {
    if (!name) return nullptr;
    for (int32_t i = g_count - 1; i >= 0; --i) {
        if (Text_CompareAsciiNoCase(g_names[i], name) == 0) return &g_values[i];
    }
    return nullptr;
}

const ScriptValue* Constant_FindExact(const char* name) {
    if (!name) return nullptr;
    for (int32_t i = g_count - 1; i >= 0; --i) {
        if (std::strcmp(g_names[i], name) == 0) return &g_values[i];
    }
    return nullptr;
}

int32_t Constant_Count() { return g_count; }

const char* Constant_Name(int32_t index) { return index >= 0 && index < g_count ? g_names[index] : nullptr; }

const ScriptValue* Constant_Value(int32_t index) { return index >= 0 && index < g_count ? &g_values[index] : nullptr; }

bool Constant_IsValidName(const char* name) {
    if (!name || !*name) return false;
    // Taking the byte as unsigned puts UTF-8 bytes at 128 and above, outside these ranges, so
    // accented letters are refused.
    auto letter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(static_cast<unsigned char>(name[0]))) return false;
    for (const char* p = name + 1; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

void String_TrimCopy(char** out, const char* source) {
    // The old text goes before source is read, so source must not point into *out.
    Mem_Free(*out);
    *out = nullptr;
    if (!source) return;
    // Read as signed, byte 0xC3 is -61 and so counts as blank, just like a space or a tab.
    auto blank = [](char c) { return static_cast<signed char>(c) <= 32; };
    const char* begin = source;
    while (*begin && blank(*begin)) ++begin;
    // For a source of blanks only, begin already stands on the terminator, so the result is an
    // empty string and not null.
    const char* end = begin + std::strlen(begin);
    while (end > begin && blank(end[-1])) --end;
    size_t length = static_cast<size_t>(end - begin);
    char* copy = static_cast<char*>(Mem_Alloc(length + 1));
    std::memcpy(copy, begin, length);
    copy[length] = '\0';
    *out = copy;
}

bool Constant_Define(const char* name, const char*) {
    char* trimmed = nullptr;
    String_TrimCopy(&trimmed, name);
    bool valid = Constant_IsValidName(trimmed);
    if (valid) {
        // Constant_Add duplicates the name, which is why trimmed can be freed below on both paths.
        Constant_AddReal(trimmed, 0.0);
    } else {
        char message[1024];
        std::snprintf(message, sizeof message, "Constant name %s  is not valid.", trimmed ? trimmed : "");
        ReleaseConsole->Output("%s\n", message);
    }
    Mem_Free(trimmed);
    return valid;
}

bool Code_Constant_Prepare(const char* const* names, const char* const* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Pairs defined before the failing one stay in the table; nothing is rolled back.
        if (!Constant_Define(names[i], values ? values[i] : nullptr)) return false;
    }
    return true;
}

void Constant_FreeAll() {
    for (int32_t i = 0; i < g_count; ++i) {
        Mem_Free(g_names[i]);
        ScriptValue_Free(&g_values[i]);
    }
    Mem_Free(g_names);
    Mem_Free(g_values);
    g_names = nullptr;
    g_values = nullptr;
    g_count = 0;
    g_capacity = 0;
}

// Closes the gaps in one pass: removing A from A, B, A, C moves B to 0 and C to 1 and leaves a
// count of 2. Entries behind a removed one change index.
void Constant_Remove(const char* name) {
    int32_t kept = 0;
    for (int32_t i = 0; i < g_count; ++i) {
        if (std::strcmp(g_names[i], name) == 0) {
            Mem_Free(g_names[i]);
            ScriptValue_Free(&g_values[i]);
            continue;
        }
        g_names[kept] = g_names[i];
        // A bytewise move hands the value's ownership to the new slot; the old slot must not be
        // freed as well, and lowering g_count below puts the leftovers out of reach.
        std::memcpy(static_cast<void*>(&g_values[kept]), &g_values[i], sizeof(ScriptValue));
        ++kept;
    }
    g_count = kept;
}

void Constant_AddRows(ConstantTable rows, bool newerModel, bool steam) {
    for (const ConstantRow& row : rows) {
        if (Applies(row.when, newerModel, steam)) Constant_AddReal(row.name, row.value);
    }
}

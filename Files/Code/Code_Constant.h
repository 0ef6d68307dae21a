#pragma once
// Named constants: the script-visible names such as c_red, vk_left or ev_step, with the game's own
// constants and its extensions' after them. Lookups run from the last entry to the first, so a
// later entry hides an earlier one of the same name.

#include <cstdint>

#include "Files/Base/AreaModule.h"

struct ScriptValue;

void Constant_Add(const char* name, const ScriptValue& value);
void Constant_AddReal(const char* name, double value);
// Case-insensitive (ASCII) lookup; null when no constant has the name.
const ScriptValue* Constant_Find(const char* name);
// Exact, case-sensitive lookup (asset_get_index).
const ScriptValue* Constant_FindExact(const char* name);
bool Constant_IsValidName(const char* name);
// Defines a game or extension constant (its value is the real 0); an invalid name shows
// "Constant name %s  is not valid." and gives false.
bool Constant_Define(const char* name, const char* valueText);
// Defines each (name, value text) pair in order; stops at the first failure.
bool Code_Constant_Prepare(const char* const* names, const char* const* values, int32_t count);
// Adds an area's constant rows that exist under the flags in force (newerModel, steam); start-up
// walks every area's rows (Runner_RegisterConstants).
void Constant_AddRows(ConstantTable rows, bool newerModel, bool steam);
void Constant_FreeAll();
// Removes every constant of exactly this name.
void Constant_Remove(const char* name);
int32_t Constant_Count();
// The name and value of entry i in registration order; null outside the table.
const char* Constant_Name(int32_t index);
const ScriptValue* Constant_Value(int32_t index);

// Frees the text held by *out and makes it a trimmed copy of source (bytes whose signed value is
// 32 or less are dropped at both ends); null for a null source.
void String_TrimCopy(char** out, const char* source);

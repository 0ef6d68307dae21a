#pragma once
// Compiled code's reads of a variable of another target (defined in Variable_BuiltIn.cpp): kept
// apart from the registry's header, whose names a game's own may shadow.

#include <cstdint>

struct ScriptValue;

// Reads a variable of the first instance a target denotes; a fatal script error when none.
void Variable_GetFromTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* out);

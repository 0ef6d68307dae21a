#pragma once
// The map built-ins' own entry points (Function_DsMap.cpp).

#include <cstdint>

struct ScriptValue;

// The entry point compiled code calls in place of ds_map_add: a missing map is a fatal error
// ("Data structure with index %d, does not exist").
bool DsMap_Add(int32_t mapIndex, const ScriptValue& key, const ScriptValue& value);

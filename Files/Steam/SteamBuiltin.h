#pragma once
// What the steam_ binding files share: the built-in signature and the results they write.

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Steam/SteamCore.h"

#define STEAM_BUILTIN(name)                                                           \
    void name(ScriptValue& result, CInstance*, CInstance*, [[maybe_unused]] int argc, \
              [[maybe_unused]] ScriptValue* args)

inline void SteamResult_Int64(ScriptValue& result, int64_t value) {
    ScriptValue_Free(&result);
    result = ScriptValue::Int64(value);
}

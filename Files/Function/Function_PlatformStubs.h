#pragma once
// The built-ins of consoles, stores and other systems that this platform registers only so that
// scripts keep their indices and run: every console name answers -1; every Windows 8 and UWP name
// prints that the feature is missing and answers 0.

#include "Files/Code/Code_Function.h"

void Builtin_Stub_ps4(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void Builtin_Stub_win8(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void Builtin_Stub_uwp(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The console names, registered last among the maker's own (ps4_, xboxone_, xboxlive_, uwp_, psn_,
// matchmaking_, video_, switch_).
extern const BuiltinTable PlatformStubs_Ps4Builtins;
// The Windows 8 and UWP group.
extern const BuiltinTable PlatformStubs_Win8Builtins;
extern const BuiltinTable PlatformStubs_UwpBuiltins;

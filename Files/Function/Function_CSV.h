#pragma once
// The load_csv built-in (one argument). It belongs to the "File.." group, right after zip_unzip;
// that group lists Csv_Builtins at that point.

#include "Files/Code/Code_Function.h"

struct ScriptValue;
class CInstance;

extern const BuiltinTable Csv_Builtins;
void F_LoadCsv(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

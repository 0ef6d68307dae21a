#pragma once
// The load_csv built-in (one argument). It belongs to the "File.." group, right after zip_unzip;
// that group calls Function_LoadCsv_Register at that point.

struct ScriptValue;
class CInstance;

void Function_LoadCsv_Register();
void F_LoadCsv(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

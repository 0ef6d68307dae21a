#pragma once
// The load_csv built-in (one argument). It belongs to the "File.." group, which registers it with
// Function_Add("load_csv", F_LoadCsv, 1) at its place in that group.

struct ScriptValue;
class CInstance;

void F_LoadCsv(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

#pragma once
// The maths built-ins that take and make values (Function_MathValues.cpp), which compiled game code
// calls directly as well.

struct ScriptValue;

// result becomes a copy of one of the values (choose), or of the largest or smallest by their
// real values (first one on ties); the real 0 for no values. result's old contents are freed.
void Math_Choose(ScriptValue* result, int count, ScriptValue** values);
void Math_Max(ScriptValue* result, int count, ScriptValue** values);
void Math_Min(ScriptValue* result, int count, ScriptValue** values);
// The value's text as string() makes it, newly allocated (free with Mem_Free).
char* Math_ValueToText(const ScriptValue* value);

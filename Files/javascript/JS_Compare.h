#pragma once
// Equality and relational comparison of object-model values: ==, === and the comparison behind
// <, >, <= and >=, over the runner's value kinds as well as the standard ones.

struct ScriptValue;

// x == y. Writes the answer into the result's number payload (1.0 or 0.0; the caller gives the
// result its kind) and returns the conversion status (CONV_DONE, CONV_FAILED after a TypeError,
// CONV_EXCEPTION when a conversion left an exception pending).
int JS_AbstractEquals(ScriptValue* result, const ScriptValue* x, const ScriptValue* y);
// x === y.
bool JS_StrictEquals(const ScriptValue* x, const ScriptValue* y);
// x < y: the result becomes the number 1 or 0, or undefined when either side is NaN. leftFirst
// chooses which operand is converted first. Status as above.
int JS_AbstractRelationalCompare(ScriptValue* result, const ScriptValue* x, const ScriptValue* y, bool leftFirst);

#pragma once
// Number objects: the Number constructor and the formatting methods of Number.prototype.

#include <cstddef>

#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"

// Number(value): the value as a number (+0 without one).
void JS_NumberCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// new Number(value): a Number object holding it.
void JS_NumberConstruct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The digits of a whole number x >= 0 in the radix (2..36), most significant first, written at
// out; returns the count. Digits beyond room - 1 are dropped; out is always terminated.
size_t Number_IntegerDigits(double x, char* out, size_t room, int radix);
// The digits of a fraction 0 < x < 1 in the radix, written at out up to room - 1 of them (a
// fraction that never ends stops there); returns the count. Nothing is written for x <= 0.
size_t Number_FractionDigits(double x, char* out, size_t room, int radix);

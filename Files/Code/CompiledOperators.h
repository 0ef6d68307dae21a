#pragma once
// Value operators of compiled expressions beyond the runner's binary forms (ValueOperators.h): the
// integer compound operators (members of ScriptValue) and the forms with a constant left operand.
// A form with a constant left operand builds a temporary of that kind, applies the runner's
// compound operator and returns the result, which the caller owns and frees.

#include <cstdint>

#include "Files/Code/ScriptValue.h"

// int64 + value: real when the value is real, otherwise int64.
ScriptValue ScriptValue_AddToInt64(int64_t left, const ScriptValue& right);
// value + int64, through value += int64.
ScriptValue ScriptValue_AddInt64(const ScriptValue& left, int64_t right);
// value % value, through %=.
ScriptValue ScriptValue_Mod(const ScriptValue& left, const ScriptValue& right);
// real * value: a string value is repeated.
ScriptValue ScriptValue_RealMul(double left, const ScriptValue& right);
// value + float, the constant widened to a real.
ScriptValue ScriptValue_AddFloat(const ScriptValue& left, float right);
// real / value.
ScriptValue ScriptValue_RealDiv(double left, const ScriptValue& right);
// int - value, computed on reals.
ScriptValue ScriptValue_IntSub(int32_t left, const ScriptValue& right);

// "invalid type for <op> lhs=… (type=…), rhs=… (type=…)" through the script-error reporter: the game
// may go on (the caller leaves its value unchanged).
void ScriptValue_ReportOperatorTypeError(const char* op, const ScriptValue& left, const ScriptValue& right);

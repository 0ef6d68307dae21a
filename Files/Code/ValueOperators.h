#pragma once
// Arithmetic on script values for compiled code. The compound operators are members of ScriptValue
// (ScriptValue.h); the binary forms here copy the left operand, apply the compound operator and
// return the copy, which the caller owns and frees. Refused operand kinds and failed conversions
// are fatal script errors; while errors are probed quietly the left value is left as the error
// left it.

#include <cstdint>

#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueText.h"

ScriptValue ScriptValue_Add(const ScriptValue& left, const ScriptValue& right);
ScriptValue ScriptValue_AddInt(const ScriptValue& left, int32_t right);
ScriptValue ScriptValue_AddReal(const ScriptValue& left, double right);
ScriptValue ScriptValue_IntAdd(int32_t left, const ScriptValue& right);
ScriptValue ScriptValue_RealAdd(double left, const ScriptValue& right);
ScriptValue ScriptValue_Sub(const ScriptValue& left, const ScriptValue& right);
ScriptValue ScriptValue_SubInt(const ScriptValue& left, int32_t right);
ScriptValue ScriptValue_SubReal(const ScriptValue& left, double right);
ScriptValue ScriptValue_RealSub(double left, const ScriptValue& right);
ScriptValue ScriptValue_Mul(const ScriptValue& left, const ScriptValue& right);
ScriptValue ScriptValue_MulInt(const ScriptValue& left, int32_t right);
ScriptValue ScriptValue_MulReal(const ScriptValue& left, double right);
ScriptValue ScriptValue_IntMul(int32_t left, const ScriptValue& right);
ScriptValue ScriptValue_Div(const ScriptValue& left, const ScriptValue& right);
ScriptValue ScriptValue_DivReal(const ScriptValue& left, double right);
ScriptValue ScriptValue_ModInt(const ScriptValue& left, int32_t right);

// Number times string: the text repeated (an n of 0 or less gives the empty string).
void ScriptValue_RepeatString(ScriptValue* left, const ScriptValue& right);

// The fatal "invalid type for <op> lhs=… (type=…), rhs=… (type=…)" error.
void ScriptValue_OperatorTypeError(const char* op, const ScriptValue& left, const ScriptValue& right);
// Appends the text form for messages; an undefined value raises "unable to add undefined to a string".
void ScriptValue_ToText(TextBuffer& text, const ScriptValue& value);

#pragma once
// The tables of the "Math.." group of built-ins, in the group's order: the number functions, random
// numbers, type tests and conversions, then the string and array built-ins (their positions in the
// built-in table follow from it). The group comes third, after "HighScore.." and "Game..".

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Math_NumberBuiltins;
extern const BuiltinTable String_Builtins;
extern const BuiltinTable Array_Builtins;

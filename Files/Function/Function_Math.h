#pragma once
// Registration of the "Math.." group of built-ins: the number functions, random numbers, type
// tests and conversions, then the string and array built-ins, in that order (their positions in
// the built-in table follow from it).

// The whole group; start-up calls it third, after "HighScore.." and "Game..".
void Function_Math_Init();

// The parts of the group, in the order Function_Math_Init runs them.
void Function_Math_RegisterNumbers();
void Function_String_Register();
void Function_Array_Register();

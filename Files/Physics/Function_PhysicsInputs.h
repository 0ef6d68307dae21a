#pragma once
// How the physics built-ins refuse a call their checks (PhysicsInputs.h) do not pass
// (Function_PhysicsInputs.cpp).

#include "Files/Code/Code_Function.h"

// Reports "<built-in>: <what>" as a non-fatal script error.
void Physics_Refuse(const char* builtin, const char* what);

// True when no real argument is NaN or infinite; otherwise reports the line of the built-in whose
// table row holds `body`.
bool Physics_ArgumentsFinite(TRoutine body, int argc, const ScriptValue* args);

// A physics built-in that runs only when its arguments are finite numbers.
template <TRoutine Body>
void Physics_FiniteOnly(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (Physics_ArgumentsFinite(&Physics_FiniteOnly<Body>, argc, args)) Body(result, self, other, argc, args);
}

#pragma once
// Calls a built-in by its registered name as compiled code does: the current name set for its
// error messages, the arguments released after the call. A test failure when no built-in has the
// name. The caller owns the result.

#include <vector>

#include "Files/Code/ScriptValue.h"

class CInstance;

ScriptValue CallBuiltin(const char* name, std::vector<ScriptValue> args, CInstance* self = nullptr);

#pragma once
// The object model's internal built-ins ("@@...@@"), through which compiled and interpreted code
// creates functions, objects, arrays and accessor pairs, constructs objects, tests instances and
// throws and catches exceptions (Function_JSInternal.h); and the wiring of the object model into
// the runtime.

#include <cstdint>

#include "Files/Code/Code_Function.h"

// Code unit flags the calls read.
constexpr int32_t kCodeFlagArguments = 1;   // each call makes an Arguments object
constexpr int32_t kCodeFlagKeepLocals = 2;  // the locals object outlives the call

// Script functions made so far ("@@script_ref@@"); a call that made any keeps its locals.
extern int64_t g_JSFunctionsMade;

/*
 * Lets scripts define and call functions of native libraries. A define call turns its arguments
 * into a convention, a result type and a list of type flags, hands them to DLL_Define and returns
 * an id; a call passes that id and the arguments to DLL_Call, which is given the result to fill.
 * The numbered forms fix the argument count at compile time, the general ones take it from the
 * script. A negative id from a define means failure.
 */
#include "Files/Function/Function_External.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Extension/Support_DLLM.h"

namespace {

// Frees first because the result may already hold a value; F_ExternalDefine, for one, sets it
// twice.
void SetReal(ScriptValue& result, double value) {
    ScriptValue_Free(&result);
    result = ScriptValue::Real(value);
}

// A type argument counts as a string only when it is exactly 1.
int32_t TypeFlag(const ScriptValue* args, int i) { return VLGetInt32(args, i) == 1 ? 1 : 0; }

int32_t Define(const ScriptValue* args, int32_t convention, int32_t count, const int32_t* types, bool stringResult) {
    const int32_t id = DLL_Define(VLGetString(args, 0), VLGetString(args, 1), convention, count, types, stringResult);
    if (id < 0) Error_Report("Error defining an external function.", false);
    return id;
}

void F_ExternalDefine(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Set before the checks, so every early return leaves -1.
    SetReal(result, -1);
    const int32_t n = argc >= 5 ? VLGetInt32(args, 4) : -1;
    // Five fixed arguments come before the types, so two parameters need argc 7. Fewer than five
    // leave n at -1 without reading args[4], and a match also means n is not negative.
    if (argc < 5 || argc != n + 5) {
        Error_Report("Wrong number of arguments to external_define()", false);
        return;
    }
    // Has to come before the loop that fills types, which has room for kDllMaxArguments entries.
    if (n > kDllMaxArguments) {
        Error_Report("DLL functions can have at most 16 arguments", false);
        return;
    }
    int32_t types[kDllMaxArguments] = {};
    for (int32_t i = 0; i < n; ++i) types[i] = TypeFlag(args, 5 + i);
    if (n > kDllMaxMixedArguments) {
        for (int32_t i = 0; i < n; ++i) {
            // Stricter than TypeFlag: a type of 2 counts as a real in a short list but is refused
            // here.
            if (VLGetInt32(args, 5 + i) != 0) {
                Error_Report("DLL functions with more than 4 arguments cannot have string arguments", false);
                return;
            }
        }
    }
    SetReal(result, Define(args, VLGetInt32(args, 2), n, types, TypeFlag(args, 3) == 1));
}

// external_define0 … 4: the types follow the names, the result type comes last.
template <int N>
void F_ExternalDefineMixed(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SetReal(result, -1);
    int32_t types[kDllMaxArguments] = {};
    // For N = 2 the types are args[2] and args[3] and the result type is args[4], five arguments
    // in all.
    for (int i = 0; i < N; ++i) types[i] = TypeFlag(args, 2 + i);
    SetReal(result, Define(args, 0, N, types, TypeFlag(args, 2 + N) == 1));
}

// external_define5 … 8: reals only; the result type follows the names.
template <int N>
void F_ExternalDefineReals(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SetReal(result, -1);
    const int32_t types[kDllMaxArguments] = {};
    SetReal(result, Define(args, 0, N, types, TypeFlag(args, 2) == 1));
}

void F_ExternalCall(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int32_t id = argc >= 1 ? VLGetInt32(args, 0) : -1;
    if (id < 0) {
        SetReal(result, -1);
        return;
    }
    // More than 16 arguments can match no definition: they make no call.
    ScriptValue local[kDllMaxArguments + 1];
    for (int i = 1; i < argc && i <= kDllMaxArguments + 1; ++i) local[i - 1] = args[i];
    // Passes the full count even when fewer values were copied: 19 stays 19 although local holds
    // 17.
    DLL_Call(id, argc - 1, local, &result);
    for (ScriptValue& value : local) ScriptValue_Free(&value);
}

template <int N>
void F_ExternalCallN(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The count is N, not argc; args + 1 steps over the id.
    DLL_Call(VLGetInt32(args, 0), N, args + 1, &result);
}

void F_ExternalFree(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    DLL_Free(ScriptValue_GetCString(&args[0]));
}

// The counts of external_define5 to external_define8 are 3, as games were compiled against them.
constexpr BuiltinRow kExternalBuiltins[] = {
    {"external_define", F_ExternalDefine, -1}, {"external_call", F_ExternalCall, -1},
    {"external_free", F_ExternalFree, 1},      {"external_define0", F_ExternalDefineMixed<0>, 3},
    {"external_call0", F_ExternalCallN<0>, 1}, {"external_define1", F_ExternalDefineMixed<1>, 4},
    {"external_call1", F_ExternalCallN<1>, 2}, {"external_define2", F_ExternalDefineMixed<2>, 5},
    {"external_call2", F_ExternalCallN<2>, 3}, {"external_define3", F_ExternalDefineMixed<3>, 6},
    {"external_call3", F_ExternalCallN<3>, 4}, {"external_define4", F_ExternalDefineMixed<4>, 7},
    {"external_call4", F_ExternalCallN<4>, 5}, {"external_define5", F_ExternalDefineReals<5>, 3},
    {"external_call5", F_ExternalCallN<5>, 6}, {"external_define6", F_ExternalDefineReals<6>, 3},
    {"external_call6", F_ExternalCallN<6>, 7}, {"external_define7", F_ExternalDefineReals<7>, 3},
    {"external_call7", F_ExternalCallN<7>, 8}, {"external_define8", F_ExternalDefineReals<8>, 3},
    {"external_call8", F_ExternalCallN<8>, 9},
};

}  // namespace

const BuiltinTable External_Builtins = kExternalBuiltins;

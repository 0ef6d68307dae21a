/*
 * Fills two built-in tables whose rows all share one body that does nothing, so a script can call
 * these names and gets undefined back. Names and argument counts are thus the only real content.
 * The numbered calls take one argument more than their number, so external_call3 takes 4.
 */
#include "Files/Function/Function_MiscPending.h"

namespace {

// The result stays as the caller made it: undefined.
void F_Pending(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

// The counts of external_define5 to external_define8 are 3, as games were compiled against them.
constexpr BuiltinRow kExternalBuiltins[] = {
    {"external_define", F_Pending, -1}, {"external_call", F_Pending, -1},   {"external_free", F_Pending, 1},
    {"external_define0", F_Pending, 3}, {"external_call0", F_Pending, 1},   {"external_define1", F_Pending, 4},
    {"external_call1", F_Pending, 2},   {"external_define2", F_Pending, 5}, {"external_call2", F_Pending, 3},
    {"external_define3", F_Pending, 6}, {"external_call3", F_Pending, 4},   {"external_define4", F_Pending, 7},
    {"external_call4", F_Pending, 5},   {"external_define5", F_Pending, 3}, {"external_call5", F_Pending, 6},
    {"external_define6", F_Pending, 3}, {"external_call6", F_Pending, 7},   {"external_define7", F_Pending, 3},
    {"external_call7", F_Pending, 8},   {"external_define8", F_Pending, 3}, {"external_call8", F_Pending, 9},
};

constexpr BuiltinRow kExtensionBuiltins[] = {
    {"extension_get_string", F_Pending, 2},
};

}  // namespace

// The extern declarations in the header give these constants external linkage; without them a
// namespace-level const would be private to this source.
const BuiltinTable MiscPending_ExternalBuiltins = kExternalBuiltins;
const BuiltinTable MiscPending_ExtensionBuiltins = kExtensionBuiltins;

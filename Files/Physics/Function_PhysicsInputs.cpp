/*
 * Turns a refused physics call into one non-fatal error line headed by the built-in's script name.
 * The finite check stops at the first bad real argument and gets that name by searching the three
 * built-in tables for the routine it was handed.
 */
#include "Files/Physics/PhysicsInputs.h"

#include <cstdio>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/Function_PhysicsInputs.h"

namespace {

// Only the wrapped Physics_FiniteOnly pointer stored in a row matches; a routine found in no table
// is reported as "physics".
const char* NameOf(TRoutine body) {
    for (BuiltinTable table : {Physics_Builtins, PhysicsJoint_Builtins, PhysicsParticle_Builtins}) {
        for (const BuiltinRow& row : table) {
            if (row.function == body) return row.name;
        }
    }
    return "physics";
}

}  // namespace

void Physics_Refuse(const char* builtin, const char* what) {
    char text[256];
    std::snprintf(text, sizeof text, "%s: %s", builtin, what);
    Error_Report(text, false);
}

bool Physics_ArgumentsFinite(TRoutine body, int argc, const ScriptValue* args) {
    for (int i = 0; i < argc; ++i) {
        if (args[i].Kind() != VALUE_REAL || std::isfinite(args[i].real)) continue;
        char what[64];
        std::snprintf(what, sizeof what, "argument %d is not a finite number", i);
        Physics_Refuse(NameOf(body), what);
        return false;
    }
    return true;
}

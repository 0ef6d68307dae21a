/*
 * Provides the load_csv built-in, which passes a file name to CSV_Load and returns the resulting
 * index as a real.
 */
#include "Files/Function/Function_CSV.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Support/Support_CSV.h"

// The index of a new grid holding the file's fields, or -1.
void F_LoadCsv(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = ScriptValue_GetCString(&args[0]);
    // A wrong argument type is reported and then answered with -1.
    if (args[0].Kind() != VALUE_STRING) {
        Error_Report("load_csv - parameter should be a filename", false);
        Result_SetReal(result, -1.0);
        return;
    }
    // A string without text also gives -1, and CSV_Load is not called.
    Result_SetReal(result, name ? CSV_Load(name) : -1.0);
}

constexpr BuiltinRow kCsvBuiltins[] = {
    {"load_csv", F_LoadCsv, 1},
};
const BuiltinTable Csv_Builtins = kCsvBuiltins;

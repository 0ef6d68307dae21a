// Standard objects whose module has not landed yet build nothing, and RegExp construction is an
// unimplemented function. Each module removes its own lines here when it defines them; the file
// goes when the last one has.
#include "Files/Code/ScriptValue.h"
#include "Files/javascript/JS_ConstructEntry.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Standard.h"

void JS_InitString() {}

void JS_InitDate() {}

void JS_InitRegExp() {}

void JS_RegExpConstruct(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    JS_ThrowReferenceError("unimplemented function");
}

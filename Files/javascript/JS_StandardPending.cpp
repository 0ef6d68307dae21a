// Standard objects whose module has not landed yet build nothing, and the for-in built-ins iterate
// nothing. Each module removes its own lines here when it defines them; the file goes when the last
// one has.
#include "Files/Code/ScriptValue.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Standard.h"
#include "Files/javascript/JS_TextObjects.h"

void JS_InitFunction() {}

void JS_InitGlobal() {}

void JS_InitObject() {}

void JS_InitArray() {}

void JS_InitMath() {}

void JS_InitBoolean() {}

void JS_InitErrors() {}

void JS_InitNumber() {}

void JS_InitJSON() {}

void F_JS_ForInIterator(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = ScriptValue(); }

void F_JS_ForInIteratorGetNext(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result = ScriptValue();
}

void F_JS_ForInIteratorDelete(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result = ScriptValue();
}

void JS_StringCall(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = ScriptValue(); }

void JS_RegExpCall(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = ScriptValue(); }

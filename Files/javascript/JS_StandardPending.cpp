// Standard objects whose module has not landed yet build nothing, and the for-in built-ins iterate
// nothing. Each module removes its own lines here when it defines them; the file goes when the last
// one has.
#include "Files/Code/ScriptValue.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Standard.h"
#include "Files/javascript/JS_Array.h"
#include "Files/javascript/JS_Object.h"

void JS_InitFunction() {}

void JS_InitGlobal() {}

void JS_InitObject() {}

void JS_InitString() {}

void JS_InitBoolean() {}

void JS_InitErrors() {}

void JS_InitDate() {}

void JS_InitRegExp() {}

void F_JS_ForInIterator(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = ScriptValue(); }

void F_JS_ForInIteratorGetNext(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result = ScriptValue();
}

void F_JS_ForInIteratorDelete(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result = ScriptValue();
}

// Until the constructor entry points land, Array(...) makes an empty Array.
void JS_Array_Construct(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_Clear(&result);
    JS_NewArrayObject(&result, nullptr, nullptr, 0, nullptr);
}

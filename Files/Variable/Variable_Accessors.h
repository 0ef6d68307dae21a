#pragma once
// Helpers that the getters and setters of the built-in variable groups share. A getter writes its
// value into `out` without releasing it: Variable_GetValue hands every getter a slot it has already
// emptied. The writers return true so a getter can end with `return VariableOut_Real(out, x);`.

#include <string>

#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/Instance.h"

// The self object as an instance; null for any other kind of object.
inline CInstance* Variable_AsInstance(VLObjectBase* self) {
    return self && self->objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

inline bool VariableOut_Real(ScriptValue* out, double value) {
    out->kind = VALUE_REAL;
    out->flags = 0;
    out->real = value;
    return true;
}

// A new string with a copy of the text (null gives the empty string).
inline bool VariableOut_Text(ScriptValue* out, const char* text) {
    out->kind = VALUE_UNDEFINED;
    ScriptValue_SetString(out, text ? text : "");
    return true;
}
inline bool VariableOut_Text(ScriptValue* out, const std::string& text) { return VariableOut_Text(out, text.c_str()); }

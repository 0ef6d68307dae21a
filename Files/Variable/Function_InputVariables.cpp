// The input variables. They read the state that the frame's input update made and write through
// the input layer's setters, which also keep the pending (message-side) copy in step.

#include <cstring>
#include <string>

#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/IO/IO_Input.h"
#include "Files/Variable/Variable_Accessors.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Function_VariableGroups.h"

namespace {

constexpr int kMouse = 0;

bool GV_KeyboardKey(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, IO_CurrentKey()); }
bool SV_KeyboardKey(VLObjectBase*, int32_t, const ScriptValue* value) {
    IO_SetCurrentKey(Variable_RoundedInt(value));
    return true;
}

bool GV_KeyboardLastKey(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, IO_LastKey()); }
bool SV_KeyboardLastKey(VLObjectBase*, int32_t, const ScriptValue* value) {
    IO_SetLastKey(Variable_RoundedInt(value));
    return true;
}

// The last character as a one-character string; assigning a string keeps its first byte, and any
// other value changes nothing.
bool GV_KeyboardLastChar(VLObjectBase*, int32_t, ScriptValue* out) {
    return VariableOut_Text(out, IO_LastCharString());
}
bool SV_KeyboardLastChar(VLObjectBase*, int32_t, const ScriptValue* value) {
    const char* text = ScriptValue_GetCString(value);
    if (text) IO_SetLastChar(static_cast<unsigned char>(text[0]));
    return true;
}

// Assigning anything but a string empties it.
bool GV_KeyboardString(VLObjectBase*, int32_t, ScriptValue* out) {
    return VariableOut_Text(out, IO_GetKeyboardString());
}
bool SV_KeyboardString(VLObjectBase*, int32_t, const ScriptValue* value) {
    IO_SetKeyboardString(ScriptValue_GetCString(value));
    return true;
}

bool GV_MouseButton(VLObjectBase*, int32_t, ScriptValue* out) {
    return VariableOut_Real(out, IO_MouseButtonCurrent(kMouse));
}
bool SV_MouseButton(VLObjectBase*, int32_t, const ScriptValue* value) {
    IO_SetMouseButtonCurrent(Variable_RoundedInt(value), kMouse);
    return true;
}

bool GV_MouseLastButton(VLObjectBase*, int32_t, ScriptValue* out) {
    return VariableOut_Real(out, IO_MouseLastButton(kMouse));
}
bool SV_MouseLastButton(VLObjectBase*, int32_t, const ScriptValue* value) {
    IO_SetMouseLastButton(Variable_RoundedInt(value), kMouse);
    return true;
}

// The mouse in room coordinates (through the view under it while a room exists).
bool GV_MouseX(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, IO_MouseX(kMouse)); }
bool GV_MouseY(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, IO_MouseY(kMouse)); }

const BuiltinVariableRow kInputVariables[] = {
    {"mouse_x", GV_MouseX, nullptr},
    {"mouse_y", GV_MouseY, nullptr},
    {"mouse_button", GV_MouseButton, SV_MouseButton},
    {"mouse_lastbutton", GV_MouseLastButton, SV_MouseLastButton},
    {"keyboard_key", GV_KeyboardKey, SV_KeyboardKey},
    {"keyboard_lastkey", GV_KeyboardLastKey, SV_KeyboardLastKey},
    {"keyboard_lastchar", GV_KeyboardLastChar, SV_KeyboardLastChar},
    {"keyboard_string", GV_KeyboardString, SV_KeyboardString},
};

}  // namespace

extern const BuiltinVariableTable Variable_InputVariables = kInputVariables;

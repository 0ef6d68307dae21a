#pragma once
// The keyboard built-ins: key states of the frame, the key map, Num Lock, synthesised keys and
// the on-screen keyboard calls that do nothing on this platform. Their tables stand in the
// "Interaction.." group's order (Function_IO.h).

#include "Files/Code/Code_Function.h"

// keyboard_get_numlock … keyboard_check_direct.
extern const BuiltinTable Keyboard_Builtins;

void F_KeyboardCheck(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_KeyboardCheckPressed(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_KeyboardCheckReleased(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The operating system's state of the key right now, without the key map.
void F_KeyboardCheckDirect(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_KeyboardGetMap(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_KeyboardSetMap(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_KeyboardUnsetMap(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_KeyboardGetNumlock(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_KeyboardSetNumlock(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_KeyboardKeyPress(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_KeyboardKeyRelease(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// keyboard_virtual_show, keyboard_virtual_hide, keyboard_virtual_status, keyboard_virtual_height
// (newer engine model only): there is no on-screen keyboard here.
extern const BuiltinTable KeyboardVirtual_Builtins;

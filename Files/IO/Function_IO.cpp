/*
 * These built-ins let a script drop input it no longer wants, pump the message queue itself, or
 * block until input comes. Clears run in two steps: queued window messages are first taken into
 * the input state, then the chosen part of that state is cleared. The waits hand over entirely to
 * the input layer.
 */
#include "Files/IO/Function_IO.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"

namespace {

constexpr int kMouse = 0;  // device 0 is the mouse

}  // namespace

void F_KeyboardClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int key = VLGetInt32(args, 0);
    // Pumping must come first: a press still waiting in the queue would otherwise arrive after the
    // clear and bring the key back.
    InputServices_PumpMessages();
    IO_ClearKey(key);
}

void F_MouseClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int button = VLGetInt32(args, 0);
    InputServices_PumpMessages();
    // Buttons are numbered from 1, which leaves -1 free to mean all of them, cleared one by one up
    // to and including kIOButtonCount.
    if (button == -1) {
        for (int b = 1; b <= kIOButtonCount; ++b) IO_ClearMouseButton(b, kMouse);
    } else {
        IO_ClearMouseButton(button, kMouse);
    }
}

void F_IOClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    InputServices_PumpMessages();
    IO_Clear();
}

void F_IOHandle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { InputServices_PumpMessages(); }

void F_BrowserInputCapture(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

// Registered without arguments; the flag is read only when one is given.
void F_DeviceMouseDbclickEnable(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc > 0) g_IODoubleClickEnabled = VLGetBool(args, 0);
}

void F_KeyboardWait(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { IO_KeyboardWait(); }

void F_MouseWait(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { IO_MouseWait(); }

constexpr BuiltinRow kIOControlBuiltins[] = {
    {"keyboard_clear", F_KeyboardClear, 1},
    {"mouse_clear", F_MouseClear, 1},
    {"io_clear", F_IOClear, 0},
    {"io_handle", F_IOHandle, 0},
    {"device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 0},
    {"keyboard_wait", F_KeyboardWait, 0},
    {"mouse_wait", F_MouseWait, 0},
    {"browser_input_capture", F_BrowserInputCapture, 1},
};
const BuiltinTable IO_ControlBuiltins = kIOControlBuiltins;

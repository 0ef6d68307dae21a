#include "Files/Function/Function_System.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "host/clipboard/Clipboard.h"
#include "host/os/SystemInfo.h"
#include "host/window/Window.h"

#define BUILTIN(name) \
    void name(ScriptValue& result, CInstance*, CInstance*, [[maybe_unused]] int argc, ScriptValue* args)

namespace {

// The window as scripts see it: its X11 id (a number the window system gives out, not an address),
// or 0 on another window system.
BUILTIN(F_WindowHandle) { Result_SetReal(result, static_cast<double>(HostWindow_X11Id())); }

// The graphics device has no handle a script could use: 0.
BUILTIN(F_WindowDevice) { Result_SetReal(result, 0); }

BUILTIN(F_SetProgramPriority) {
    // A refused change (raising priority needs privilege) leaves the priority as it was.
    HostOs_SetProcessNice(System_NiceOfPriority(VLGetInt32(args, 0)));
}

BUILTIN(F_SetApplicationTitle) { HostWindow_SetTitle(VLGetString(args, 0)); }

BUILTIN(F_ClipboardHasText) { Result_SetBool(result, HostClipboard_HasText()); }

BUILTIN(F_ClipboardSetText) {
    if (argc < 1 || !args[0].IsString()) {
        Result_SetReal(result, 0);
        return;
    }
    // An empty text leaves the clipboard empty.
    HostClipboard_SetText(VLGetString(args, 0));
}

BUILTIN(F_ClipboardGetText) { Result_SetString(result, HostClipboard_GetText()); }

constexpr BuiltinRow kWindowBuiltins[] = {
    {"window_handle", F_WindowHandle, 0},
    {"window_device", F_WindowDevice, 0},
};

constexpr BuiltinRow kProcessBuiltins[] = {
    {"set_program_priority", F_SetProgramPriority, 1},
    {"set_application_title", F_SetApplicationTitle, 1},
};

constexpr BuiltinRow kClipboardBuiltins[] = {
    {"clipboard_has_text", F_ClipboardHasText, 0},
    {"clipboard_set_text", F_ClipboardSetText, 1},
    {"clipboard_get_text", F_ClipboardGetText, 0},
};

}  // namespace

const BuiltinTable System_WindowBuiltins = kWindowBuiltins;
const BuiltinTable System_ProcessBuiltins = kProcessBuiltins;
const BuiltinTable System_ClipboardBuiltins = kClipboardBuiltins;

int System_NiceOfPriority(int priority) {
    switch (priority) {
        case -3: return 19;
        case -2: return 10;
        case -1: return 5;
        case 1: return -5;
        case 2: return -10;
        case 3: return -20;
        default: return 0;
    }
}

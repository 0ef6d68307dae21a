// The input state and input services of a fresh program.
#include "Files/IO/AsyncEvents.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/Joystick.h"
#include "Files/IO/IO_Gestures.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Record.h"
#include "Files/IO/IO_Services.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/IO/IO_Module.h"

// IO_Module lists this as the area's reset. The pending state, the frame's state and the shared
// text length go back together, because a length left from before would not match the restored
// text. The key map, gamepads, joysticks and async events have reset functions of their own.
void IO_Reset() {
    RESTORE_START_UP(g_Input);
    RESTORE_START_UP(g_PendingInput);
    RESTORE_START_UP(g_KeyboardStringLength);
    RESTORE_START_UP(g_TouchMessage);
    RESTORE_START_UP(g_TouchCurrent);
    RESTORE_START_UP(g_IODoubleClickEnabled);
    RESTORE_START_UP(g_InputServices);
    RESTORE_START_UP(g_GestureSettings);
    RESTORE_START_UP(g_VirtualKeyDrawHook);
    RESTORE_START_UP(g_VirtualKeyGuiSizeHook);
    IO_ResetKeyMap();
    Gamepad_Reset();
    Joystick_Reset();
    Async_Reset();
}

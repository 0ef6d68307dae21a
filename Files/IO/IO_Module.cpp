#include "Files/Base/AreaModule.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Base/StartOptions.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/IO/IO_EventWorld.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"
#include "Files/IO/InstanceEventWorld.h"
#include "Files/IO/Joystick.h"
#include "Files/IO/IO_Module.h"

namespace {

bool GameWindowActive() { return g_Window.focus; }

// Gamepads and joysticks arrived or left.
void DeviceChanged() {
    Gamepad_Rescan();
    Joystick_CheckPresence();
}

// The pads are polled by the input update and read by the joystick events of the frame; the
// window's device-change message rescans them.
void Install(const StartOptions& options) {
    IO_InstallWindowInput();
    // Keys held while an error box was open do not stay down.
    g_ErrorHooks.clearInput = IO_Clear;
    g_WindowDeviceChangeHook = DeviceChanged;
    g_GamepadServices.windowActive = GameWindowActive;
    g_JoystickServices.eventsEnabled = !options.noDirectInput;
    InstanceEventWorld_Register();
}

const HookSlot kHooks[] = {
    AREA_HOOK(g_ErrorHooks.clearInput),     AREA_HOOK(g_WindowDeviceChangeHook),
    AREA_HOOK(g_WindowInput.keyDown),       AREA_HOOK(g_WindowInput.keyUp),
    AREA_HOOK(g_WindowInput.character),     AREA_HOOK(g_WindowInput.mouseDown),
    AREA_HOOK(g_WindowInput.mouseUp),       AREA_HOOK(g_WindowInput.mouseMove),
    AREA_HOOK(g_WindowInput.wheelUp),       AREA_HOOK(g_WindowInput.wheelDown),
    AREA_HOOK(g_WindowInput.clearKeyboard), AREA_HOOK(g_WindowInput.clearMouseDevice),
    AREA_HOOK(IO_GetEventWorld()),
};

}  // namespace

const AreaModule IO_Module = {"IO", {}, Install, IO_Reset, kHooks, &IO_Constants};

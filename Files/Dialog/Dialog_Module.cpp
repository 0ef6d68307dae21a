/*
 * Connects the dialogs to the rest of the program: start-up routes the graphics device's message
 * box to Dialog_MessageBox and installs the asynchronous panel, and the record lists the two hook
 * slots and the reset.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Dialog/Dialog.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Option/Options.h"
#include "Files/Dialog/Dialog_Module.h"

namespace {

void DeviceMessage(const char* text) { Dialog_MessageBox(text); }

void Install(const StartOptions&) {
    g_D3DMessageBox = DeviceMessage;
    Dialog_Install();
}

const HookSlot kHooks[] = {
    AREA_HOOK(g_WindowDialogMessageHook),
    AREA_HOOK(g_D3DMessageBox),
};

}  // namespace

const AreaModule Dialog_Module = {"Dialog", {}, Install, Dialog_Reset, kHooks};

// The argument frame of a fresh program.
#include "Files/Script/Script_Main.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/Script/Script_Module.h"

void Script_Reset() {
    RESTORE_START_UP(g_CurrentArgumentCount);
    RESTORE_START_UP(g_CurrentArguments);
}

// The game options and ini defaults of a fresh program.
#include "Files/Option/Options.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/Option/Option_Module.h"

void Option_Reset() {
    RESTORE_START_UP(g_Options);
    RESTORE_START_UP(g_IniDefaults);
}

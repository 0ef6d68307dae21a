// The variable lookups' state of a fresh program.
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Globals.h"
#include "Files/Variable/Variable_PhysicsGroup.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/Variable/Variable_Module.h"

// Puts the listed globals back through RESTORE_START_UP. A global that is not in the list keeps
// its value across this call.
void Variable_Reset() {
    RESTORE_START_UP(Variable_TargetNotFound);
    RESTORE_START_UP(g_PhysicsVariableHost);
    RESTORE_START_UP(g_GlobalCount);
}

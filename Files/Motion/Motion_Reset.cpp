// The potential-field planner settings of a fresh program.
#include "Files/Motion/Motion_Plan.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/Motion/Motion_Module.h"

void Motion_Reset() { RESTORE_START_UP(g_PotentialSettings); }

/*
 * Holds the one shared switch record, with both switches starting off.
 */
#include "Files/Base/DebugSwitches.h"

DebugSwitches g_DebugSwitches;

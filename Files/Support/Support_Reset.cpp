// The math epsilon of a fresh program.
#include "Files/Support/Support_Math.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/Support/Support_Module.h"

void Support_Reset() { RESTORE_START_UP(g_MathEpsilon); }

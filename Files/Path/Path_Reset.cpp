// No path is left from an earlier game life.
#include "Files/Path/Path_Main.h"
#include "Files/Base/AreaModule.h"
#include "Files/Path/Path_Module.h"

void Path_Reset() { Path_FreeAll(); }

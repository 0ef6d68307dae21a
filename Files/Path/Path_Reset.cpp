// No path is left from an earlier game life.
#include "Files/Path/Path_Main.h"
#include "Files/Base/AreaModule.h"

void Path_Reset() { Path_FreeAll(); }

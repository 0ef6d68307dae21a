// No data structure is left from an earlier game life.
#include "Files/DataStructures/DsCore.h"
#include "Files/Runner/ModuleReset.h"

void DataStructures_Reset() { Ds_FreeAll(); }

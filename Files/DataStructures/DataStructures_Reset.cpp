// No data structure is left from an earlier game life.
#include "Files/DataStructures/DsCore.h"
#include "Files/Base/AreaModule.h"
#include "Files/DataStructures/DataStructures_Module.h"

void DataStructures_Reset() {
    Ds_FreeAll();
    // A game that changed the precision must not pass it on to the next game life.
    Ds_SetPrecision(kDsDefaultPrecision);
}

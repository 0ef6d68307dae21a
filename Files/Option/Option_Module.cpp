/*
 * Defines the area's module record, with Option_Reset as its reset function.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Option/Option_Module.h"

const AreaModule Option_Module = {"Option", {}, nullptr, Option_Reset, {}};

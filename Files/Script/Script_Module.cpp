/*
 * Ties the area's name to its reset function in one constant record.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Script/Script_Module.h"

const AreaModule Script_Module = {"Script", {}, nullptr, Script_Reset, {}};

/*
 * Defines the area's module record, which carries its name and its reset.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Motion/Motion_Module.h"

const AreaModule Motion_Module = {"Motion", {}, nullptr, Motion_Reset, {}};

/*
 * Names the area and hooks up its reset; other slots stay empty.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Support/Support_Module.h"

const AreaModule Support_Module = {"Support", {}, nullptr, Support_Reset, {}};

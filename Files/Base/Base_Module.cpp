/*
 * Defines the Base record: a reset, but no chunks, install or hooks.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/Base_Module.h"

const AreaModule Base_Module = {"Base", {}, nullptr, Base_Reset, {}};

/*
 * Joins the area's reset and constant table in one record.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Steam/SteamCore.h"
#include "Files/Steam/Steam_Module.h"

const AreaModule Steam_Module = {"Steam", {}, nullptr, Steam_Reset, {}, &Steam_Constants};

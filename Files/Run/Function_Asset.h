#pragma once
// asset_get_index and asset_get_type, the last names of the "Resource.." group.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Asset_Builtins;

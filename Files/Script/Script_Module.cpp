#include "Files/Base/AreaModule.h"

const AreaModule Script_Module = {"Script", {}, nullptr, Script_Reset, {}};

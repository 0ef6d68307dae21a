#include "Files/Base/AreaModule.h"

const AreaModule Support_Module = {"Support", {}, nullptr, Support_Reset, {}};

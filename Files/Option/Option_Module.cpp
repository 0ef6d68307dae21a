#include "Files/Base/AreaModule.h"

const AreaModule Option_Module = {"Option", {}, nullptr, Option_Reset, {}};

#include "Files/Base/AreaModule.h"

const AreaModule Variable_Module = {"Variable", {}, nullptr, Variable_Reset, {}};

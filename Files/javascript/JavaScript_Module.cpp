#include "Files/Base/AreaModule.h"
#include "Files/javascript/JavaScript_Module.h"

const AreaModule JavaScript_Module = {"JavaScript", {}, nullptr, JavaScript_Reset, {}};

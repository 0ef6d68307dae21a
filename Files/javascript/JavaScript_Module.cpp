#include "Files/Base/AreaModule.h"

const AreaModule JavaScript_Module = {"JavaScript", {}, nullptr, JavaScript_Reset, {}};

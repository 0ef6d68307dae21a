#include "Files/Base/AreaModule.h"

const AreaModule Motion_Module = {"Motion", {}, nullptr, Motion_Reset, {}};

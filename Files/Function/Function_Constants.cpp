// The built-in functions' area's named constants: time zones.
#include "Files/Base/AreaModule.h"
#include "Files/Function/Function_Module.h"

namespace {

const ConstantRow kRows[] = {
    {"timezone_local", 0},
    {"timezone_utc", 1},
};

}  // namespace

extern const ConstantTable Function_Constants = kRows;

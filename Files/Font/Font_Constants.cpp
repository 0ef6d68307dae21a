// The Font area's named constants: text alignment.
#include "Files/Base/AreaModule.h"
#include "Files/Font/Font_Module.h"

namespace {

const ConstantRow kRows[] = {
    {"fa_left", 0}, {"fa_center", 1}, {"fa_right", 2}, {"fa_top", 0}, {"fa_middle", 1}, {"fa_bottom", 2},
};

}  // namespace

extern const ConstantTable Font_Constants = kRows;

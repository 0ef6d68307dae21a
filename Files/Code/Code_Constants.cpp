// The Code area's named constants: the instance keywords, truth values, pi and the asset kinds.
#include "Files/Base/AreaModule.h"
#include "Files/Code/Code_Module.h"

namespace {

const ConstantRow kRows[] = {
    {"self", -1},          {"other", -2},       {"all", -3},
    {"noone", -4},         {"global", -5},      {"local", -7},
    {"true", 1},           {"false", 0},        {"pi", static_cast<double>(3.14159265358979323846f)},
    {"asset_unknown", -1}, {"asset_object", 0}, {"asset_sprite", 1},
    {"asset_sound", 2},    {"asset_room", 3},   {"asset_background", 4},
    {"asset_path", 5},     {"asset_script", 6}, {"asset_font", 7},
    {"asset_timeline", 8},
};

}  // namespace

extern const ConstantTable Code_Constants = kRows;

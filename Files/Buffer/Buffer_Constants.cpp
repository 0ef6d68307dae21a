// The Buffer area's named constants: buffer kinds, types and seek bases.
#include "Files/Base/AreaModule.h"
#include "Files/Buffer/Buffer_Module.h"

namespace {

// The numbers are unique only within a family: buffer_grow, buffer_u8 and buffer_seek_relative are
// all 1, so a value has meaning only for the argument it is made for.
const ConstantRow kRows[] = {
    {"buffer_fixed", 0},    {"buffer_grow", 1},         {"buffer_wrap", 2},       {"buffer_fast", 3},
    {"buffer_vbuffer", 4},  {"buffer_u8", 1},           {"buffer_s8", 2},         {"buffer_u16", 3},
    {"buffer_s16", 4},      {"buffer_u32", 5},          {"buffer_s32", 6},        {"buffer_f16", 7},
    {"buffer_f32", 8},      {"buffer_f64", 9},          {"buffer_bool", 10},      {"buffer_string", 11},
    {"buffer_u64", 12},     {"buffer_text", 13},        {"buffer_seek_start", 0}, {"buffer_seek_relative", 1},
    {"buffer_seek_end", 2}, {"buffer_surface_copy", 0},
};

}  // namespace

// A const object is local to its source file by default; extern makes this one linkable from
// others.
extern const ConstantTable Buffer_Constants = kRows;

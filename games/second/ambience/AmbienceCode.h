#pragma once
// What the weather code shares: the particle built-ins with plain numbers, the emitter's box and
// the test against the view-check box. Random points draw x before y as separate statements, so
// that a seeded run draws its numbers in the game's order whatever the compiler does with
// arguments.

#include "Files/Support/Support_Math.h"
#include "games/second/lights/LightCode.h"

namespace secondgame::ambience {

using lights::Code;
using lights::Drop;
using lights::Num;

inline double BuiltinN(CInstance* self, BuiltinVariable variable) {
    Local value = GetBuiltin(self, variable);
    return Num(value);
}

// part_particles_create(system, px, py, type, 1);
inline void Emit(Code& code, GameVariable system, double x, double y, GameVariable type) {
    Drop(code(FN_part_particles_create, Global(system), x, y, Global(type), 1));
}

// part_system_depth(system, depth);
inline void SystemToOwnDepth(Code& code, GameVariable system) {
    Drop(code(FN_part_system_depth, Global(system), BuiltinN(code.self(), BV_depth)));
}

// One particle at a fresh point of the emitter's box (16 pixels per unit of scale):
// px = random_range(x, x + 16 * image_xscale); py = random_range(y, y + 16 * image_yscale);
inline void EmitInBox(Code& code, GameVariable system, GameVariable type) {
    CInstance* self = code.self();
    const double x = BuiltinN(self, BV_x);
    const double px = Math_RandomRange(x, x + 16 * BuiltinN(self, BV_image_xscale));
    const double y = BuiltinN(self, BV_y);
    const double py = Math_RandomRange(y, y + 16 * BuiltinN(self, BV_image_yscale));
    Emit(code, system, px, py, type);
}

// place_meeting(x, y, camCheck): the box overlaps the view-check box.
inline bool OnScreen(Code& code) {
    CInstance* self = code.self();
    Local meeting = code(FN_place_meeting, GetBuiltin(self, BV_x), GetBuiltin(self, BV_y), Real(obj::camCheck));
    return Equal(meeting, Real(1));
}

}  // namespace secondgame::ambience

#pragma once
// Translation of the back end's enumeration numbers (see Gpu.h) into GL enums, done at the GL call.

#include "host/gpu/Gpu.h"

namespace host::gpu {

unsigned BlendFactorToGL(int factor);     // unknown: GL_ZERO
unsigned ComparisonToGL(int comparison);  // unknown: GL_ALWAYS
unsigned StencilOpToGL(int operation);    // unknown: GL_KEEP
unsigned CullFaceToGL(int cull);          // 0 when nothing is culled
unsigned FrontFaceToGL(bool frontClockwise, bool targetIsWindow);
unsigned MinFilterToGL(unsigned filter);
unsigned MagFilterToGL(unsigned filter);
bool FilterIsAnisotropic(unsigned filter);
unsigned AddressToGL(int address);  // unknown: GL_CLAMP_TO_EDGE
unsigned PrimitiveToGL(Primitive primitive);

}  // namespace host::gpu

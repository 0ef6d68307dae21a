/*
 * Turns the back end's plain state numbers into GL enums through pure functions that hold no state
 * and make no GL calls. The state setters in the pipeline code call them just before handing the
 * result to GL. Numbers outside a table fall to a fixed default rather than an error, so a bad
 * value still gives GL a valid enum, except for culling, where 0 means that culling is to be
 * switched off.
 */
#include "host/gpu/GLEnums.h"

#include "host/gpu/GLInternal.h"

namespace host::gpu {

// 12 and 13 have no case of their own and end in the default, GL_ZERO. 16 to 19 read the fragment
// shader's second colour output.
unsigned BlendFactorToGL(int factor) {
    switch (factor) {
        case 1: return GL_ZERO;
        case 2: return GL_ONE;
        case 3: return GL_SRC_COLOR;
        case 4: return GL_ONE_MINUS_SRC_COLOR;
        case 5: return GL_SRC_ALPHA;
        case 6: return GL_ONE_MINUS_SRC_ALPHA;
        case 7: return GL_DST_ALPHA;
        case 8: return GL_ONE_MINUS_DST_ALPHA;
        case 9: return GL_DST_COLOR;
        case 10: return GL_ONE_MINUS_DST_COLOR;
        case 11: return GL_SRC_ALPHA_SATURATE;
        case 14: return GL_CONSTANT_COLOR;
        case 15: return GL_ONE_MINUS_CONSTANT_COLOR;
        case 16: return GL_SRC1_COLOR;
        case 17: return GL_ONE_MINUS_SRC1_COLOR;
        case 18: return GL_SRC1_ALPHA;
        case 19: return GL_ONE_MINUS_SRC1_ALPHA;
        default: return GL_ZERO;
    }
}

unsigned ComparisonToGL(int comparison) {
    switch (comparison) {
        case 1: return GL_NEVER;
        case 2: return GL_LESS;
        case 3: return GL_EQUAL;
        case 4: return GL_LEQUAL;
        case 5: return GL_GREATER;
        case 6: return GL_NOTEQUAL;
        case 7: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

// 0 and 1 both reach the default, GL_KEEP.
unsigned StencilOpToGL(int operation) {
    switch (operation) {
        case 2: return GL_ZERO;
        case 3: return GL_REPLACE;
        case 4: return GL_INCR;  // increment, saturating
        case 5: return GL_DECR;  // decrement, saturating
        case 6: return GL_INVERT;
        case 7: return GL_INCR_WRAP;
        case 8: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

// The 0 for no culling is not a face GL accepts, so the caller must test for it before calling
// glCullFace.
unsigned CullFaceToGL(int cull) {
    switch (cull) {
        case 2: return GL_FRONT;
        case 3: return GL_BACK;
        default: return 0;
    }
}

// Off-screen targets are drawn upside down in GL's terms (row 0 on top), which mirrors every
// triangle; the window framebuffer is drawn the GL way round.
unsigned FrontFaceToGL(bool frontClockwise, bool targetIsWindow) {
    // With clockwise fronts, the window gets GL_CW and an off-screen target gets GL_CCW.
    bool glClockwise = targetIsWindow ? frontClockwise : !frontClockwise;
    return glClockwise ? GL_CW : GL_CCW;
}

bool FilterIsAnisotropic(unsigned filter) { return (filter & 0x40) != 0; }

// Bit 0x10 makes minification linear and bit 0x01 blends between mip levels; 0x40 overrides both.
// So 0x11 gives GL_LINEAR_MIPMAP_LINEAR, 0x10 gives GL_LINEAR_MIPMAP_NEAREST and 0 gives
// GL_NEAREST_MIPMAP_NEAREST.
unsigned MinFilterToGL(unsigned filter) {
    if (FilterIsAnisotropic(filter)) return GL_LINEAR_MIPMAP_LINEAR;
    bool minLinear = (filter & 0x10) != 0;
    bool mipLinear = (filter & 0x01) != 0;
    if (minLinear) return mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    return mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
}

// Magnification has its own bit, 0x04, so 0x11 is still GL_NEAREST here.
unsigned MagFilterToGL(unsigned filter) {
    if (FilterIsAnisotropic(filter)) return GL_LINEAR;
    return (filter & 0x04) ? GL_LINEAR : GL_NEAREST;
}

unsigned AddressToGL(int address) {
    switch (address) {
        case 1: return GL_REPEAT;
        case 2: return GL_MIRRORED_REPEAT;
        case 4: return GL_CLAMP_TO_BORDER;
        default: return GL_CLAMP_TO_EDGE;
    }
}

unsigned PrimitiveToGL(Primitive primitive) {
    switch (primitive) {
        case Primitive::PointList: return GL_POINTS;
        case Primitive::LineList: return GL_LINES;
        case Primitive::LineStrip: return GL_LINE_STRIP;
        case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
        case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

}  // namespace host::gpu

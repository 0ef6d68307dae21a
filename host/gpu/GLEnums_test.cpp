// The state numbers the back end keeps, mapped all the way to the GL values the device receives.

#include "host/gpu/GLEnums.h"

#include <gtest/gtest.h>

// Has to come before glcorearb.h, which declares the GL function prototypes only when this is
// already defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "Files/Graphics_API/Device/StateManagerM.h"

namespace {

using namespace host::gpu;

// Sends each number through the D3D_Map function and then through the GL translation, so a change
// to either half shows up. The two columns differ where a colour factor is used for alpha: 3 stays
// GL_SRC_COLOR for colour but becomes GL_SRC_ALPHA for alpha. BlendFactorToGL itself knows 16 as
// GL_SRC1_COLOR, so the GL_ZERO expected for 16 depends on the D3D_Map functions not passing it
// on. The largest 32-bit value checks that the cast to int does no harm.
TEST(GLEnums, ColourAndAlphaBlendFactorsReachGLAsTheBackEndMapsThem) {
    struct Case {
        uint32_t factor;
        GLenum colour, alpha;
    } cases[] = {
        {0, GL_ZERO, GL_ZERO},
        {1, GL_ZERO, GL_ZERO},
        {2, GL_ONE, GL_ONE},
        {3, GL_SRC_COLOR, GL_SRC_ALPHA},
        {4, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA},
        {5, GL_SRC_ALPHA, GL_SRC_ALPHA},
        {6, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {7, GL_DST_ALPHA, GL_DST_ALPHA},
        {8, GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
        {9, GL_DST_COLOR, GL_DST_ALPHA},
        {10, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_DST_ALPHA},
        {11, GL_SRC_ALPHA_SATURATE, GL_SRC_ALPHA_SATURATE},
        {12, GL_ZERO, GL_ZERO},  // both-source-alpha factors have no counterpart
        {13, GL_ZERO, GL_ZERO},
        {14, GL_CONSTANT_COLOR, GL_CONSTANT_COLOR},
        {15, GL_ONE_MINUS_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR},
        {16, GL_ZERO, GL_ZERO},
        {0xFFFFFFFFu, GL_ZERO, GL_ZERO},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlendFactorToGL(static_cast<int>(D3D_MapColourBlend(c.factor))), c.colour) << "factor " << c.factor;
        EXPECT_EQ(BlendFactorToGL(static_cast<int>(D3D_MapAlphaBlend(c.factor))), c.alpha) << "factor " << c.factor;
    }
}

TEST(GLEnums, ComparisonsStencilOperationsAndCullModes) {
    // The index is the input number. 0, 8 and 9 lie outside the named comparisons and must give
    // GL_ALWAYS.
    const GLenum comparisons[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL,  GL_LEQUAL,
                                  GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS, GL_ALWAYS};
    for (uint32_t v = 0; v < 10; ++v) {
        EXPECT_EQ(ComparisonToGL(static_cast<int>(D3D_MapComparison(v))), comparisons[v]) << "comparison " << v;
    }
    // Same layout: 0, 1 and 9 must leave the stencil value as it is.
    const GLenum operations[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,   GL_INCR,
                                 GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP, GL_KEEP};
    for (uint32_t v = 0; v < 10; ++v) {
        EXPECT_EQ(StencilOpToGL(static_cast<int>(D3D_MapStencilOp(v))), operations[v]) << "stencil op " << v;
    }
    // Render state 8: 0 none, 1 front faces, 2 back faces; anything else culls nothing.
    const GLenum culls[] = {0, GL_FRONT, GL_BACK, 0};
    // The input numbers are one lower than those CullFaceToGL takes: 1 must arrive there as 2 to
    // give GL_FRONT.
    for (uint32_t v = 0; v < 4; ++v) {
        EXPECT_EQ(CullFaceToGL(static_cast<int>(D3D_MapCullMode(v))), culls[v]) << "cull mode " << v;
    }
}

TEST(GLEnums, SamplerFiltersAndAddressing) {
    struct Case {
        uint32_t mag, min, mip;
        GLenum glMag, glMin;
    } cases[] = {
        {0, 0, 0, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST}, {1, 1, 1, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {1, 0, 1, GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR},   {0, 1, 0, GL_NEAREST, GL_LINEAR_MIPMAP_NEAREST},
        {0, 0, 2, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},  // anisotropic
    };
    for (const Case& c : cases) {
        // One packed filter value feeds both translations, so each case also shows that the mag,
        // min and mip choices do not disturb one another. In the last case a mip of 2 makes
        // everything linear although mag and min are 0.
        uint32_t filter = D3D_MapFilter(c.mag, c.min, c.mip);
        EXPECT_EQ(MagFilterToGL(filter), c.glMag);
        EXPECT_EQ(MinFilterToGL(filter), c.glMin);
    }
    EXPECT_TRUE(FilterIsAnisotropic(D3D_MapFilter(0, 0, 2)));
    // Addressing numbers go straight to AddressToGL with no D3D_Map step; 3 has no case there and
    // takes the default.
    EXPECT_EQ(AddressToGL(1), static_cast<unsigned>(GL_REPEAT));
    EXPECT_EQ(AddressToGL(3), static_cast<unsigned>(GL_CLAMP_TO_EDGE));
}

}  // namespace

// Script vertex buffers on a headless device: filling with the checked and the release-mode
// writers, submission in batch pieces, freezing, and copies from byte buffers.

#include "Files/Graphics/VertexBuffer.h"

#include <gtest/gtest.h>

#include <memory>

#include "Files/File/IBuffer.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/ShaderTesting.h"
#include "Files/Graphics/SurfaceTesting.h"
#include "Files/Graphics_API/Device/VertexFormat.h"

namespace {

// Starts each test with empty format, vertex buffer and shader tables, and drives the built-ins by
// name through Call and Number, so the current mode decides whether the checked or the
// release-mode bodies run.
class VertexBuffers : public GraphicsDrawTest {
protected:
    // The groups are registered before anything looks a built-in up by name. The draw counter is
    // zeroed last, so draws made by the base set-up are not counted against a test.
    void SetUp() override {
        GraphicsDrawTest::SetUp();
        Function_RegisterGroup("Buffers..", false);
        Function_RegisterGroup("Shaders..", false);
        VertexFormat_ResetForNewRun();
        VertexBuffer_FreeAll();
        Shader_FreeAll();
        g_VertexBuilder.drawCalls = 0;
    }
    // The argument stands for the checks: the release-mode test passes false to get the unchecked
    // writers, and true here brings the checked ones back even when a failed ASSERT left that test
    // early. The byte buffer lookup is cleared so that a later test cannot reach this one's
    // buffer.
    void TearDown() override {
        Code_SetReleaseMode(true);
        g_ByteBufferLookup = nullptr;
        Shader_FreeAll();
        VertexBuffer_FreeAll();
        VertexFormat_ResetForNewRun();
        GraphicsDrawTest::TearDown();
    }

    // Adds the elements by built-in name ("position", "colour", "texcoord", "position_3d", "normal").
    int32_t Format(std::initializer_list<const char*> elements) {
        // The order of the list is the order in memory: position, colour, texcoord puts them at
        // bytes 0, 8 and 12, 20 bytes a vertex.
        Call("vertex_format_begin");
        for (const char* e : elements) Call((std::string("vertex_format_add_") + e).c_str());
        return static_cast<int32_t>(Number("vertex_format_end"));
    }
    int Buffer() { return static_cast<int>(Number("vertex_create_buffer")); }

    // One vertex of position (x, y), colour and texture coordinate.
    void Vertex(int b, float x, float y, uint32_t colour) {
        Call("vertex_position", {N(b), N(x), N(y)});
        // The top byte is masked off because alpha is an argument of its own, here 1.
        Call("vertex_colour", {N(b), N(colour & 0xFFFFFF), N(1)});
        Call("vertex_texcoord", {N(b), N(0), N(0)});
    }
    // One value per pixel, row after row: pixel (x, y) is at y * kDrawWidth + x.
    std::vector<uint32_t> Screen() { return ReadTexture(g_ScreenTexture, kDrawWidth, kDrawHeight); }
};

// Fills a 20-byte vertex starting with its last element, then checks the bytes, the refusal of a
// second write to one element, and the rule that a buffer ends only on a whole vertex.
TEST_F(VertexBuffers, TheCheckedWritersKeepOneWritePerElementAndWarnAboutOrder) {
    const int32_t format = Format({"position", "colour", "texcoord"});
    const int b = Buffer();
    Call("vertex_begin", {N(b), N(format)});
    Call("vertex_texcoord", {N(b), N(0.5), N(0.25)});
    const char* warning =
        "warning - vertex_texcoord - vertex buffer is being filled out of order, should be filled in "
        "same order as format declaration\n";
    // The single texcoord call logs the warning twice, with two elements, position and colour,
    // still unwritten before it.
    EXPECT_EQ(Count(warning), 2);
    Call("vertex_position", {N(b), N(3), N(4)});
    // A vertex counts only when its last missing element arrives, so two of three elements still
    // give 0.
    EXPECT_EQ(Number("vertex_get_number", {N(b)}), 0);
    Call("vertex_colour", {N(b), N(0x0000FF), N(0.5)});
    EXPECT_EQ(Number("vertex_get_number", {N(b)}), 1);
    // Filling the earlier gaps adds no warning: the count is still the two from the texcoord call.
    EXPECT_EQ(Count("warning -"), 2);

    const Buffer_Vertex* v = VertexBuffer_Get(b);
    float floats[5];
    // The data is plain bytes, so values are copied out instead of read through a cast pointer.
    // Position is at 0 to 7, colour at 8 to 11 and texcoord at 12 to 19, whatever the order of the
    // calls.
    std::memcpy(floats, v->data.data(), 8);
    std::memcpy(floats + 2, v->data.data() + 12, 8);
    uint32_t colour;
    std::memcpy(&colour, v->data.data() + 8, 4);
    EXPECT_EQ(floats[0], 3.0f);
    EXPECT_EQ(floats[1], 4.0f);
    EXPECT_EQ(floats[2], 0.5f);
    EXPECT_EQ(floats[3], 0.25f);
    // Alpha is the top byte and is cut, not rounded: 0.5 * 255 = 127.5 becomes 127, or 0x7F, above
    // the colour 0x0000FF.
    EXPECT_EQ(colour, 0x7F0000FFu);

    // Opens a second vertex; repeating its position before the colour and texcoord are in must be
    // refused.
    Call("vertex_position", {N(b), N(1), N(1)});
    ClearReports();
    Call("vertex_position", {N(b), N(1), N(1)});
    EXPECT_TRUE(Reported("VERTEX BUILDER: element already written, must write the whole vertex first"));
    EXPECT_TRUE(g_ErrorAborting);
    ClearReports();
    // A refused end leaves the buffer open, so the two missing elements can still be written and
    // the next end succeeds.
    Call("vertex_end", {N(b)});
    EXPECT_TRUE(Reported("Must finish writing vertex before end."));
    Call("vertex_colour", {N(b), N(0), N(1)});
    Call("vertex_texcoord", {N(b), N(0), N(0)});
    ClearReports();
    Call("vertex_end", {N(b)});
    EXPECT_EQ(g_LastError, "");
    EXPECT_EQ(VertexBuffer_Get(b)->finishedFormatId, format);

    ClearReports();
    // After vertex_end the buffer takes no more vertices until another vertex_begin.
    Call("vertex_position", {N(b), N(1), N(1)});
    EXPECT_TRUE(Reported("VERTEX BUILDER: Must use vertex_begin() before writing to buffer"));
}

// A named writer looks for a free element of its usage and type, while vertex_float2 looks at the
// type alone. The format holds three two-float elements at bytes 0, 8 and 16.
TEST_F(VertexBuffers, ElementsAreFoundByUsageAndTypeOrByTypeAlone) {
    VertexFormat_Begin();
    VertexFormat_AddCustom(VertexType_Float2, VertexUsage_Position);
    VertexFormat_AddCustom(VertexType_Float2, VertexUsage_TexCoord);
    VertexFormat_AddCustom(VertexType_Float2, VertexUsage_TexCoord);
    int32_t format = 0;
    VertexFormat_End(&format);
    const int b = Buffer();
    Call("vertex_begin", {N(b), N(format)});
    Call("vertex_texcoord", {N(b), N(1), N(2)});
    // The first texture coordinate is already written in this vertex, so the same call now fills
    // the second one.
    Call("vertex_texcoord", {N(b), N(3), N(4)});
    Call("vertex_float2", {N(b), N(5), N(6)});  // the position: the first free two-float element
    EXPECT_EQ(Number("vertex_get_number", {N(b)}), 1);
    float f[6];
    std::memcpy(f, VertexBuffer_Get(b)->data.data(), sizeof f);
    // The position comes first in memory although it was written last.
    const float expected[6] = {5, 6, 1, 2, 3, 4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f[i], expected[i]) << i;
    ClearReports();
    Call("vertex_normal", {N(b), N(0), N(0), N(1)});
    EXPECT_TRUE(Reported("VERTEX BUILDER: Vertex format does not contain selected type."));

    // A request for 10 bytes yields a buffer of 256.
    EXPECT_EQ(Number("vertex_get_buffer_size", {N(Number("vertex_create_buffer_ext", {N(10)}))}), 256);
    // A starting size past the limit is refused before anything is allocated (4 GiB was zero-filled).
    for (double tooLarge : {double(kVertexBufferMaxCreateSize) + 1, 4294967295.0}) {
        ClearReports();
        EXPECT_EQ(Number("vertex_create_buffer_ext", {N(tooLarge)}), -1) << tooLarge;
        EXPECT_TRUE(Reported("vertex_create_buffer_ext: size is larger than 67108864 bytes"));
    }
    // The limit itself, 67108864 bytes, is still accepted; one byte more was refused above.
    EXPECT_EQ(
        Number("vertex_get_buffer_size", {N(Number("vertex_create_buffer_ext", {N(kVertexBufferMaxCreateSize)}))}),
        kVertexBufferMaxCreateSize);
    // A buffer made without a size has 32768 bytes, and the 24 bytes written so far have not
    // changed that.
    EXPECT_EQ(Number("vertex_get_buffer_size", {N(b)}), 32768);
    ClearReports();
    EXPECT_EQ(Number("vertex_get_buffer_size", {N(99)}), -1);
    EXPECT_TRUE(Reported("Vertex Buffer index is out of range"));
    // A deleted slot is the next one made.
    Call("vertex_delete_buffer", {N(b)});
    EXPECT_EQ(Buffer(), b);
}

// A byte buffer the test owns stands in for the buffer table.
std::unique_ptr<IBuffer> g_testBuffer;
// Only index 7 exists. Any other index gives null, which the copy built-ins report as a missing
// buffer.
IBuffer* TestBufferLookup(int32_t index) { return index == 7 ? g_testBuffer.get() : nullptr; }

TEST_F(VertexBuffers, CopiesFromByteBuffersTakeWhatTheBufferHoldsAndRefuseOverflowingSizes) {
    const int32_t format = Format({"position", "colour", "texcoord"});  // 20 bytes
    g_testBuffer = std::make_unique<IBuffer>(64, eBuffer_Grow, 1);
    // Each byte holds its own index, so a copied byte tells where it was read from.
    for (int i = 0; i < 64; ++i) g_testBuffer->m_pData[i] = static_cast<uint8_t>(i);
    // 50 used bytes hold two whole vertices of 20 bytes and 10 bytes over. The vertex count drops
    // the remainder, yet byte 49 is copied too.
    g_testBuffer->m_UsedSize = 50;
    g_ByteBufferLookup = TestBufferLookup;

    const int b = static_cast<int>(Number("vertex_create_buffer_from_buffer", {N(7), N(format)}));
    ASSERT_GE(b, 0);
    EXPECT_EQ(Number("vertex_get_number", {N(b)}), 2);
    EXPECT_EQ(Number("vertex_get_buffer_size", {N(b)}), 256);
    EXPECT_EQ(VertexBuffer_Get(b)->data[49], 49);

    // Reading 40 bytes from offset 60 finds only bytes 60 to 63, since the read runs to the end of
    // the 64 allocated bytes and not to the used size of 50. The other 36 bytes are zero, and both
    // vertices are counted.
    const int e = static_cast<int>(Number("vertex_create_buffer_from_buffer_ext", {N(7), N(format), N(60), N(2)}));
    EXPECT_EQ(Number("vertex_get_number", {N(e)}), 2);
    EXPECT_EQ(Number("vertex_get_buffer_size", {N(e)}), 40);
    EXPECT_EQ(VertexBuffer_Get(e)->data[3], 63);  // read stops at the end
    EXPECT_EQ(VertexBuffer_Get(e)->data[4], 0);

    // A wrapping buffer carries on from index 0: bytes 0 to 3 of the vertex come from 60 to 63,
    // and byte 19 from index 15.
    g_testBuffer->m_Type = eBuffer_Wrap;
    const int w = static_cast<int>(Number("vertex_create_buffer_from_buffer_ext", {N(7), N(format), N(60), N(1)}));
    EXPECT_EQ(VertexBuffer_Get(w)->data[4], 0);  // wrapped to the start
    EXPECT_EQ(VertexBuffer_Get(w)->data[19], 15);

    struct Refused {
        double buffer, count;
        const char* message;
    };
    // With 20 bytes a vertex, 1 << 30 vertices make exactly 5 * 2^32 bytes, which is 0 in 32 bits,
    // and 214748365 make 4294967300, which is 4. Both must be caught before the product is cut to
    // 32 bits, or a tiny buffer would claim a huge count.
    for (const Refused& r :
         {Refused{7, 1 << 30, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
          Refused{7, 214748365, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
          Refused{7, -1, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
          Refused{3, 1, "vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists"}}) {
        ClearReports();
        EXPECT_EQ(Number("vertex_create_buffer_from_buffer_ext", {N(r.buffer), N(format), N(0), N(r.count)}), -1);
        EXPECT_TRUE(Reported(r.message)) << r.count;
    }
    ClearReports();
    EXPECT_EQ(Number("vertex_create_buffer_from_buffer", {N(7), N(12345)}), -1);
    EXPECT_TRUE(Reported("vertex_create_buffer_from_buffer: specified vertex format doesn't exist"));
    // TearDown clears only the lookup, so the buffer itself is released here.
    g_testBuffer.reset();
}

// 20,000 vertices of 24 bytes are more than one batch allocation holds: two pieces of whole
// triangles, drawn as one draw of them all would draw them.
TEST_F(VertexBuffers, LargeListsAreDrawnInPiecesThatMatchOneDraw) {
    const int32_t format = Format({"position_3d", "colour", "texcoord"});
    const int c = Buffer();
    Call("vertex_begin", {N(c), N(format)});
    int written = 0;
    // Stops at 6,666 whole triangles, 19,998 vertices, because one more would pass 20,000.
    for (int t = 0; written + 3 <= 20000; ++t) {
        const float x = static_cast<float>((t * 7) % 150), y = static_cast<float>((t * 13) % 110);
        // The multiplication wraps in unsigned arithmetic and scatters the colours, so overlapping
        // triangles drawn in another order, or left out, would change the picture.
        const uint32_t colour = static_cast<uint32_t>(t * 2654435761u & 0xFFFFFF);
        for (int k = 0; k < 3; ++k) {
            Call("vertex_position_3d", {N(c), N(x + (k == 1 ? 6 : 0)), N(y + (k == 2 ? 6 : 0)), N(0)});
            Call("vertex_colour", {N(c), N(colour), N(1)});
            Call("vertex_texcoord", {N(c), N(0), N(0)});
        }
        written += 3;
    }
    Call("vertex_end", {N(c)});
    ASSERT_EQ(Number("vertex_get_number", {N(c)}), 19998);
    EXPECT_EQ(g_LastError, "");

    // Pending draws are flushed before the counter is zeroed, so that it covers the submission
    // alone.
    VertexBuilder_Flush();
    g_VertexBuilder.drawCalls = 0;
    Call("vertex_submit", {N(c), N(4), N(-1)});
    VertexBuilder_Flush();
    // The first piece takes 16,383 vertices, 5,461 whole triangles, and the second the remaining
    // 3,615.
    EXPECT_EQ(g_VertexBuilder.drawCalls, 2);
    const std::vector<uint32_t> pieces = Screen();

    Draw_Clear(kBlack);
    VertexBuilder_Flush();
    // Freezing gives the reference picture: a frozen buffer is drawn by one call, counted without
    // a flush.
    Call("vertex_freeze", {N(c)});
    ASSERT_TRUE(VertexBuffer_Get(c)->frozen);
    g_VertexBuilder.drawCalls = 0;
    Call("vertex_submit", {N(c), N(4), N(-1)});
    EXPECT_EQ(g_VertexBuilder.drawCalls, 1);
    EXPECT_EQ(Screen(), pieces);
    // Guards against two black screens comparing equal. The corner returns to (0, 0) every 1,650
    // triangles, so the black triangle 0 is covered at pixel (2, 2) by later ones in other
    // colours.
    EXPECT_NE(pieces[static_cast<size_t>(2 * kDrawWidth + 2)], kBlack);

    ClearReports();
    Call("vertex_submit", {N(c), N(6), N(-1)});
    EXPECT_TRUE(Reported("vertex_submit: Primitive type error."));
}

// Covers a vertex count that is no multiple of three, and the submissions that must draw nothing:
// a type that cannot be split, a format without colour, a shader input with no element, and an
// unknown texture.
TEST_F(VertexBuffers, SplitSizesAndWhatIsNotDrawn) {
    const int32_t format = Format({"position_3d", "colour", "texcoord"});
    const int b = Buffer();
    Call("vertex_begin", {N(b), N(format)});
    for (int i = 0; i < 20000; ++i) {
        Call("vertex_position_3d", {N(b), N(i % 3 == 1 ? 8 : 0), N(i % 3 == 2 ? 8 : 0), N(0)});
        Call("vertex_colour", {N(b), N(0xFFFFFF), N(1)});
        Call("vertex_texcoord", {N(b), N(0), N(0)});
    }
    Call("vertex_end", {N(b)});
    VertexBuilder_Flush();
    g_VertexBuilder.drawCalls = 0;
    // The batch's own draws are counted by the flush; the pieces are 16,383 and 3,617.
    Call("vertex_submit", {N(b), N(4), N(-1)});
    EXPECT_EQ(g_VertexBuilder.drawCalls, 2);

    g_VertexBuilder.drawCalls = 0;
    // Primitive type 5 is not cut into pieces, so the same 20,000 vertices draw nothing at all,
    // even after a flush.
    Call("vertex_submit", {N(b), N(5), N(-1)});
    VertexBuilder_Flush();
    EXPECT_EQ(g_VertexBuilder.drawCalls, 0);

    // Position and texture coordinate only: the built-in shaders cannot draw it.
    const int32_t bare = Format({"position", "texcoord"});
    const int p = Buffer();
    Call("vertex_begin", {N(p), N(bare)});
    for (int i = 0; i < 3; ++i) {
        Call("vertex_position", {N(p), N(i * 5), N(i == 2 ? 9 : 0)});
        Call("vertex_texcoord", {N(p), N(0), N(0)});
    }
    Call("vertex_end", {N(p)});
    ClearReports();
    Call("vertex_submit", {N(p), N(4), N(-1)});
    VertexBuilder_Flush();
    EXPECT_TRUE(
        Reported("vertex_submit: vertex format not supported by fixed function emulation (at a minimum you "
                 "need position and colour)"));
    // The counter has stayed at 0 since it was reset for the type 5 submission, so the refused
    // format added no draw.
    EXPECT_EQ(g_VertexBuilder.drawCalls, 0);

    // A game shader that reads a normal the format lacks draws nothing.
    TestShaderEntry needsNormal;
    needsNormal.name = "needs_normal";
    // The normal is multiplied by zero and does not move the vertex; it is there to make the
    // shader ask for an input that the format does not have.
    needsNormal.vertex =
        "#version 330 core\nin vec2 in_Position;\nin vec3 in_Normal;\n"
        "void main() { gl_Position = vec4(in_Position * 0.01, 0.5, 1.0) + vec4(in_Normal * 0.0, 0.0); }\n";
    needsNormal.pixel = "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n";
    needsNormal.attributes = {"in_Position", "in_Normal"};
    ASSERT_TRUE(LoadTestShaders({needsNormal}));
    // The screen is cleared first so that an all-black picture afterwards proves that nothing was
    // drawn.
    Draw_Clear(kBlack);
    Call("shader_set", {N(0)});
    ClearReports();
    Call("vertex_submit", {N(p), N(4), N(-1)});
    VertexBuilder_Flush();
    EXPECT_EQ(Count("Could not generate input layout (is there a mismatch between your shader and vertex format?)\n"),
              1);
    EXPECT_EQ(Screen(), std::vector<uint32_t>(kDrawWidth * kDrawHeight, kBlack));

    ClearReports();
    Call("vertex_submit", {N(p), N(4), N(123456)});
    EXPECT_TRUE(Reported("Illegal texture supplied."));
}

// Release mode writes in sequence and ignores calls on buffers it cannot write to.
TEST_F(VertexBuffers, ReleaseModeWritersWriteInSequenceAndIgnoreBadBuffers) {
    const int32_t format = Format({"position", "colour"});
    const int b = Buffer();
    // From here to the matching call with true, the calls reach the unchecked bodies.
    Code_SetReleaseMode(false);
    Call("vertex_begin", {N(b), N(format)});
    for (int i = 0; i < 3; ++i) {
        Call("vertex_position", {N(b), N(i * 8), N(i == 2 ? 8 : 0)});
        Call("vertex_colour", {N(b), N(0x00FF00), N(1)});
    }
    // A negative index, one past the single buffer made, and one far beyond: none may report an
    // error or add to the three vertices of b, which is still being filled.
    for (double bad : {-1.0, 5.0, 1000000.0}) {
        Call("vertex_position", {N(bad), N(1), N(1)});
        Call("vertex_submit", {N(bad), N(4), N(-1)});
        Call("vertex_freeze", {N(bad)});
    }
    Call("vertex_end", {N(b)});
    EXPECT_EQ(Number("vertex_get_number", {N(b)}), 3);
    Call("vertex_position", {N(b), N(1), N(1)});  // not being filled: ignored
    EXPECT_EQ(Number("vertex_get_number", {N(b)}), 3);
    EXPECT_EQ(g_LastError, "");
    Call("vertex_submit", {N(b), N(4), N(-1)});
    // The triangle is (0, 0), (8, 0), (16, 8). At the height of this pixel's centre, 2.5, it spans
    // x from 5 to 10.5, which takes in 7.5.
    EXPECT_EQ(ScreenPixel(7, 2), kGreen);
    Code_SetReleaseMode(true);
}

// One buffer is left finished but unfrozen and the other frozen, since freezing changes how a
// buffer is held. Both are checked to exist first, so that the null results at the end mean they
// were freed.
TEST_F(VertexBuffers, TheGamesEndFreesEveryBufferFrozenOrNot) {
    const int32_t format = Format({"position", "colour", "texcoord"});
    const int open = Buffer();
    const int frozen = Buffer();
    for (int b : {open, frozen}) {
        Call("vertex_begin", {N(b), N(format)});
        Vertex(b, 0, 0, 0xFFFFFF);
        Call("vertex_end", {N(b)});
    }
    Call("vertex_freeze", {N(frozen)});
    ASSERT_NE(VertexBuffer_Get(open), nullptr);
    ASSERT_NE(VertexBuffer_Get(frozen), nullptr);
    GR_FreeResources();
    EXPECT_EQ(VertexBuffer_Get(open), nullptr);
    EXPECT_EQ(VertexBuffer_Get(frozen), nullptr);
}

}  // namespace

// Script primitives: the vertex limit, kinds and counts that draw nothing, drawing twice, texture
// arguments (a texture id, a page handle mapped into its rectangle, and illegal values).

#include "Files/Graphics/Primitives.h"

#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/Function_Primitives.h"
#include "Files/Graphics/Graphics_FrontEndTesting.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/File/GameFileReader.h"
#include "tools/gamedata/GameData.h"
#include "Files/Graphics/Graphics_Module.h"

namespace {

using PrimitiveTest = FrontEndTest;

// Spreads the vertices over a grid fifty wide so that neighbours differ: vertex 49 lands on (49,
// 0) and vertex 50 on (0, 1).
void Vertices(int count) {
    for (int i = 0; i < count; ++i) Draw_Vertex(static_cast<float>(i % 50), static_cast<float>(i / 50));
}

TEST_F(PrimitiveTest, ListKeepsAtMost1001Vertices) {
    Draw_PrimitiveBegin(PrimitiveType_PointList, -1);
    // One vertex more than the list can hold; the extra call has to be dropped without disturbing
    // the stored ones.
    Vertices(1002);
    EXPECT_EQ(g_PrimitiveList.count, kPrimitiveMaxVertices);
    Draw_PrimitiveEnd();
    // In a point list each vertex is a whole primitive, so the end call trims nothing and the
    // builder receives the full list.
    EXPECT_EQ(g_VertexBuilder.count, kPrimitiveMaxVertices);
}

TEST_F(PrimitiveTest, TooFewVerticesOrAnUnknownKindDrawNothing) {
    struct Case {
        int kind, vertices;
    } cases[] = {{PrimitiveType_LineStrip, 1},
                 {PrimitiveType_TriangleFan, 2},
                 {PrimitiveType_TriangleList, 2},
                 {0, 10},
                 {7, 10}};
    // The first three cases stop one vertex short of the smallest primitive: a line needs two, a
    // triangle three. The last two have ten vertices, so only the kind can be what stops them.
    for (const Case& c : cases) {
        Draw_PrimitiveBegin(c.kind, -1);
        Vertices(c.vertices);
        Draw_PrimitiveEnd();
        // Nothing resets the builder between cases, so its type stays at none only if the earlier
        // cases queued nothing either.
        EXPECT_EQ(g_VertexBuilder.type, PrimitiveType_None) << c.kind << " with " << c.vertices;
    }
}

TEST_F(PrimitiveTest, EndTwiceDrawsTwiceAndListsHandOverWholePrimitives) {
    Draw_PrimitiveBegin(PrimitiveType_TriangleList, -1);
    Vertices(7);
    Draw_PrimitiveEnd();
    Draw_PrimitiveEnd();
    // Two triangles each time (the seventh vertex stays out), queued or already submitted.
    EXPECT_EQ(g_VertexBuilder.type, PrimitiveType_TriangleList);
    // Counts both outcomes alike. If both ends are still in one batch this is 0 * 6 + 12; if the
    // second end submitted the first batch it is 1 * 6 + 6.
    EXPECT_EQ(g_VertexBuilder.drawCalls * 6 + g_VertexBuilder.count, 12);
}

TEST_F(PrimitiveTest, VerticesTakeTheColourAndDepthInForceAtTheCall) {
    // GR_SetDepth stores 0 in legacy 2D, so without the newer model the depth of 5 checked below
    // would be lost.
    GR_D3D_SetNewerModel(true);
    Draw_PrimitiveBegin(PrimitiveType_PointList, -1);
    Draw_SetColour(0x0000FF);
    GR_SetDepth(5);
    Draw_Vertex(1, 2);
    // Brings its own colour and alpha instead of the ones in force. The alpha of 0.5 gives 127.5
    // of 255, cut to 0x7F.
    Draw_VertexColour(3, 4, 0x00FF00, 0.5f);
    // Changed after both vertices are in the list: a colour looked up late, at the end call, would
    // turn the first vertex blue.
    Draw_SetColour(0xFF0000);
    EXPECT_EQ(g_PrimitiveList.vertices[0].colour, 0xFF0000FFu);
    EXPECT_EQ(g_PrimitiveList.vertices[0].z, 5.0f);
    EXPECT_EQ(g_PrimitiveList.vertices[1].colour, 0x7F00FF00u);
}

TEST_F(PrimitiveTest, IllegalTexturesAreReportedAndNeverUsed) {
    // The last value carries the page handle tag, so it shows that the tag alone is not enough for
    // a handle to be accepted.
    for (double texture : {5.0, 16384.0, 123456789.0, static_cast<double>(kPageHandleTag) + 7}) {
        // Cleared for each value, or the message left by the previous one would satisfy the search
        // below.
        g_LastError.clear();
        g_ErrorAborting = false;  // the error is fatal: later reports would be ignored
        ScriptValue args[2] = {ScriptValue::Real(PrimitiveType_TriangleList), ScriptValue::Real(texture)}, result;
        F_DrawPrimitiveBeginTexture(result, nullptr, nullptr, 2, args);
        EXPECT_NE(g_LastError.find("Illegal texture supplied."), std::string::npos) << texture;
        // A rejected texture leaves the list as untextured as beginning it with -1 does, with no
        // page entry either.
        EXPECT_EQ(g_PrimitiveList.textureId, -1) << texture;
        EXPECT_EQ(g_PrimitiveList.pageEntry, nullptr) << texture;
    }
    // The flag is global, so it must not stay set for the tests that follow.
    g_ErrorAborting = false;
}

TEST_F(PrimitiveTest, TextureIdAndPageEntryArguments) {
    g_LastError.clear();
    Draw_PrimitiveBegin(PrimitiveType_TriangleList, g_GRState.whiteEntry);
    EXPECT_EQ(g_PrimitiveList.textureId, g_GRState.whiteEntry);
    Draw_VertexTexture(0, 0, 0.5f, 0.5f);
    EXPECT_EQ(g_PrimitiveList.vertices[0].u, 0.5f);  // no page entry: as given

    // The page table is emptied and the chunk receivers are installed before any chunk is
    // processed, so entry 0 below can only come from this test's data.
    TexturePages_Reset();
    GameFile_InstallChunks(Graphics_Module.chunks);
    std::vector<uint8_t> bytes;
    std::string error;
    // One page of 64 by 32 and one entry covering 32 by 16 at (16, 8). Different offsets and sizes
    // per axis would expose a swap of u and v.
    ASSERT_TRUE(GameData_Build(R"({"chunks": [{"tag": "GEN8"},
        {"tag": "TXTR", "pages": [{"raw": {"width": 64, "height": 32}}]},
        {"tag": "TPAG", "entries": [{"page": 0, "x": 16, "y": 8, "w": 32, "h": 16, "tw": 32, "th": 16}]}]})",
                               bytes, error))
        << error;
    GameFileBlock file = GameFileBlock::Copy(bytes.data(), bytes.size());
    ASSERT_TRUE(GameFile_ProcessChunks(file, GameFile_ScanInfo(file)));
    const TexturePageEntry* entry = TexturePage_Get(0);
    ASSERT_NE(entry, nullptr);

    ScriptValue args[2] = {ScriptValue::Real(PrimitiveType_TriangleList), TexturePage_MakeValue(entry)}, result;
    F_DrawPrimitiveBeginTexture(result, nullptr, nullptr, 2, args);
    EXPECT_TRUE(g_LastError.empty()) << g_LastError;
    EXPECT_EQ(g_PrimitiveList.pageEntry, entry);
    EXPECT_EQ(g_PrimitiveList.textureId, entry->texture);
    Draw_VertexTexture(0, 0, 0, 0);
    Draw_VertexTextureColour(0, 0, 1, 1, 0xFFFFFF, 1);
    // Coordinates 0 to 1 now span the entry's rectangle, not the page. Corner (0, 0) gives 16/64
    // and 8/32; corner (1, 1) gives (16 + 32)/64 and (8 + 16)/32.
    EXPECT_FLOAT_EQ(g_PrimitiveList.vertices[0].u, 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(g_PrimitiveList.vertices[0].v, 8.0f / 32.0f);
    EXPECT_FLOAT_EQ(g_PrimitiveList.vertices[1].u, 48.0f / 64.0f);
    EXPECT_FLOAT_EQ(g_PrimitiveList.vertices[1].v, 24.0f / 32.0f);
    // The primitive uses the page's texture, so it is ended and submitted before the page table is
    // reset.
    Draw_PrimitiveEnd();
    VertexBuilder_Flush();
    TexturePages_Reset();
    GameFile_ResetReceivers();
    // The chunk data belongs to the local file block, which dies with this test, so the device is
    // left with a null range first.
    GR_D3D_SetGameDataRange(nullptr, 0);
}

}  // namespace

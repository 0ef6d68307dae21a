// 3D models: what the recorder keeps of each primitive, repainting by the draw colour, recordings
// per texture, and the version 100 text in files and buffers, including damaged files.

#include "Files/Graphics/Model3D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/File/testing/SandboxFixture.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Runner/Functions.h"

namespace {

// Drives the models through the registered script functions, so argument handling is tested along
// with the model code, and looks at the C3DModel behind the index for the results.
class Models : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        Function_RegisterGroup("3D..", false);
        // Recording depends on the global draw state, so each test starts from opaque white.
        Draw_SetAlpha(1.0);
        Draw_SetColour(0xFFFFFF);
    }
    void TearDown() override {
        // The model and buffer tables are global; emptying them keeps indexes and contents from
        // leaking into the next test.
        Model3D_FreeAll();
        Buffer_FreeAll();
        SandboxTest::TearDown();
    }

    // Looks the function up by name and calls it as a script would. An unknown name fails the test
    // but returns a default value, so the remaining checks still run. The arguments are cleared
    // here because string values were set up for the call.
    static ScriptValue Call(const char* name, std::vector<ScriptValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        ScriptValue result;
        if (index >= 0) Function_Record(index)->function(result, nullptr, nullptr, int(args.size()), args.data());
        for (ScriptValue& arg : args) ScriptValue_Clear(&arg);
        return result;
    }
    static ScriptValue N(double v) { return ScriptValue::Real(v); }
    static ScriptValue S(const char* text) {
        ScriptValue v;
        ScriptValue_SetString(&v, text);
        return v;
    }
    static double Number(const char* name, std::vector<ScriptValue> args) { return Call(name, std::move(args)).real; }

    static int NewModel() { return static_cast<int>(Number("d3d_model_create", {})); }
    // Works for any primitive type, not just strips. Vertex i lies at x = i, so the x values of a
    // recorded list show which vertices were taken and in what order.
    static void Strip(int model, int type, int count) {
        Call("d3d_model_primitive_begin", {N(model), N(type)});
        for (int i = 0; i < count; ++i) Call("d3d_model_vertex", {N(model), N(i), N(0), N(0)});
        Call("d3d_model_primitive_end", {N(model)});
    }
    static std::vector<float> Xs(const RecordedList& list) {
        std::vector<float> xs;
        for (const Vertex3D& v : list.vertices) xs.push_back(v.x);
        return xs;
    }
    static std::string CommandsText(int model) { return Model3D_Get(model)->SaveText(); }
};

TEST_F(Models, StripsFansAndLineStripsAreRecordedAsLists) {
    const int model = NewModel();
    // The types used are 5 for a triangle strip, 6 for a fan, 3 for a line strip and 2 for a line
    // list.
    Strip(model, 5, 5);
    Strip(model, 6, 4);
    Strip(model, 3, 3);
    Strip(model, 5, 2);  // too short: nothing
    Strip(model, 2, 3);  // a line list keeps whole lines only
    // Commands are only stored until now; this draw makes the recording that is examined.
    Model3D_Get(model)->Draw(0, 0, 0, -1);
    const GraphicsRecorder& r = Model3D_Get(model)->recordings.front();
    // Every other strip triangle is turned round: the second is (3, 2, 1).
    EXPECT_EQ(Xs(r.triangles), (std::vector<float>{0, 1, 2, 3, 2, 1, 2, 3, 4, 0, 1, 2, 0, 2, 3}));
    // The line strip 0, 1, 2 gives the pairs (0, 1) and (1, 2). The line list of three vertices
    // adds (0, 1) and loses its third.
    EXPECT_EQ(Xs(r.lines), (std::vector<float>{0, 1, 1, 2, 0, 1}));
    EXPECT_TRUE(r.points.vertices.empty());
}

TEST_F(Models, ANewDrawColourRepaintsOnlyTheDrawColourVertices) {
    const int model = NewModel();
    Call("d3d_model_primitive_begin", {N(model), N(1)});
    Call("d3d_model_vertex", {N(model), N(0), N(0), N(0)});
    Call("d3d_model_vertex_color", {N(model), N(1), N(0), N(0), N(0x00FF00), N(1)});
    Call("d3d_model_primitive_end", {N(model)});
    C3DModel* m = Model3D_Get(model);
    m->Draw(0, 0, 0, -1);
    // A different position must not lead to a second recording, since the offset is applied
    // through the world matrix.
    m->Draw(5, 0, 0, -1);
    ASSERT_EQ(m->recordings.size(), 1u);
    Draw_SetColour(0x0000FF);
    m->Draw(0, 0, 0, -1);
    ASSERT_EQ(m->recordings.size(), 1u) << "repainted in place, not recorded again";
    const auto& points = m->recordings.front().points.vertices;
    ASSERT_EQ(points.size(), 2u);
    // The draw colour with full alpha is 0xFF0000FF and is stored with the low bit cleared. The
    // own colour 0x00FF00 is stored with the bit set, which keeps it out of the repainting.
    EXPECT_EQ(points[0].colour, 0xFF0000FEu);
    EXPECT_EQ(points[1].colour, 0xFF00FF01u);

    // Vertices that all have their own colour are never repainted.
    const int own = NewModel();
    Call("d3d_model_primitive_begin", {N(own), N(1)});
    // Colour 0 with alpha 0 is the hardest case: it is stored as 1, so it still differs from the
    // key 0 of a recording without draw-colour vertices.
    Call("d3d_model_vertex_color", {N(own), N(1), N(0), N(0), N(0), N(0)});
    Call("d3d_model_primitive_end", {N(own)});
    Model3D_Get(own)->Draw(0, 0, 0, -1);
    EXPECT_EQ(Model3D_Get(own)->recordings.front().colourKey, 0u);
    Draw_SetColour(0x123456);
    Model3D_Get(own)->Draw(0, 0, 0, -1);
    EXPECT_EQ(Model3D_Get(own)->recordings.front().points.vertices[0].colour, 0x00000001u);
}

TEST_F(Models, EachTextureGetsARecordingAndAFreedTextureIsRecordedAgain) {
    const uint32_t pixel = 0xFFFFFFFFu;
    const int texture = GR_Texture_CreateFromData(1, 1, reinterpret_cast<const uint8_t*>(&pixel), 4);
    ASSERT_GE(texture, 0);
    const int model = NewModel();
    Strip(model, 4, 3);
    C3DModel* m = Model3D_Get(model);
    // Drawing with -1 and with a texture id makes two recordings, with the later one at the back
    // of the list.
    m->Draw(0, 0, 0, -1);
    m->Draw(0, 0, 0, texture);
    ASSERT_EQ(m->recordings.size(), 2u);
    EXPECT_EQ(m->recordings.back().texture, GR_Texture_Get(texture));
    // The id now resolves to no texture, which differs from the pointer kept in the recording. The
    // next draw therefore replaces that recording, and the count stays at two.
    GR_Texture_Free(texture);
    m->Draw(0, 0, 0, texture);
    ASSERT_EQ(m->recordings.size(), 2u);
    EXPECT_EQ(m->recordings.back().texture, nullptr) << "the freed id draws untextured";
    m->Draw(0, 0, 0, 0x40001234);  // no such page entry: untextured, never read as an address
    EXPECT_EQ(m->recordings.back().texture, nullptr);
}

TEST_F(Models, FilesRoundTripAndReplaceTheOldFileWhole) {
    const int model = NewModel();
    Call("d3d_model_cylinder", {N(model), N(-1), N(-2), N(0), N(1), N(2), N(3.5), N(1), N(1), N(1), N(24)});
    // Five decimals or more do not survive the text: 0.123456 is written as 0.1235.
    Call("d3d_model_vertex_color", {N(model), N(0.123456), N(0), N(0), N(16777215), N(0.5)});
    Call("d3d_model_save", {N(model), S("models/tube.txt")});
    const std::string text = ReadFile(SaveDir() + "models/tube.txt");
    // The header is the version and the number of commands, each on a line ended by CR LF.
    EXPECT_EQ(text.substr(0, 8), "100\r\n2\r\n");
    EXPECT_NE(text.find("11    -1.0000    -2.0000     0.0000     1.0000     2.0000     3.5000     1.0000     1.0000"
                        "     1.0000    24.0000\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("3     0.1235     0.0000     0.0000 16777215.0000     0.5000"), std::string::npos) << text;

    const int loaded = NewModel();
    EXPECT_EQ(Number("d3d_model_load", {N(loaded), S("models/tube.txt")}), 1);
    const C3DModel* m = Model3D_Get(loaded);
    ASSERT_EQ(m->commands.size(), 2u);
    EXPECT_EQ(m->commands[0].kind, Model3D_Cylinder);
    EXPECT_EQ(m->commands[0].slots[8].i, 1) << "closed";
    EXPECT_EQ(m->commands[0].slots[9].i, 24) << "steps";
    EXPECT_EQ(m->commands[1].slots[3].i, 16777215);
    // Saving the loaded model gives the same text again, so values already rounded to four
    // decimals do not drift with further saves.
    EXPECT_EQ(CommandsText(loaded), text);

    // A second save replaces the file as a whole and leaves nothing beside it.
    Call("d3d_model_clear", {N(model)});
    // The new text is far shorter than the old one, so any remainder of the first save would show
    // in the comparison.
    Call("d3d_model_save", {N(model), S("models/tube.txt")});
    EXPECT_EQ(ReadFile(SaveDir() + "models/tube.txt"), "100\r\n0\r\n");
    int files = 0;
    // Counts the regular files in the folder; a temporary file left over from saving would make it
    // two.
    for (const auto& entry : std::filesystem::directory_iterator(SaveDir() + "models"))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(Models, DamagedOrMissingFilesLoadWhatTheyHold) {
    struct Case {
        const char* what;
        std::string bytes;
        size_t commands;
    };
    // The last number is how many commands must be loaded. It follows the lines present, up to the
    // stated count: a count of 5 with two lines gives 2, and a count of -4 with one line gives 0.
    const Case cases[] = {
        {"another version", "101\r\n1\r\n2 1 2 3 0 0 0 0 0 0 0\r\n", 0},
        {"fewer lines than the count", "100\n5\n2 1 2 3 0 0 0 0 0 0 0\n2 4 5 6 0 0 0 0 0 0 0\n", 2},
        {"a huge count", "100\n2000000000\n2 1 2 3 0 0 0 0 0 0 0\n", 1},
        {"no count", "100\n", 0},
        {"a negative count", "100\n-4\n2 1 2 3 0 0 0 0 0 0 0\n", 0},
        {"last line without a line end", "100\r\n1\r\n2 1 2 3.25 0 0 0 0 0 0 0", 1},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        WriteFile(game + "/model.txt", c.bytes);
        const int model = NewModel();
        // Puts a command in the model first, so a load that failed to clear it would give one
        // command too many.
        Call("d3d_model_block", {N(model), N(0), N(0), N(0), N(1), N(1), N(1), N(1), N(1)});
        // The built-in returns 1 even for another version or an empty file, so its result does not
        // tell whether commands were loaded.
        EXPECT_EQ(Number("d3d_model_load", {N(model), S("model.txt")}), 1) << c.what;
        const C3DModel* m = Model3D_Get(model);
        EXPECT_EQ(m->commands.size(), c.commands) << c.what;
        // Two billion commands must not be reserved because the header says so; storage grows only
        // with the lines read.
        EXPECT_LT(m->commands.capacity(), 64u) << c.what << ": the count sized nothing";
    }
    const int model = NewModel();
    Call("d3d_model_vertex", {N(model), N(1), N(2), N(3)});
    // Drops the output of the calls above, so the comparison sees just the message of the failing
    // load.
    console.text.clear();
    EXPECT_EQ(Number("d3d_model_load", {N(model), S("nothing.txt")}), 0);
    EXPECT_EQ(console.text, "d3d_model_load - unable to find file nothing.txt\n");
    EXPECT_EQ(Model3D_Get(model)->commands.size(), 1u) << "a missing file leaves the model alone";
}

TEST_F(Models, BuffersRoundTripToFourDecimals) {
    const int model = NewModel();
    Call("d3d_model_primitive_begin", {N(model), N(5)});
    Call("d3d_model_vertex_normal_texture_color",
         {N(model), N(1.23456), N(-2), N(3), N(0), N(0), N(1), N(0.5), N(0.25), N(255), N(0.75)});
    Call("d3d_model_primitive_end", {N(model)});
    Call("d3d_model_ellipsoid", {N(model), N(0), N(0), N(0), N(2), N(2), N(2), N(1), N(1), N(16)});
    // Starts at 64 bytes, less than the saved text needs, so the save also relies on the buffer
    // growing.
    const int buffer = Buffer_Create(64, 1, 1);  // a growing buffer
    Call("d3d_model_save_buffer", {N(model), N(buffer)});
    // The load below reads from the current position and would otherwise start behind the text.
    EXPECT_EQ(Buffer_Get(buffer)->m_Position, 0) << "rewound for the load";

    const int loaded = NewModel();
    console.text.clear();
    Call("d3d_model_load_buffer", {N(loaded), N(buffer)});
    EXPECT_EQ(console.text, "Calling d3d_model_load_buffer\n");
    const C3DModel* m = Model3D_Get(loaded);
    ASSERT_EQ(m->commands.size(), 4u);
    // 1.23456 comes back as 1.2346, the value rounded to four decimals.
    EXPECT_FLOAT_EQ(m->commands[1].slots[0].f, 1.2346f);
    // Slot 8 is the colour of this vertex kind and the step count of the ellipsoid; both have to
    // return as integers, not as float bits.
    EXPECT_EQ(m->commands[1].slots[8].i, 255);
    EXPECT_EQ(m->commands[3].slots[8].i, 16);
    EXPECT_EQ(CommandsText(loaded), CommandsText(model));

    // The index names no buffer. The four commands loaded before must be gone, unlike with a
    // missing file, where the built-in keeps the model.
    Call("d3d_model_load_buffer", {N(loaded), N(buffer + 7)});
    EXPECT_EQ(Model3D_Get(loaded)->commands.size(), 0u) << "a missing buffer leaves an empty model";
}

}  // namespace

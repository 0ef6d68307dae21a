// The texture built-ins on a loaded file: readiness, prefetch and flush by group or id, the group
// lists, and the texture debug messages.

#include "Files/Graphics/Function_Texture.h"

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/TextureTestSupport.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "tools/gamedata/GameData.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Graphics/Graphics_Module.h"

namespace {

// Runs the built-ins against a small game file that is built in memory and loaded through the real
// chunk receivers. The function table, texture table, texture pages and chunk receivers are
// global, so SetUp clears what earlier tests may have left and TearDown undoes the rest.
class TextureBuiltins : public HeadlessDeviceTest {
protected:
    void SetUp() override {
        HeadlessDeviceTest::SetUp();
        // Empties the function table first, so that lookups by name can find only the built-ins of
        // this table.
        Function_FreeAll();
        Function_AddTable(Texture_Builtins);
        GR_Texture_ClearTable();
        TexturePages_Reset();
        // The receivers must be in place before GameFile_ProcessChunks runs, as they are what
        // turns the TGIN and TXTR chunks into groups and pages.
        GameFile_InstallChunks(Graphics_Module.chunks);
        std::vector<uint8_t> bytes;
        std::string error;
        // Three 8 by 8 pages and two groups. Page 2 belongs to neither group, which gives the
        // tests a loose texture, and "nothing" has no lists, which gives them an empty group.
        ASSERT_TRUE(GameData_Build(R"({"chunks": [{"tag": "GEN8"},
            {"tag": "TGIN", "groups": [{"name": "world", "textures": [0, 1], "sprites": [2, 3], "fonts": [4],
                                        "tilesets": [5, 6, 7]},
                                       {"name": "nothing"}]},
            {"tag": "TXTR", "pages": [{"raw": {"width": 8, "height": 8}}, {"raw": {"width": 8, "height": 8}},
                                      {"raw": {"width": 8, "height": 8}}]}]})",
                                   bytes, error))
            << error;
        // Kept in a member because pages are decoded at first use, so the file's bytes are still
        // needed after loading.
        file_ = GameFileBlock::Copy(bytes.data(), bytes.size());
        ASSERT_TRUE(GameFile_ProcessChunks(file_, GameFile_ScanInfo(file_)));
        // Drops whatever loading printed, so that tests can compare the console text exactly.
        console.text.clear();
    }
    void TearDown() override {
        // The level is a global; left set, it would make later tests print texture messages.
        g_TextureDebugLevel = 0;
        TexturePages_Reset();
        GR_Texture_Shutdown();
        // Takes the file's address range away from the device code, since file_ is destroyed with
        // the fixture.
        GR_D3D_SetGameDataRange(nullptr, 0);
        GameFile_ResetReceivers();
        Function_FreeAll();
        HeadlessDeviceTest::TearDown();
    }

    // Calls a built-in by name with one argument.
    ScriptValue Call(const char* name, const ScriptValue& argument, int argc = 1) {
        // Goes through the registered table and not straight to the C++ function, so the script
        // name and the declared argument count are checked on the way. Passing argc as 0 imitates
        // a call with a missing argument, although args still holds one value.
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        BuiltinFunction* record = nullptr;
        TRoutine routine = nullptr;
        int32_t count = 0;
        Function_GetInfo(index, &record, &routine, &count);
        EXPECT_EQ(count, 1) << name;
        ScriptValue args[1] = {argument};
        ScriptValue result;
        routine(result, nullptr, nullptr, argc, args);
        // The argument is released here; a result that holds an array is left for the caller to
        // free, as List does.
        ScriptValue_Free(&args[0]);
        return result;
    }
    ScriptValue Text(const char* text) {
        ScriptValue v;
        ScriptValue_InitString(&v, text);
        return v;
    }
    double Real(ScriptValue v) {
        EXPECT_EQ(v.Kind(), VALUE_REAL);
        return v.real;
    }
    // Reads the first row of an array result and then frees it. An array without rows gives an
    // empty list, which is how an unknown group shows up.
    std::vector<double> List(ScriptValue v) {
        std::vector<double> out;
        EXPECT_EQ(v.Kind(), VALUE_ARRAY);
        if (v.Kind() == VALUE_ARRAY && v.arr->rowCount > 0) {
            for (int i = 0; i < v.arr->rows[0].length; ++i) out.push_back(v.arr->rows[0].items[i].real);
        }
        ScriptValue_Free(&v);
        return out;
    }

    GameFileBlock file_;
};

// Walks one group through its states: not ready after loading, ready after a prefetch, not ready
// again after a flush. The loose page 2 shows that acting on the group leaves textures outside it
// alone.
TEST_F(TextureBuiltins, AGroupIsReadyOnceEveryTextureIsOnTheGPU) {
    EXPECT_EQ(Real(Call("texture_is_ready", Text("nothing"))), 1);  // an empty group is ready
    EXPECT_EQ(Real(Call("texture_is_ready", Text("world"))), 0);    // pages are decoded at first use
    EXPECT_EQ(Real(Call("texture_prefetch", Text("world"))), -1);
    EXPECT_EQ(Real(Call("texture_is_ready", Text("world"))), 1);
    EXPECT_EQ(Real(Call("texture_is_ready", ScriptValue::Real(TexturePages_PageTexture(2)))), 0);  // not in the group
    EXPECT_EQ(Real(Call("texture_flush", Text("world"))), -1);
    EXPECT_EQ(Real(Call("texture_is_ready", Text("world"))), 0);

    // The same texture is now addressed by its id, which takes the branch for arguments that
    // aren't strings.
    EXPECT_EQ(Real(Call("texture_prefetch", ScriptValue::Real(TexturePages_PageTexture(2)))), -1);
    EXPECT_EQ(Real(Call("texture_is_ready", ScriptValue::Real(TexturePages_PageTexture(2)))), 1);
    EXPECT_TRUE(console.text.empty()) << console.text;
}

// "World" differs from the loaded "world" only in case, so this also pins down that group names
// are matched case-sensitively.
TEST_F(TextureBuiltins, UnknownGroupsAndIdsAreReportedOrSkipped) {
    EXPECT_EQ(Real(Call("texture_is_ready", Text("World"))), 0);
    EXPECT_EQ(Real(Call("texture_flush", Text("World"))), -1);
    EXPECT_EQ(Real(Call("texture_prefetch", Text("World"))), -1);
    EXPECT_EQ(console.text,
              "texture_is_ready(): Texture group World not found\n"
              "texture_flush(): Texture group World not found\n"
              "texture_prefetch(): Texture group World not found\n");
    // Neither id names a loaded texture: flush skips it and still answers -1, while readiness
    // answers 0.
    for (double id : {-1.0, 99.0}) {
        EXPECT_EQ(Real(Call("texture_flush", ScriptValue::Real(id))), -1);
        EXPECT_EQ(Real(Call("texture_is_ready", ScriptValue::Real(id))), 0);
    }
}

TEST_F(TextureBuiltins, GroupListsNameTheTexturesSpritesFontsAndTileSets) {
    // The file lists pages 0 and 1, but the built-in returns texture table ids, so the expected
    // values have to be looked up. Sprites, fonts and tile sets come back with the numbers given
    // in the file.
    std::vector<double> textures = {static_cast<double>(TexturePages_PageTexture(0)),
                                    static_cast<double>(TexturePages_PageTexture(1))};
    EXPECT_EQ(List(Call("texturegroup_get_textures", Text("world"))), textures);
    EXPECT_EQ(List(Call("texturegroup_get_sprites", Text("world"))), std::vector<double>({2, 3}));
    EXPECT_EQ(List(Call("texturegroup_get_fonts", Text("world"))), std::vector<double>({4}));
    EXPECT_EQ(List(Call("texturegroup_get_tilesets", Text("world"))), std::vector<double>({5, 6, 7}));
    EXPECT_TRUE(List(Call("texturegroup_get_sprites", Text("missing"))).empty());
    EXPECT_TRUE(console.text.empty());

    g_LastError.clear();
    // With argc 0 the routine stops before it reads the argument, so the result is the number -1
    // and not an array.
    EXPECT_EQ(Real(Call("texturegroup_get_fonts", Text("world"), 0)), -1);
    EXPECT_NE(g_LastError.find("texturegroup_get_fonts() - needs the name of the texture group"), std::string::npos);
}

// Level 1 reports only textures that belong to a group, level 2 also reports loose ones as "None",
// and level 0 is silent.
TEST_F(TextureBuiltins, DebugMessagesNameTheGroupOrNoneByLevel) {
    const int grouped = TexturePages_PageTexture(0), loose = TexturePages_PageTexture(2);
    Call("texture_debug_messages", ScriptValue::Real(1));
    // Prints nothing at level 1, yet it does load the loose texture, which the flush at level 2
    // further down needs in order to have something to report.
    Call("texture_prefetch", ScriptValue::Real(loose));
    Call("texture_prefetch", ScriptValue::Real(grouped));
    Call("texture_flush", ScriptValue::Real(grouped));
    EXPECT_EQ(console.text, "Texture unpacked - Group: \"world\", Texture ID: " + std::to_string(grouped) +
                                ", Width: 8, Height 8\n"
                                "Texture flushed - Group: \"world\", Texture ID: " +
                                std::to_string(grouped) + ", Width: 8, Height 8\n");
    console.text.clear();
    Call("texture_debug_messages", ScriptValue::Real(2));
    Call("texture_flush", ScriptValue::Real(loose));
    EXPECT_EQ(console.text,
              "Texture flushed - Group: None, Texture ID: " + std::to_string(loose) + ", Width: 8, Height 8\n");
    console.text.clear();
    Call("texture_debug_messages", ScriptValue::Real(0));
    // The flush above dropped this texture, so the prefetch has real work to do and the silence
    // comes from level 0.
    Call("texture_prefetch", ScriptValue::Real(loose));
    EXPECT_TRUE(console.text.empty());
}

}  // namespace

// The buffer built-ins as scripts call them (by registered name), the table behind them, and the
// asynchronous saves and loads, whose events arrive in the frame's asynchronous phase.
#include "Files/Buffer/Function_Buffer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/CodeSeams.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsSecureSave.h"
#include "Files/DataStructures/Function_Ds.h"
#include "Files/File/LoadSave.h"
#include "Files/IO/AsyncEventTesting.h"
#include "Files/Run/SavedGame.h"
#include "Files/Runner/Functions.h"
#include "Files/Runner/ModuleReset.h"
#include "Platform/Thread.h"
#include "host/fs/HostFiles.h"
#include "tests/support/BuiltinCall.h"
#include "tests/support/ExitCatcher.h"
#include "Files/Buffer/Buffer_Module.h"

namespace {

using ::testing::HasSubstr;

// Calls the buffer built-ins by their registered names and checks three things: the script result,
// the text the console gathered and the buffer object behind the index. The fixture gives each
// test a reset runtime, an empty function table refilled with the buffer group, and a private
// folder tree split into a game directory and a save area. Synchronous calls can be checked at
// once. Asynchronous ones only queue work, so a test has to run RunAsyncPhase before it looks for
// files, loaded bytes or events. Calls expected to end the game go through Fatal, which catches
// the exit and lets the test carry on.
class BufferBuiltins : public AsyncEventRecorder {
protected:
    // The runtime is reset before anything is set up, so nothing done below is undone by it.
    // XDG_DATA_HOME and the project name together make root/data/BufferTest the save area, the
    // folder SaveFile reads from. Function_FreeAll runs before the registration, which leaves the
    // buffer group as the only one registered here.
    void SetUp() override {
        Runner_ResetAll();
        AsyncEventRecorder::SetUp();
        root = HostFs_MakeUniqueFolder("/tmp/buffer-test-");
        ASSERT_FALSE(root.empty());
        game = root + "/game";
        std::filesystem::create_directories(game);
        std::filesystem::create_directories(root + "/data");
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        LoadSave_SetSandboxDisabled(false);
        LoadSave_SetProjectName("BufferTest");
        LoadSave_SetGameDirectory(game.c_str());
        Buffer_InstallServices();
        Function_FreeAll();
        Function_RegisterGroup("Buffers..", false);
    }
    // Buffers go first, while the rest of the runtime is still up. The error_code form of
    // remove_all does not throw on a file system error, so a leftover folder cannot fail a test
    // that has already passed.
    void TearDown() override {
        Buffer_Reset();
        Function_FreeAll();
        AsyncEventRecorder::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static ScriptValue Call(const char* name, std::vector<ScriptValue> args = {}) {
        return CallBuiltin(name, std::move(args));
    }
    // Reads any numeric result as a double. Other kinds become NaN, which compares unequal to
    // everything, so an undefined or string result fails an EXPECT_EQ instead of passing as 0. The
    // number is taken out before the value is freed.
    static double Real(const char* name, std::vector<ScriptValue> args = {}) {
        ScriptValue result = Call(name, std::move(args));
        const double real = result.Kind() == VALUE_REAL    ? result.real
                            : result.Kind() == VALUE_INT32 ? result.v32
                            : result.Kind() == VALUE_INT64 ? static_cast<double>(result.v64)
                                                           : std::nan("");
        ScriptValue_Free(&result);
        return real;
    }
    static ScriptValue N(double d) { return ScriptValue::Real(d); }
    static ScriptValue S(const char* text) {
        ScriptValue v;
        ScriptValue_SetString(&v, text);
        return v;
    }

    // Runs a call that must end the game with a fatal error; what the console printed meanwhile.
    std::string Fatal(const char* name, std::vector<ScriptValue> args) {
        // Must be in place before the call, since the built-in under test ends by asking the
        // process to exit.
        ExitCatcher exits;
        g_ErrorAborting = false;  // each case reports afresh
        // Only text printed after this point is returned, so a message left by an earlier call
        // cannot satisfy the caller's matcher.
        const size_t before = console.text.size();
        const auto code = ExitCatcher::Run([&] { Call(name, std::move(args)); });
        // Cleared again so that later ordinary calls in the same test do not run as if an abort
        // were under way.
        g_ErrorAborting = false;
        EXPECT_EQ(code, 1) << name << " did not end the game";
        return console.text.substr(before);
    }

    // Reads a file back from the save area. The "<missing>" text keeps an absent file apart from
    // an empty one, which gives "".
    std::string SaveFile(const std::string& name) const {
        std::ifstream in(root + "/data/BufferTest/" + name, std::ios::binary);
        if (!in) return "<missing>";
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // An output stream does not create folders, so the parents are made first. The stream is a
    // temporary and closes at the end of its statement, so the bytes can be read as soon as this
    // returns.
    void WriteFile(const std::string& path, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Makes a grow buffer of size 0 and writes the bytes straight into the object, without going
    // through buffer_write. An empty text gives a valid index whose buffer holds nothing.
    int32_t Filled(const std::string& bytes) {
        const int32_t index = static_cast<int32_t>(Real("buffer_create", {N(0), N(eBuffer_Grow), N(1)}));
        Buffer_Get(index)->WriteData(bytes.data(), 1, static_cast<int>(bytes.size()));
        return index;
    }

    std::string root, game;
};

TEST_F(BufferBuiltins, CreateChecksItsArgumentsAndTheTableReusesTheLowestIndex) {
    const double grow = Real("buffer_create", {N(0), N(eBuffer_Grow), N(1)});
    ASSERT_EQ(grow, 0);
    EXPECT_EQ(Real("buffer_write", {N(grow), N(eBuffer_U32), N(7)}), 0);
    EXPECT_EQ(Real("buffer_get_size", {N(grow)}), 4) << "a grow buffer of size 0 grows on write";
    EXPECT_EQ(Buffer_Capacity(), 32);

    // The three creations take indices 0, 1 and 2, so wide is 1 and third is 2.
    const double wide = Real("buffer_create", {N(8), N(eBuffer_Fixed), N(1024)});
    EXPECT_EQ(Real("buffer_get_alignment", {N(wide)}), 1) << "1024 is accepted and gives 1";
    const double third = Real("buffer_create", {N(8), N(eBuffer_Fixed), N(4)});
    // Index 1 is freed before index 0, so reuse in order of deletion would hand out 1 first. The
    // next three creations expect 0, then 1, then 3, the last being third + 1 because 2 is still
    // taken.
    Call("buffer_delete", {N(wide)});
    Call("buffer_delete", {N(grow)});
    EXPECT_EQ(Real("buffer_create", {N(1), N(eBuffer_Fixed), N(1)}), 0);
    EXPECT_EQ(Real("buffer_create", {N(1), N(eBuffer_Fixed), N(1)}), 1);
    EXPECT_EQ(Real("buffer_create", {N(1), N(eBuffer_Fixed), N(1)}), third + 1);

    EXPECT_THAT(Fatal("buffer_create", {N(8), N(eBuffer_Fixed), N(0)}),
                HasSubstr("buffer_create: Illegal alignment size 0"));
    EXPECT_THAT(Fatal("buffer_create", {N(-1), N(eBuffer_Fixed), N(1)}), HasSubstr("buffer_create: Illegal size -1"));
    EXPECT_THAT(Fatal("buffer_create", {N(8), N(5), N(1)}), HasSubstr("Unknown buffer type"));
    // The live buffers are 0, 1, 2 and 3. The three refused creations above would have raised this
    // count had they kept a slot.
    EXPECT_EQ(Buffer_CountLive(), 4) << "a refused creation leaves no slot behind";
}

TEST_F(BufferBuiltins, ReadingPastTheEndIsFatalExceptOnAFastBuffer) {
    const double fixed = Real("buffer_create", {N(1), N(eBuffer_Fixed), N(1)});
    // Uses up the only byte, so the next one-byte read starts at the end of the buffer.
    Call("buffer_read", {N(fixed), N(eBuffer_U8)});
    EXPECT_THAT(Fatal("buffer_read", {N(fixed), N(eBuffer_U8)}),
                HasSubstr("Attempting to read from outside the buffer, returning 0"));

    const double fast = Real("buffer_create", {N(1), N(eBuffer_Fast), N(1)});
    Call("buffer_write", {N(fast), N(eBuffer_U8), N(200)});
    // The write moved the position to 1, and the read below needs it back at 0 to find the 200.
    Call("buffer_seek", {N(fast), N(eBuffer_SeekStart), N(0)});
    EXPECT_EQ(Real("buffer_read", {N(fast), N(eBuffer_U8)}), 200);
    // Comparing the console length before and after proves silence, which a search for one
    // particular message could not do.
    const size_t printed = console.text.size();
    EXPECT_EQ(Real("buffer_read", {N(fast), N(eBuffer_U8)}), 0);
    EXPECT_EQ(console.text.size(), printed) << "no error for a fast buffer";
}

TEST_F(BufferBuiltins, InvalidIndicesAreFatalExceptForTheQueries) {
    // The table is still empty here, so index 3 is refused for having no buffer and -1 for being
    // out of range.
    EXPECT_THAT(Fatal("buffer_write", {N(3), N(eBuffer_U8), N(1)}), HasSubstr("Illegal Buffer Index 3"));
    EXPECT_THAT(Fatal("buffer_tell", {N(-1)}), HasSubstr("Illegal Buffer Index -1"));
    const double b = Real("buffer_create", {N(4), N(eBuffer_Fixed), N(1)});
    // Both arguments name the same live buffer, so it is the same-buffer rule that refuses the
    // call and not an index check.
    EXPECT_THAT(Fatal("buffer_copy", {N(b), N(0), N(4), N(b), N(0)}),
                HasSubstr("Source and Destination buffers can't be the same"));
    EXPECT_THAT(Fatal("buffer_copy", {N(b), N(0), N(4), N(9), N(0)}), HasSubstr("Illegal Destination Buffer Index 9"));

    // The queries answer for numbers, numeric texts and bools, and say no for anything else.
    EXPECT_EQ(Real("buffer_exists", {N(b)}), 1);
    // The test's first buffer has index 0, so the text "0" and the bool false both name it, and
    // both answers are 1.
    EXPECT_EQ(Real("buffer_exists", {S("0")}), 1);
    EXPECT_EQ(Real("buffer_exists", {ScriptValue::Bool(false)}), 1);
    EXPECT_EQ(Real("buffer_exists", {ScriptValue::Undefined()}), 0);
    EXPECT_EQ(Real("buffer_exists", {N(5)}), 0);
    EXPECT_EQ(Real("buffer_get_type", {N(5)}), -1);
    EXPECT_EQ(Real("buffer_get_alignment", {N(-2)}), -1);
    Call("buffer_delete", {N(40)});  // nothing to delete: no error
    EXPECT_EQ(Real("buffer_compress", {N(40), N(0), N(-1)}), -1) << "not fatal";
    EXPECT_THAT(console.text, HasSubstr("Error in buffer_compress(): Illegal Buffer Index"));
}

TEST_F(BufferBuiltins, FilesLoadWholeAndCompressedBlocksBecomeFixedBuffers) {
    // The file lies in the game directory, not the save area, so the load has to look there.
    WriteFile(game + "/ten.bin", "0123456789");
    const double loaded = Real("buffer_load", {S("ten.bin")});
    ASSERT_GE(loaded, 0);
    IBuffer* buffer = Buffer_Get(static_cast<int32_t>(loaded));
    // The size equals the file's length with no spare room, and the position is 0, so a script can
    // read from the first byte without seeking.
    EXPECT_EQ(buffer->m_Size, 10);
    EXPECT_EQ(buffer->m_UsedSize, 10);
    EXPECT_EQ(buffer->m_Position, 0);
    EXPECT_EQ(buffer->m_Type, eBuffer_Grow);
    EXPECT_EQ(Real("buffer_load", {S("absent.bin")}), -1);
    EXPECT_THAT(console.text, HasSubstr("ERROR!!! :: Failed to open file: absent.bin for buffer_load()"));

    Call("buffer_save", {N(loaded), S("copy.bin")});
    // The synchronous save lands directly in the save area, while an ungrouped asynchronous save
    // goes into a "default" folder below it.
    EXPECT_EQ(SaveFile("copy.bin"), "0123456789");

    // Offset 0 with size -1 takes the whole buffer. The round trip is then compared over m_Size,
    // so stray bytes after the tenth would show up too.
    const double packed = Real("buffer_compress", {N(loaded), N(0), N(-1)});
    ASSERT_GE(packed, 0);
    EXPECT_EQ(Real("buffer_get_type", {N(packed)}), eBuffer_Fixed);
    const double unpacked = Real("buffer_decompress", {N(packed)});
    ASSERT_GE(unpacked, 0);
    IBuffer* back = Buffer_Get(static_cast<int32_t>(unpacked));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back->m_pData), back->m_Size), "0123456789");
    EXPECT_EQ(Real("buffer_base64_decode", {S("")}), -1);
}

TEST_F(BufferBuiltins, AsyncLoadsHoldTheirBufferAndResizingAHeldBufferIsRefused) {
    WriteFile(game + "/hello.txt", "hello");
    // Created with size 0, so even the five bytes of "hello" fit only if the load enlarges the
    // buffer while it still holds it.
    const double b = Real("buffer_create", {N(0), N(eBuffer_Grow), N(1)});
    const double id = Real("buffer_load_async", {N(b), S("hello.txt"), N(0), N(-1)});
    // The request counts as one user of the buffer from the moment it is made until the
    // asynchronous phase. In between, deleting or resizing would pull the memory from under the
    // load, so each attempt is fatal and the load still completes afterwards.
    EXPECT_THAT(Fatal("buffer_delete", {N(b)}), HasSubstr("Cannot delete buffer, it's in use by 1 others"));
    EXPECT_THAT(Fatal("buffer_resize", {N(b), N(64)}), HasSubstr("Cannot resize buffer, it's in use by 1 others"));
    EXPECT_THAT(Fatal("buffer_write", {N(b), N(eBuffer_U32), N(1)}), HasSubstr("Cannot resize buffer"))
        << "a growing write would move the memory too";

    auto events = RunAsyncPhase();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, kAsyncSaveLoad);
    EXPECT_EQ(events[0]["id"], id);
    EXPECT_EQ(events[0]["status"], 1);
    EXPECT_EQ(events[0]["error"], 0);
    IBuffer* buffer = Buffer_Get(static_cast<int32_t>(b));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->m_pData), buffer->m_UsedSize), "hello")
        << "the load grows its own buffer";
    // The hold has been dropped once the event is delivered, which is what lets the delete below
    // succeed.
    EXPECT_EQ(buffer->m_RefCount, 0);
    Call("buffer_delete", {N(b)});
    EXPECT_FALSE(Buffer_IsValid(static_cast<int32_t>(b)));

    // A file found nowhere: status 0, and the buffer is free again.
    const double other = Real("buffer_create", {N(4), N(eBuffer_Fixed), N(1)});
    Call("buffer_load_async", {N(other), S("nowhere.bin"), N(0), N(-1)});
    events = RunAsyncPhase();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["status"], 0);
    // This delete would be fatal if the failed load had kept its hold, as in the case above.
    Call("buffer_delete", {N(other)});
    EXPECT_FALSE(Buffer_IsValid(static_cast<int32_t>(other)));
}

TEST_F(BufferBuiltins, AsyncSavesWriteWhatTheBufferHeldWhenAsked) {
    const int32_t b = Filled("slot data");
    const double id = Real("buffer_save_async", {N(b), S("slot.sav"), N(0), N(9)});
    EXPECT_GE(id, 0);
    // Poked after the request but before the phase. The file must still begin with 's', which
    // shows that the save took its bytes at the time of the call.
    Call("buffer_poke", {N(b), N(0), N(eBuffer_U8), N('X')});
    EXPECT_EQ(SaveFile("default/slot.sav"), "<missing>") << "nothing is written before the phase";
    auto events = RunAsyncPhase();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["id"], id);
    EXPECT_EQ(events[0]["status"], 1);
    EXPECT_EQ(SaveFile("default/slot.sav"), "slot data");

    // A range reaching past the end is cut at the end; a negative size is the rest.
    Call("buffer_async_group_begin", {S("profile")});
    // Inside a group each save answers -1, and the one id comes from buffer_async_group_end. The
    // buffer now holds "Xlot data", 9 bytes, so offset 5 leaves 4 of them and the size of 1000 is
    // cut to "data".
    EXPECT_EQ(Real("buffer_save_async", {N(b), S("a.sav"), N(5), N(1000)}), -1);
    // An offset of -20 is raised to 0 and a size of -1 means the rest, so all 9 bytes are saved,
    // including the poked X.
    EXPECT_EQ(Real("buffer_save_async", {N(b), S("b.sav"), N(-20), N(-1)}), -1);
    const double group = Real("buffer_async_group_end");
    events = RunAsyncPhase();
    ASSERT_EQ(events.size(), 1u) << "one event for the group";
    EXPECT_EQ(events[0]["id"], group);
    EXPECT_EQ(SaveFile("profile/a.sav"), "data");
    EXPECT_EQ(SaveFile("profile/b.sav"), "Xlot data");
}

TEST_F(BufferBuiltins, GroupMisuseIsFatal) {
    EXPECT_THAT(Fatal("buffer_async_group_end", {}), HasSubstr("no matching buffer_group_begin"));
    EXPECT_THAT(Fatal("buffer_async_group_begin", {S("my/group")}),
                HasSubstr("Group name should not contain whitespace or slash characters."));
    // This begin succeeds, so the refused name above did not leave a group open.
    Call("buffer_async_group_begin", {S("v1.2")});  // a full stop is fine
    EXPECT_TRUE(BufferAsync_InGroup());
    EXPECT_THAT(Fatal("buffer_async_group_begin", {S("again")}), HasSubstr("only one buffer group at a time"));
    EXPECT_THAT(Fatal("buffer_async_group_end", {}), HasSubstr("no content in group to save"));
    // Starts the next case with no group open and an empty table.
    Buffer_Reset();

    // Loads from the bundle and from the save area do not mix in one group.
    WriteFile(game + "/bundled.bin", "b");
    WriteFile(root + "/data/BufferTest/saved.bin", "s");
    const int32_t first = Filled("");
    const int32_t second = Filled("");
    Call("buffer_async_group_begin", {S("mixed")});
    // Both loads are accepted one by one. Where each file comes from is judged only when the group
    // ends, so that is where the error appears.
    Call("buffer_load_async", {N(first), S("bundled.bin"), N(0), N(-1)});
    Call("buffer_load_async", {N(second), S("saved.bin"), N(0), N(-1)});
    EXPECT_THAT(Fatal("buffer_async_group_end", {}),
                HasSubstr("Do not mix buffer loads from bundle and savedata in one group."));
    EXPECT_EQ(Buffer_Get(first)->m_RefCount, 0) << "the refused loads let go of their buffers";
    Buffer_Reset();

    const int32_t b = Filled("x");
    Call("buffer_async_group_begin", {S("g")});
    Call("buffer_save_async", {N(b), S("x"), N(0), N(1)});
    // Unlike mixed load sources, a load in a group that already holds a save is refused at the
    // call itself, before the group ends.
    EXPECT_THAT(Fatal("buffer_load_async", {N(b), S("x"), N(0), N(1)}),
                HasSubstr("mixing async save and loads in the same group"));
}

TEST_F(BufferBuiltins, SavedGamesAndSecureMapsReachTheTable) {
    const int32_t b = Filled("");
    EXPECT_TRUE(Game_SaveBuffer(b));
    // The position has moved past 0, so the saved game went into this buffer.
    EXPECT_GT(Buffer_Get(b)->m_Position, 0);
    // No buffer was created at b + 1, so the save reports false and does not end the game.
    EXPECT_FALSE(Game_SaveBuffer(b + 1));

    const int32_t map = static_cast<int32_t>(DsMap_Create());
    DsMap_AddReal(map, "gold", 12);
    const int32_t store = Filled("");
    EXPECT_EQ(DsSecure_SaveBuffer(map, store), 0);
    // Saving moves the position forward, so it is put back to the start for the load to read what
    // was stored.
    Buffer_Get(store)->m_Position = 0;
    const int32_t back = DsSecure_LoadBuffer(store);
    ASSERT_GE(back, 0);
    // The load creates a map of its own and leaves the original untouched, so both exist until
    // Ds_FreeAll. TearDown resets buffers but not maps.
    EXPECT_NE(back, map);
    Ds_FreeAll();
}

// Worker threads create buffers while the main thread reads one that exists: every creation gets
// its own index and the main thread's buffer stays where it is.
int32_t CreateMany(Thread*) {
    for (int i = 0; i < 500; ++i) Buffer_Create(4, eBuffer_Fixed, 1);
    return 0;
}

TEST_F(BufferBuiltins, WorkerThreadsCreateBuffersWhileTheMainThreadLooksUp) {
    const int32_t mine = Filled("keep");
    // The address is remembered, not just the index. The table has to grow many times from 32
    // entries while other threads add to it, and the buffer object must not move when it does.
    IBuffer* before = Buffer_Get(mine);
    Thread workers[4];
    for (Thread& worker : workers) ASSERT_TRUE(worker.Start(CreateMany, 0, "buffer test", 1));
    int64_t lookups = 0;
    // Four workers making 500 buffers each, plus the one made here, give 2001. Lookups go on until
    // the last creation is counted, so they overlap with the table's growth.
    while (Buffer_CountLive() < 2001) {
        ASSERT_EQ(Buffer_Get(mine), before);
        ++lookups;
    }
    // The count can reach 2001 before the last worker has returned, so the threads are joined
    // before the final checks.
    for (Thread& worker : workers) worker.WaitForExit();
    EXPECT_EQ(Buffer_CountLive(), 2001) << "every creation got a slot of its own";
    EXPECT_GE(Buffer_Capacity(), 2001);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(mine)->m_pData), 4), "keep");
}

}  // namespace

namespace {

// Three vertices of 4 bytes; the lookup stands in for the script vertex buffers.
const uint8_t kVertexBytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Knows one vertex buffer, index 7, and answers false for every other index. The source points
// into static bytes, which outlive any use of it.
bool ThreeVertices(int32_t index, BufferVertexSource& out) {
    if (index != 7) return false;
    out = BufferVertexSource{kVertexBytes, 3, 4, false, true};
    return true;
}

TEST_F(BufferBuiltins, VertexBuffersAreCopiedByVertexAndMissingOnesReported) {
    // No lookup has been installed yet, so index 7 is unknown. The call reports that and gives -1
    // without ending the game.
    EXPECT_EQ(Real("buffer_create_from_vertex_buffer", {N(7), N(eBuffer_Fixed), N(1)}), -1);
    EXPECT_THAT(console.text, HasSubstr("buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."));
    Buffer_SetVertexLookup(ThreeVertices);
    const double whole = Real("buffer_create_from_vertex_buffer", {N(7), N(eBuffer_Fixed), N(1)});
    ASSERT_GE(whole, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(static_cast<int32_t>(whole))->m_pData), 12),
              std::string(reinterpret_cast<const char*>(kVertexBytes), 12));
    // Starts at vertex 2 and asks for 5, but only one vertex is left, so 1 x 4 bytes are copied.
    // They begin at byte offset 8, where the value is 9.
    const double tail = Real("buffer_create_from_vertex_buffer_ext", {N(7), N(eBuffer_Grow), N(1), N(2), N(5)});
    ASSERT_GE(tail, 0);
    EXPECT_EQ(Buffer_Get(static_cast<int32_t>(tail))->m_Size, 4) << "the count is cut at the last vertex";
    EXPECT_EQ(Buffer_Get(static_cast<int32_t>(tail))->m_pData[0], 9);
    // Vertices are numbered 0 to 2, so a start of 3 is out of range even though it equals the
    // count.
    EXPECT_EQ(Real("buffer_create_from_vertex_buffer_ext", {N(7), N(eBuffer_Grow), N(1), N(3), N(1)}), -1);
    EXPECT_THAT(console.text, HasSubstr("buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."));
    const int32_t destination = Filled("........");
    Call("buffer_copy_from_vertex_buffer", {N(7), N(1), N(1), N(destination), N(2)});
    // Vertex 1 is bytes 5 to 8. Written at offset 2, they replace positions 2 to 5 and leave two
    // dots on either side.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(destination)->m_pData), 8),
              std::string("..\x05\x06\x07\x08..", 8));
}

}  // namespace

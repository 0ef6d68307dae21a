// show_debug_message, show_debug_overlay and debug_event as scripts call them.
#include "Files/Debug/Function_Debug.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Base/DebugSwitches.h"
#include "Files/Debug/ErrorDialog.h"
#include "Files/Sound/Audio_Main.h"
#include "tests/support/RunnerTest.h"

namespace {

// Keeps every console call apart, so that pieces can be counted.
class Pieces : public tagIConsole {
public:
    // Takes over the console slot for the object's lifetime. The slot is held by reference so that
    // the destructor can put the previous console back, even when a test returns early.
    explicit Pieces(tagIConsole*& slot) : m_slot(slot), m_previous(slot) { slot = this; }
    ~Pieces() override { m_slot = m_previous; }
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
        // Longer output would be cut at 8191 characters; the longest single call expected in these
        // tests has 1025.
        std::vector<char> line(8192);
        va_list args;
        va_start(args, format);
        std::vsnprintf(line.data(), line.size(), format, args);
        va_end(args);
        calls.emplace_back(line.data());
    }
    std::string All() const {
        std::string all;
        for (const std::string& call : calls) all += call;
        return all;
    }
    std::vector<std::string> calls;

private:
    tagIConsole*& m_slot;
    tagIConsole* m_previous;
};

class DebugBuiltins : public RunnerTest {
protected:
    // Finds the handler by its script name in the exported table and calls it directly with one
    // argument and no instances, so a wrong or missing row fails the test too.
    static void Call(const char* name, ScriptValue argument) {
        for (const BuiltinRow& row : Debug_Builtins) {
            if (std::strcmp(row.name, name) == 0) {
                // 77 is an arbitrary marker: a handler that wrote to its result would change it.
                ScriptValue result = ScriptValue::Real(77);
                row.function(result, nullptr, nullptr, 1, &argument);
                EXPECT_EQ(result.real, 77) << name << " leaves the result as the caller prepared it";
                return;
            }
        }
        ADD_FAILURE() << "no row " << name;
    }
    static ScriptValue Text(const std::string& text) {
        ScriptValue value;
        ScriptValue_SetString(&value, text.c_str());
        return value;
    }
};

TEST_F(DebugBuiltins, ShowDebugMessagePrintsTheTextFormOfItsValue) {
    struct Case {
        ScriptValue value;
        const char* printed;
    };
    // A fraction prints with two decimals, a whole number with none, and percent signs in a text
    // must come out untouched.
    const Case cases[] = {
        {ScriptValue::Real(3), "3\n"},
        {ScriptValue::Real(2.5), "2.50\n"},
        {Text("100%d %s"), "100%d %s\n"},
    };
    for (const Case& c : cases) {
        Pieces console(OutputConsole);
        Call("show_debug_message", c.value);
        EXPECT_EQ(console.All(), c.printed);
    }
}

TEST_F(DebugBuiltins, ALongMessageIsPrintedInPiecesOf1023Characters) {
    struct Case {
        size_t length;
        std::vector<size_t> pieces;  // the characters of each console call, line end included
    };
    // The line end counts towards the pieces. 1024 characters plus the line end go out in one call
    // of 1025, but 1025 characters make 1026, split into 1023 and 3. With 2047 the total is 2048,
    // which gives 1023, 1023 and 2.
    const Case cases[] = {
        {1024, {1025}},
        {1025, {1023, 3}},
        {2047, {1023, 1023, 2}},
    };
    for (const Case& c : cases) {
        Pieces console(OutputConsole);
        std::string text(c.length, 'x');
        text[0] = '%';  // never a format
        Call("show_debug_message", Text(text));
        std::vector<size_t> sizes;
        for (const std::string& call : console.calls) sizes.push_back(call.size());
        EXPECT_EQ(sizes, c.pieces) << c.length;
        EXPECT_EQ(console.All(), text + "\n");
    }
}

TEST_F(DebugBuiltins, DebugEventActsOnTheFirstCommandWordItsTextStartsWith) {
    {
        Pieces output(OutputConsole);
        Call("debug_event", Text("DumpMe"));
        // Only the start is compared, since the memory figures after it vary.
        EXPECT_EQ(output.All().rfind("Total memory used = ", 0), 0u) << output.All();
    }
    // Extra letters after the command word do not matter, because the text only has to start with
    // it.
    Call("debug_event", Text("VMTraceOnPlease"));
    EXPECT_TRUE(g_DebugSwitches.vmTrace);
    Call("debug_event", Text("VMTraceOff"));
    EXPECT_FALSE(g_DebugSwitches.vmTrace);
    Call("debug_event", Text("VMBadRefsIgnore"));
    EXPECT_TRUE(g_DebugSwitches.vmBadRefsIgnore);
    // Switched on first, so that the off command has something to change.
    GC_SetThreaded(true);
    Call("debug_event", Text("MultithreadGCOff"));
    EXPECT_FALSE(GC_IsThreaded()) << "the seventh word's first 15 characters";
    GC_SetThreaded(true);
    Call("debug_event", Text("OutputDebugOn"));
    EXPECT_TRUE(g_OutputDebugString);
    Call("debug_event", Text("OutputDebugOff"));
    EXPECT_FALSE(g_OutputDebugString);
    Call("debug_event", Text("BreakOnError"));
    EXPECT_TRUE(ErrorDialog_BreakOnError());
    // These consoles are installed only now, so output of the earlier commands is not counted. The
    // text starts with no command word and must print nothing on any of the three.
    Pieces release(ReleaseConsole), debug(DebugConsole), output(OutputConsole);
    Call("debug_event", Text("%s%s%n nothing"));
    EXPECT_TRUE(release.calls.empty() && debug.calls.empty() && output.calls.empty());
}

// The counts go to the debug console, one line per kind of resource.
TEST_F(DebugBuiltins, ResourceCountsCountWhatIsInUse) {
    // Three maps are created and one destroyed, so the expected count is 2: it follows the maps in
    // use, not the number ever created.
    DsMap_Create();
    const int32_t gone = static_cast<int32_t>(DsMap_Create());
    DsMap_Create();
    DsMap_Destroy(gone);
    DsList_Create();
    Pieces debug(DebugConsole), release(ReleaseConsole);
    Call("debug_event", Text("ResourceCounts"));
    const std::string all = debug.All();
    EXPECT_EQ(all.rfind("Resource Counts\nDS Lists: 1\nDS Maps: 2\nDS Queues: 0\n", 0), 0u) << all;
    // For these kinds only the presence of the line is checked, not its number.
    for (const char* line : {"MP Grids: ", "Instances: ", "Surfaces: ", "Buffers: ", "Particle Emitters: "}) {
        EXPECT_NE(all.find(line), std::string::npos) << line;
    }
    EXPECT_TRUE(release.calls.empty());
}

// show_debug_overlay switches only its own bit; audio_debug replaces the whole word.
TEST_F(DebugBuiltins, TheOverlayBitAndTheAudioWordShareOneFlagWord) {
    // Two other bits are set beforehand to show that switching the frame rate on and off leaves
    // them alone.
    g_DebugOverlayFlags = kOverlayHeader | kOverlayMenu;
    Call("show_debug_overlay", ScriptValue::Real(1));
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayHeader | kOverlayMenu | kOverlayFrameRate);
    Call("show_debug_overlay", ScriptValue::Real(0));
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayHeader | kOverlayMenu);

    Call("show_debug_overlay", ScriptValue::Real(1));
    // The header, menu and frame rate bits are all lost here, because the audio call assigns the
    // whole word.
    Audio_SetDebug(true);
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayAudio);
    Call("show_debug_overlay", ScriptValue::Real(1));
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayAudio | kOverlayFrameRate);
    // Switching audio off also clears the frame rate bit that was added just before, leaving 0.
    Audio_SetDebug(false);
    EXPECT_EQ(g_DebugOverlayFlags, 0);
}

}  // namespace

// Dialogs answered by the test hook in the player's place, and the results that reach the scripts
// as dialog events.
#include "Files/Dialog/Dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/DataStructures/DsMap.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Runner/ModuleReset.h"
#include "host/dialog/Dialogs.h"
#include "Files/Dialog/DialogPanel.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Run/FrameLoop.h"
#include "Platform/MemoryManager.h"
#include "host/fs/HostFiles.h"
#include "host/window/Window.h"
#include "tests/support/ScopedEnvironment.h"
#include "Files/Dialog/Dialog_Module.h"

namespace {

// Text is returned in quotes and numbers bare, so an expected line can tell the string "1" from
// the number 1. A missing map or key gives a marker in brackets instead.
std::string MapValue(int32_t map, const char* key) {
    CDS_Map* found = DsMap_Find(map);
    if (!found) return "(no map)";
    ScriptValue name;
    ScriptValue_SetString(&name, key);
    DsMapEntry* entry = found->FindEntry(name);
    ScriptValue_Free(&name);
    if (!entry) return "(no key)";
    if (entry->value.kind == VALUE_REAL) {
        // std::to_string writes six decimals, so stripping zeros stops at the point at the latest
        // and whole digits are kept: 12.5 goes from "12.500000" to "12.5", and 0 from "0.000000"
        // through "0." to "0".
        std::string number = std::to_string(entry->value.real);
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.') number.pop_back();
        return number;
    }
    return "\"" + std::string(ScriptValue_GetCString(&entry->value)) + "\"";
}

// A world with one listener for the dialog event. The hook plays the player, taking its answers
// from a queue, and the listener turns each event's map into one line of text. Both also write to
// a shared log, which shows the order of dialogs and events.
class Dialogs : public ObjectWorld {
protected:
    void SetUp() override {
        Runner_ResetAll();
        ObjectWorld::SetUp();
        CObject* listener = Declare(0, "obj_dialogs");
        listener->AddEvent(EVENT_OTHER, kEventDialog, 0);
        Complete();
        Place(0);
        BodyOf(0) = [this](CInstance*, CInstance*) {
            const int32_t map = Async_CurrentMap();
            std::string line;
            // The line follows this order of keys and leaves out absent ones, so expected strings
            // must list their keys the same way.
            for (const char* key : {"id", "result", "value", "username", "password", "status"}) {
                const std::string value = MapValue(map, key);
                if (value != "(no key)") line += std::string(key) + "=" + value + " ";
            }
            events.push_back(line);
            log.push_back("event " + MapValue(map, "id"));
        };
        HostDialog_SetTestHook([this](const HostDialogRequest& request, HostDialogAnswer& answer) {
            log.push_back("shown " + request.text);
            shown.push_back(request);
            // With no answer queued the hook leaves the answer as it was handed in.
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, so it has to go before the fixture does.
        HostDialog_SetTestHook(nullptr);
        Async_Reset();
        Dialog_Reset();
        ObjectWorld::TearDown();
    }
    static HostDialogAnswer Ok(std::string text = "", std::string password = "") {
        HostDialogAnswer answer;
        answer.ok = true;
        answer.text = std::move(text);
        answer.password = std::move(password);
        return answer;
    }

    std::deque<HostDialogAnswer> answers;
    std::vector<HostDialogRequest> shown;
    std::vector<std::string> events, log;
};

TEST_F(Dialogs, QueuedMessagesShowOneAtATimeEachAfterTheEventBeforeIt) {
    answers = {Ok(), Ok()};
    const int32_t first = Dialog_MessageAsync("Title", "first");
    const int32_t second = Dialog_MessageAsync("Title", "second");
    EXPECT_EQ(log, std::vector<std::string>{"shown first"}) << "the second waits for the first";
    // One call is enough for both: delivering the first event brings up the second dialog, the
    // hook answers it at once, and its event goes out in the same call.
    Async_ProcessRequests();
    EXPECT_EQ(log, (std::vector<std::string>{"shown first", "event " + std::to_string(first), "shown second",
                                             "event " + std::to_string(second)}));
    // A message reports only its id and status; a result or value key would show up in this line.
    EXPECT_EQ(events[0], "id=" + std::to_string(first) + " status=1 ");
}

TEST_F(Dialogs, InputQuestionAndLoginResultsCarryTheirKeys) {
    struct Case {
        const char* what;
        HostDialogAnswer answer;
        int kind;  // 0 input, 1 question, 3 login
        std::string event;
    };
    HostDialogAnswer cancel;
    // The value is the number the text starts with, so "12.5kg" gives 12.5 and an empty text 0.
    // Yes arrives as the text "1" and No as an empty text. A login has status 3 only when a name
    // was entered: without one the password is still passed on, but the status is 0.
    const Case cases[] = {
        {"empty input, OK", Ok(""), 0, "result=\"\" value=0 status=1 "},
        {"input, Cancel", cancel, 0, "result=\"\" value=0 status=0 "},
        {"a number", Ok("12.5kg"), 0, "result=\"12.5kg\" value=12.5 status=1 "},
        {"Yes", Ok(), 1, "result=\"1\" value=1 status=1 "},
        {"No", cancel, 1, "result=\"\" value=0 status=0 "},
        {"login", Ok("ab", "secret"), 3, "username=\"ab\" password=\"secret\" status=3 "},
        {"login without a name", Ok("", "secret"), 3, "username=\"\" password=\"secret\" status=0 "},
        {"login, Cancel", cancel, 3, "username=\"\" password=\"\" status=0 "},
    };
    for (const Case& c : cases) {
        answers = {c.answer};
        events.clear();
        int32_t id = -1;
        if (c.kind == 0) id = Dialog_QueueAsync("T", "prompt", "");
        if (c.kind == 1) id = Dialog_QuestionAsync("T", "question");
        if (c.kind == 3) id = Dialog_LoginAsync("", "");
        Async_ProcessRequests();
        // Exactly one event per dialog, cancelled ones included.
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0], "id=" + std::to_string(id) + " " + c.event) << c.what;
    }
}

// The password reaches the script that asked for it and nothing else: no console line carries it.
TEST_F(Dialogs, TheLoginsPasswordIsNeverPrinted) {
    answers = {Ok("player", "hunter2-secret")};
    Dialog_LoginAsync("player", "");
    Async_ProcessRequests();
    ASSERT_EQ(events.size(), 1u);
    // The password must be seen in the event first; otherwise its absence from the console would
    // prove nothing.
    EXPECT_NE(events[0].find("hunter2-secret"), std::string::npos);
    EXPECT_EQ(console.text.find("hunter2-secret"), std::string::npos) << console.text;
}

TEST_F(Dialogs, LongEntriesAreCutOnACharacterBoundaryWithinTheBuffer) {
    // The room is 8193 bytes beside the terminator. 8192 letters and a two-byte character need
    // 8194, and a cut at 8193 would split that character, so it is dropped whole and 8192 letters
    // remain.
    std::string longText(kDialogTextCapacity - 2, 'x');
    longText += "é";  // two bytes, the second one past the room
    answers = {Ok(longText)};
    std::string result;
    ASSERT_TRUE(Dialog_InputQuery("T", "p", "", result));
    EXPECT_EQ(result, std::string(kDialogTextCapacity - 2, 'x'));

    // A login's name, '#' and password share the buffer.
    answers = {Ok(std::string(8000, 'u'), std::string(500, 'p'))};
    Dialog_LoginAsync("", "");
    Async_ProcessRequests();
    ASSERT_EQ(events.size(), 1u);
    // Of the 8193 usable bytes the name takes 8000 and the '#' one, which leaves 192 for the
    // password. The quotes on both sides pin the length from above and below, and the next check
    // confirms that no run of 193 is there.
    EXPECT_NE(events[0].find("\"" + std::string(kDialogTextCapacity - 1 - 8000 - 1, 'p') + "\""), std::string::npos);
    EXPECT_EQ(events[0].find(std::string(kDialogTextCapacity - 8000 - 1, 'p')), std::string::npos);

    struct Case {
        const char* text;
        size_t room;
        const char* cut;
    };
    // The euro sign takes three bytes after the "a", so it is lost with room for 3 and kept with
    // room for 4. Where even the first character does not fit, as with a four-byte emoji in 2,
    // nothing is left.
    for (const Case& c : {Case{"abc", 3, "abc"}, Case{"ab\xc3\xa9", 3, "ab"}, Case{"a\xe2\x82\xac", 3, "a"},
                          Case{"a\xe2\x82\xac", 4, "a\xe2\x82\xac"}, Case{"\xf0\x9f\x98\x80z", 2, ""}}) {
        EXPECT_EQ(Dialog_CutText(c.text, c.room), c.cut) << c.text << " " << c.room;
    }
}

TEST_F(Dialogs, ModalDialogsAnswerAtOnce) {
    answers = {Ok("typed")};
    std::string result = "old";
    EXPECT_TRUE(Dialog_InputQuery("Title", "Name?", "default", result));
    EXPECT_EQ(result, "typed");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].defaultText, "default");
    EXPECT_EQ(shown[0].title, "Title");
    // A default answer is a cancel, and the text from the earlier OK must survive it.
    answers = {HostDialogAnswer{}};
    EXPECT_FALSE(Dialog_InputQuery("Title", "Name?", "default", result));
    EXPECT_EQ(result, "typed") << "Cancel leaves the result alone";
    answers = {Ok()};
    EXPECT_TRUE(Dialog_Question("T", "Sure?"));
    EXPECT_NE(console.text.find("Finished dialog - IDOK\n"), std::string::npos);
}

TEST_F(Dialogs, FileDialogsGiveThePathOrNone) {
    // Only a '|' ends the extension, so a filter with two patterns keeps everything after the
    // first '.', the second pattern included. With no '|' at all, or no '.' after it, the result
    // is empty.
    EXPECT_EQ(Dialog_DefaultExtension("Images|*.png;*.jpg|All|*.*"), "png;*.jpg");
    EXPECT_EQ(Dialog_DefaultExtension("Text files|*.txt"), "txt");
    EXPECT_EQ(Dialog_DefaultExtension("no bar.txt"), "");
    EXPECT_EQ(Dialog_DefaultExtension("All|*"), "");

    answers = {Ok("/home/p/level.dat")};
    EXPECT_EQ(Dialog_GetOpenFileName("Levels|*.dat", "", "/home/p", "Open"), "/home/p/level.dat");
    EXPECT_EQ(shown.back().kind, HostDialogKind::OpenFile);
    EXPECT_EQ(shown.back().filter, "Levels|*.dat");
    // A cancelled chooser gives no value at all, which is distinct from an empty path.
    answers = {HostDialogAnswer{}};
    EXPECT_EQ(Dialog_GetOpenFileName("Levels|*.dat", "", "", "Open"), std::nullopt);
    answers = {Ok("/home/p/save")};
    // The chosen name has no extension, so the filter's "sav" is added to it; below, a name that
    // already ends in ".old" is returned unchanged.
    EXPECT_EQ(Dialog_GetSaveFileName("Saves|*.sav", "save", "", "Save"), "/home/p/save.sav");
    answers = {Ok("/home/p.d/save.old")};
    EXPECT_EQ(Dialog_GetSaveFileName("Saves|*.sav", "save", "", "Save"), "/home/p.d/save.old");
}

// Off-screen with no hook no player can answer: every dialog gives its cancel answer at once.
TEST_F(Dialogs, WithNoDisplayEveryDialogIsCancelledAtOnce) {
    HostDialog_SetTestHook(nullptr);
    // Guards the premise: if a player could see the dialogs, the calls below would wait for a real
    // answer.
    ASSERT_FALSE(HostDialog_PlayerCanSee());
    std::string result = "kept";
    EXPECT_FALSE(Dialog_InputQuery("T", "p", "d", result));
    EXPECT_FALSE(Dialog_Question("T", "q"));
    EXPECT_EQ(Dialog_GetOpenFileName("A|*.a", "", "", "T"), std::nullopt);
    Dialog_QueueAsync("T", "p", "d");
    Dialog_LoginAsync("u", "p");
    Async_ProcessRequests();
    // The cancelled asynchronous dialogs still send their events, so a script waiting for an
    // answer gets one.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find("status=0"), std::string::npos);
    EXPECT_NE(events[1].find("status=0"), std::string::npos);
}

// In a visible window (stood in by a headless screen) an asynchronous dialog is a panel drawn over
// every frame while the game runs; typing goes to it through the window's messages, and its answer
// arrives as the dialog event. A file chooser without the desktop's dialog program asks for the
// file name in the window.
class LiveDialogs : public Dialogs {
protected:
    // The base fixture goes first because it sets the test hook, which is then removed so that the
    // panel, not the hook, gets to answer. The screen and an open frame must exist before any
    // panel is shown, since the panel is laid out on the screen texture.
    void SetUp() override {
        Dialogs::SetUp();
        HostDialog_SetTestHook(nullptr);
        wasHeadless = g_Headless;
        g_Headless = true;
        GR_InstallBackEndServices();  // as start-up does
        ASSERT_TRUE(GR_D3D_Init(nullptr, kSide, kSide, 0));
        ASSERT_TRUE(Start_Frame());
        DialogPanel_SetAvailableForTests(true);
        Dialog_Install();  // as start-up installs it
    }
    void TearDown() override {
        // Closes the frame that SetUp or the last FramePixel left open before the device is shut
        // down; unread messages are then discarded so that they cannot answer a later test's
        // panel.
        End_Frame(false);
        GR_Shutdown();
        GR_D3D_ResetRenderTargets();
        HostWindow_DiscardMessages();
        g_Headless = wasHeadless;
        Dialogs::TearDown();
    }
    // One frame of a game that fills the screen with blue; the colour at (x, y) after the overlay.
    uint32_t FramePixel(int x, int y) {
        Draw_Clear(0xFFFF0000u);
        Dialog_DrawOverFrame();
        // Pending drawing must reach the screen texture before its pixel is read back.
        VertexBuilder_Flush();
        uint8_t* block = GR_D3D_ReadTexturePixels(g_ScreenTexture, x, y, 1, 1);
        uint32_t pixel = 0;
        if (block) std::memcpy(&pixel, block, 4);
        Mem_Free(block);
        // Finishes this frame and opens the next, so that each call, and TearDown, finds a frame
        // open.
        End_Frame(false);
        EXPECT_TRUE(Start_Frame());
        return pixel;
    }
    static HostMessage Char(uint16_t unit) {
        HostMessage m;
        m.kind = HostMessageKind::Char;
        m.unit = unit;
        return m;
    }
    static constexpr int kSide = 200;
    bool wasHeadless = false;
};

TEST_F(LiveDialogs, AnAsynchronousInputStaysOnScreenWhileFramesGoOnUntilItIsAnswered) {
    const int32_t id = Dialog_QueueAsync("Title", "Name?", "");
    // On this 200 by 200 screen an input panel is 180 by 100 at (10, 50). The corner point (2, 2)
    // therefore lies in the game's picture, and the other, (42, 100), in the edit line.
    const int32_t inside = kSide / 2, corner = 2;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(FramePixel(corner, corner), 0xFFFF0000u) << "the game's frame around the panel";
        EXPECT_NE(FramePixel(corner + 40, inside), 0xFFFF0000u) << "the panel over it, frame " << frame;
        Async_ProcessRequests();
        EXPECT_TRUE(events.empty()) << "no answer yet";
    }
    // Typing reaches the panel, not the game; Return answers.
    for (char16_t c : std::u16string(u"Ann\r")) Window_Proc(Char(static_cast<uint16_t>(c)));
    // The answer given by Return becomes an event only when the requests are processed. "Ann" does
    // not start with a number, so its value is 0.
    Async_ProcessRequests();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "id=" + std::to_string(id) + " result=\"Ann\" value=0 status=1 ");
    EXPECT_EQ(FramePixel(corner + 40, inside), 0xFFFF0000u) << "gone once answered";

    // A question and a message follow one another, each answered with a click or a key.
    Dialog_QuestionAsync("T", "Sure?");
    // Queued behind the question, so the Escape below goes to the question. Processing the
    // requests delivers that answer and brings up the message, which the Return then answers.
    Dialog_MessageAsync("T", "Done");
    Window_Proc(Char(27));  // Escape: No
    Async_ProcessRequests();
    Window_Proc(Char(13));  // Return: OK
    Async_ProcessRequests();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[1].find("status=0"), std::string::npos) << events[1];
    EXPECT_NE(events[2].find("status=1"), std::string::npos) << events[2];
}

TEST_F(LiveDialogs, WithoutTheDialogProgramAFileChooserAsksForTheNameInTheWindow) {
    const std::string empty = HostFs_MakeUniqueFolder("/tmp/dialog-path-");
    ScopedEnvironment path("PATH", empty.c_str());  // no dialog program to be found
    ASSERT_FALSE(HostDialog_ProgramInstalled());
    for (char16_t c : std::u16string(u"level\r")) HostWindow_Post(Char(static_cast<uint16_t>(c)));
    // The typed "level" is joined to the given folder and takes the filter's extension. The keys
    // are posted beforehand because the call does not return until the panel has read an answer
    // from the queue.
    EXPECT_EQ(Dialog_GetSaveFileName("Levels|*.lvl", "", "/home/p", "Save"), "/home/p/level.lvl");
    HostWindow_Post(Char(27));
    // Escape gives no path, even though the edit line was filled with a default name.
    EXPECT_EQ(Dialog_GetOpenFileName("Levels|*.lvl", "a.lvl", "/home/p", "Open"), std::nullopt);
    EXPECT_EQ(console.text.find("No dialog program"), std::string::npos) << console.text;
    std::filesystem::remove_all(empty);
}

// The platform's message boxes need the dialog program too: without it a modal question or
// message is a panel in the window, answered by the player's keys.
TEST_F(LiveDialogs, WithoutTheDialogProgramModalQuestionsAndMessagesAskInTheWindow) {
    const std::string empty = HostFs_MakeUniqueFolder("/tmp/dialog-path-");
    ScopedEnvironment path("PATH", empty.c_str());  // no dialog program to be found
    ASSERT_FALSE(HostDialog_ProgramInstalled());
    // Emptied so that the comparison below can be exact: one line for each question and nothing
    // else.
    console.text.clear();
    HostWindow_Post(Char(13));
    EXPECT_TRUE(Dialog_Question("T", "Sure?")) << "Return: Yes";
    HostWindow_Post(Char(27));
    EXPECT_FALSE(Dialog_Question("T", "Sure?")) << "Escape: No";
    EXPECT_EQ(console.text, "Finished dialog - IDOK\nFinished dialog - IDCANCEL\n");
    HostWindow_Post(Char(13));
    Dialog_Message("Done");
    // The callback captures nothing, so its counter has to be static; it is zeroed separately
    // because a static is initialised only once, even if the test is repeated.
    static int left;
    left = 0;
    // Drains what is still queued: a count of 0 shows that the panel consumed the Return and did
    // not leave it for the game.
    HostWindow_Pump([](const HostMessage&) { ++left; });
    EXPECT_EQ(left, 0) << "the message took the Return";
    std::filesystem::remove_all(empty);
}

}  // namespace

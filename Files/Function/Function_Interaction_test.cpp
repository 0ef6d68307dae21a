// The interaction group's dialogs answered by the dialog test hook, its console stubs and stored
// settings.
#include "Files/Function/Function_Interaction.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ValueTesting.h"
#include "Files/File/FileWhitelist.h"
#include "Files/Graphics/TextureTestSupport.h"
#include "Files/IO/IO_Input.h"
#include "Files/Run/HighScore.h"
#include "tests/support/RunnerTest.h"
#include "host/dialog/Dialogs.h"

namespace {

// Runs the interaction built-ins through their table rows, with the dialog test hook in the
// player's place and a captured console as output. A test queues answers, calls a built-in by its
// script name, then checks the returned value, the recorded requests or the state the call
// touched. The hook records each request and takes one answer from the front of the queue, so
// answers must be queued before the call, in the order the dialogs open. With an empty queue the
// hook leaves the answer as it was handed in.
class Interaction : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        savedOutput_ = OutputConsole;
        OutputConsole = &console;
        HostDialog_SetTestHook([this](const HostDialogRequest& request, HostDialogAnswer& answer) {
            shown.push_back(request);
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture and OutputConsole points at one of its members,
        // so both are detached here; a later dialog or print would otherwise reach a destroyed
        // object.
        HostDialog_SetTestHook(nullptr);
        OutputConsole = savedOutput_;
    }

    // Searches the table by name and calls the row's function directly, with null for both
    // instances. The row's argument count is not compared with args, so a test must pass as many
    // as the function reads. An unknown name fails the test and gives a default value.
    ScriptValue Call(const char* name, std::vector<ScriptValue> args = {}) {
        for (const BuiltinRow& row : Interaction_Builtins) {
            if (std::string(row.name) != name) continue;
            ScriptValue result;
            row.function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
            // Arguments are released only after the function has read them; tests clear just the
            // string results they get back.
            for (ScriptValue& arg : args) ScriptValue_Clear(&arg);
            return result;
        }
        ADD_FAILURE() << "no built-in " << name;
        return {};
    }
    static HostDialogAnswer Answer(bool ok, const char* text) {
        HostDialogAnswer answer;
        answer.ok = ok;
        answer.text = text;
        return answer;
    }

    std::deque<HostDialogAnswer> answers;
    std::vector<HostDialogRequest> shown;
    CapturedConsole console;

private:
    tagIConsole* savedOutput_ = nullptr;
};

// get_integer reads the entered text as a number (letters only give 0) and leaves the result
// undefined when the player cancels; get_string gives "" then.
TEST_F(Interaction, InputDialogsReadTheEnteredText) {
    // "12abc" shows that reading stops at the first character that is no number, and "-2.5" that
    // the fraction is kept. The cancelled row carries "99" to prove that its text is ignored.
    const struct {
        bool ok;
        const char* text;
        int kind;
        double value;
    } cases[] = {{true, "12abc", VALUE_REAL, 12},
                 {true, "letters", VALUE_REAL, 0},
                 {true, "-2.5", VALUE_REAL, -2.5},
                 {false, "99", VALUE_UNDEFINED, 0}};
    for (const auto& c : cases) {
        answers.push_back(Answer(c.ok, c.text));
        const ScriptValue result = Call("get_integer", {TestString("How many?#Say"), ScriptValue::Real(3)});
        EXPECT_EQ(result.kind, c.kind) << c.text;
        if (c.kind == VALUE_REAL) EXPECT_EQ(result.real, c.value) << c.text;
    }
    // Stops the test here when no dialog was recorded, since shown[0] on an empty vector is
    // undefined.
    ASSERT_FALSE(shown.empty());
    // The # of the prompt reaches the dialog as a line break, and the default 3 as "3" without
    // decimals.
    EXPECT_EQ(shown[0].text, "How many?\nSay");
    EXPECT_EQ(shown[0].defaultText, "3");

    answers.push_back(Answer(false, "ignored"));
    ScriptValue text = Call("get_string", {TestString("Name"), TestString("me")});
    EXPECT_STREQ(ScriptValue_GetCString(&text), "");
    ScriptValue_Clear(&text);
}

// A file the player picks may then be read (open dialog) or written (save dialog), as that one
// file only; a cancelled dialog gives "" and allows nothing.
TEST_F(Interaction, ChosenFilesJoinTheirWhitelistOnly) {
    // The same path serves the cancelled and the accepted pick, so the first check also proves
    // that it was not allowed beforehand.
    const std::string picked = "/tmp/elsewhere/level.txt";
    answers.push_back(Answer(false, ""));
    ScriptValue none = Call("get_open_filename", {TestString("Text|*.txt"), TestString("")});
    EXPECT_STREQ(ScriptValue_GetCString(&none), "");
    ScriptValue_Clear(&none);
    EXPECT_FALSE(FileWhitelist_Allows(g_FileReadWhitelist, picked));

    answers.push_back(Answer(true, picked.c_str()));
    ScriptValue opened = Call("get_open_filename", {TestString("Text|*.txt"), TestString("")});
    EXPECT_EQ(std::string(ScriptValue_GetCString(&opened)), picked);
    ScriptValue_Clear(&opened);
    EXPECT_TRUE(FileWhitelist_Allows(g_FileReadWhitelist, picked));
    EXPECT_FALSE(FileWhitelist_Allows(g_FileWriteWhitelist, picked));
    // A neighbour in the same folder stays refused: the pick admits the file, not its directory.
    EXPECT_FALSE(FileWhitelist_Allows(g_FileReadWhitelist, "/tmp/elsewhere/other.txt"));

    const std::string target = "/tmp/elsewhere/out.sav";
    answers.push_back(Answer(true, target.c_str()));
    ScriptValue saved = Call("get_save_filename_ext",
                             {TestString("Save|*.sav"), TestString("out"), TestString("/tmp"), TestString("Save as")});
    ScriptValue_Clear(&saved);
    EXPECT_TRUE(FileWhitelist_Allows(g_FileWriteWhitelist, target));
    // The two open dialogs were recorded earlier, so the save request is the last one; its title
    // is the fourth argument.
    EXPECT_EQ(shown.back().title, "Save as");
}

// An asynchronous question leaves the input as it was; an asynchronous message clears it.
TEST_F(Interaction, OnlyTheAsyncMessageClearsInput) {
    // The question must come before the message: the key 65 has to survive the first call and be 0
    // after the second, which the reverse order could not show.
    IO_SetCurrentKey(65);
    Call("show_question_async", {TestString("Sure?")});
    EXPECT_EQ(IO_CurrentKey(), 65);
    Call("show_message_async", {TestString("Hello")});
    EXPECT_EQ(IO_CurrentKey(), 0);
}

// The legacy calls print their own lines (as games have always seen them) and give their results.
TEST_F(Interaction, LegacyStubsPrintTheirLines) {
    const struct {
        const char* name;
        int args;
        const char* line;
        int kind;
    } cases[] = {
        {"show_message_ext", 4, "show_message_ext(str,but1,but2,but3) not impleneted\n", VALUE_REAL},
        {"message_size", 2, "message_size(w,h)not impleneted\n", VALUE_UNDEFINED},
        {"get_directory", 1, "get_directory(dname) not implemented.\n", VALUE_STRING},
        {"show_menu", 2, "show_menu(str,default) not implemented.\n", VALUE_REAL},
    };
    for (const auto& c : cases) {
        // Emptied on each pass, so the comparison sees the output of this one call and not the
        // lines before it.
        console.text.clear();
        std::vector<ScriptValue> args(static_cast<size_t>(c.args), ScriptValue::Real(1));
        ScriptValue result = Call(c.name, args);
        EXPECT_EQ(console.text, c.line);
        EXPECT_EQ(result.kind, c.kind) << c.name;
        ScriptValue_Clear(&result);
    }
    EXPECT_EQ(Call("show_message_ext", {TestString("a"), TestString("b"), TestString("c"), TestString("d")}).real, 1);
}

// highscore_show_ext only stores its display settings; the table and its entries are untouched.
TEST_F(Interaction, HighscoreShowExtStoresSettings) {
    // The score table is shared state; leftovers from elsewhere could otherwise take the first
    // place that is read back below.
    HighScore_Clear();
    HighScore_Add("ann", 50);
    Call("highscore_show_ext",
         {ScriptValue::Real(10), ScriptValue::Real(3), ScriptValue::Real(0), ScriptValue::Real(0xFF),
          ScriptValue::Real(0x00FF00), TestString("Sans"), ScriptValue::Real(20)});
    // The second argument, 3, lands in background, the third, 0, turns the border off, and the
    // fifth, 0x00FF00, becomes colours[2].
    EXPECT_EQ(g_HighScoreSettings.background, 3);
    EXPECT_FALSE(g_HighScoreSettings.border);
    EXPECT_EQ(g_HighScoreSettings.colours[2], 0x00FF00);
    EXPECT_EQ(g_HighScoreSettings.fontName, "Sans");
    EXPECT_EQ(g_HighScoreSettings.fontSize, 20);
    // Places count from 1, so this asks for the top entry.
    ScriptValue name = Call("highscore_name", {ScriptValue::Real(1)});
    EXPECT_STREQ(ScriptValue_GetCString(&name), "ann");
    ScriptValue_Clear(&name);
    EXPECT_EQ(Call("highscore_value", {ScriptValue::Real(1)}).real, 50);
}

}  // namespace

/*
 * Serves script calls for splash settings, dialogs and high scores. Most bodies fetch arguments
 * through Arg, Int or DialogText, which supply an empty text or 0 when one is missing, and then
 * store a setting or pass the values to the dialog or high-score layer. Settings live in globals
 * and last until overwritten; Interaction_Reset clears the splash settings and the dialog caption.
 * That caption is a copy of the window's, so Interaction_SetDialogCaption has to run before
 * dialogs can show it. Calls answered by F_Stub print a console line and give a fixed result or
 * none.
 */
#include "Files/Debug/DebugLink.h"
#include "Files/Function/Function_Interaction.h"

#include <cstdio>
#include <cstdlib>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ValueText.h"
#include "Files/Debug/DebugMessages.h"
#include "Files/Dialog/Dialog.h"
#include "Files/File/FileWhitelist.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/IO/IO_Input.h"
#include "Files/Option/Options.h"
#include "Files/File/LoadedGame.h"
#include "Files/Run/HighScore.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Support/Support_Various.h"

// Written by the splash_set built-ins and also by show_image, show_video and show_text, so a show
// call replaces an earlier splash_set_fullscreen or splash_set_main.
SplashSettings g_SplashSettings;

namespace {

// Empty until Interaction_SetDialogCaption copies the window's caption in; a later change of the
// window's caption does not reach it by itself.
std::string g_dialogCaption;

// The two instance parameters have no names, so bodies written with this cannot use the calling
// instance, and passing null for them is enough when one built-in calls another.
#define BUILTIN(name) void name(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args)

// A dialog's text: the value's text form with '#' read as a line break.
std::string DialogText(const ScriptValue* args, int argc, int i) {
    if (i >= argc) return {};
    TextBuffer buffer(16);
    ScriptValue_AppendText(buffer, args[i]);
    // The conversion works on the buffer itself and so has to come before Text() is taken.
    if (buffer.base) Text_ConvertHashNewlines(buffer.base, Game_IsNewerModel());
    return buffer.Text();
}

// Unlike DialogText this leaves '#' alone, so a file name containing one is passed on unchanged.
const char* Arg(const ScriptValue* args, int argc, int i) { return i < argc ? VLGetString(args, i) : ""; }
int32_t Int(const ScriptValue* args, int argc, int i) { return i < argc ? VLGetInt32(args, i) : 0; }

// Sent before the dialog opens, since a modal dialog holds the script until it closes.
void NoteModalDialog() {
    if (Game_IsNewerModel()) Debug_AddMessage(1, "Show modal dialog");
}

// A file name the player chose may then be read (open) or written (save), and nothing else beside it.
void ChosenFile(ScriptValue& result, const std::optional<std::string>& chosen, FileWhitelist& list) {
    // Neither a cancelled dialog nor an empty name adds an entry to the list.
    if (chosen && !chosen->empty()) FileWhitelist_Add(list, chosen->c_str(), false);
    ScriptValue_SetString(&result, chosen ? chosen->c_str() : "");
    // Runs after the dialog has closed, so that input from the time it was open does not carry
    // over into the game.
    IO_Clear();
}

// ---- splash and legacy shows -------------------------------------------------------------------

BUILTIN(F_SplashShow) {
    (void)result, (void)args, (void)argc;
    IO_Clear();
}
BUILTIN(F_SplashSetCaption) {
    (void)result;
    g_SplashSettings.caption = Arg(args, argc, 0);
}
// Makes one setter per flag; field is pasted in as the member's name. Any non-zero integer turns
// the flag on, and a missing argument turns it off.
#define SPLASH_FLAG(fn, field)                            \
    BUILTIN(fn) {                                         \
        (void)result;                                     \
        g_SplashSettings.field = Int(args, argc, 0) != 0; \
    }
SPLASH_FLAG(F_SplashSetFullscreen, fullScreen)
SPLASH_FLAG(F_SplashSetMain, mainWindow)
SPLASH_FLAG(F_SplashSetBorder, border)
SPLASH_FLAG(F_SplashSetTop, top)
SPLASH_FLAG(F_SplashSetInterrupt, interrupt)
SPLASH_FLAG(F_SplashSetCursor, cursor)
SPLASH_FLAG(F_SplashSetAdapt, adapt)
SPLASH_FLAG(F_SplashSetStopKey, stopKey)
SPLASH_FLAG(F_SplashSetStopMouse, stopMouse)
BUILTIN(F_SplashSetScale) {
    (void)result;
    // Read as a real, unlike the other splash numbers, so a scale of 0.5 keeps its fraction.
    g_SplashSettings.scale = argc > 0 ? VLGetReal(args, 0) : 0;
}
BUILTIN(F_SplashSetSize) {
    (void)result;
    g_SplashSettings.width = Int(args, argc, 0);
    g_SplashSettings.height = Int(args, argc, 1);
}
BUILTIN(F_SplashSetColor) {
    (void)result;
    g_SplashSettings.colour = Int(args, argc, 0);
}

BUILTIN(F_ShowMedia) {
    (void)result;
    // The two flags are kept opposite: a non-zero argument 1 gives fullScreen true and mainWindow
    // false, zero the reverse.
    g_SplashSettings.fullScreen = Int(args, argc, 1) != 0;
    g_SplashSettings.mainWindow = !g_SplashSettings.fullScreen;
    IO_Clear();
}
BUILTIN(F_ShowText) {
    // Runs first as an ordinary function for the window flags and the input clearing; only the
    // colour in argument 2 is added.
    F_ShowMedia(result, nullptr, nullptr, argc, args);
    g_SplashSettings.colour = Int(args, argc, 2);
}

// ---- dialogs -----------------------------------------------------------------------------------

BUILTIN(F_ShowMessage) {
    (void)result;
    NoteModalDialog();
    // Lives to the end of the function and so spans the whole time the dialog is open.
    DebugDialogScope debuggerThread;
    // The temporary text lives until the full expression ends, so its pointer stays valid while
    // the dialog blocks.
    Dialog_Message(DialogText(args, argc, 0).c_str());
    IO_Clear();
}
BUILTIN(F_ShowQuestion) {
    NoteModalDialog();
    DebugDialogScope debuggerThread;
    Result_SetBool(result, Dialog_Question(g_dialogCaption.c_str(), DialogText(args, argc, 0).c_str()));
    IO_Clear();
}
BUILTIN(F_ShowMessageAsync) {
    // The result is the number the dialog layer returns for the request, not the player's answer,
    // and no debugger scope is held.
    Result_SetReal(result, Dialog_MessageAsync(g_dialogCaption.c_str(), DialogText(args, argc, 0).c_str()));
    IO_Clear();
}
BUILTIN(F_ShowQuestionAsync) {
    Result_SetReal(result, Dialog_QuestionAsync(g_dialogCaption.c_str(), DialogText(args, argc, 0).c_str()));
}
BUILTIN(F_ShowError) {
    (void)result;
    Error_Report(DialogText(args, argc, 0).c_str(), Int(args, argc, 1) != 0);
    if (Game_IsNewerModel()) Debug_AddMessage(1, "Show error");
}

BUILTIN(F_GetString) {
    NoteModalDialog();
    DebugDialogScope debuggerThread;
    std::string entered;
    const bool ok = Dialog_InputQuery(g_dialogCaption.c_str(), DialogText(args, argc, 0).c_str(),
                                      DialogText(args, argc, 1).c_str(), entered);
    // Cancelling gives an empty text, not the default from argument 1.
    ScriptValue_SetString(&result, ok ? entered.c_str() : "");
    IO_Clear();
}
BUILTIN(F_GetInteger) {
    NoteModalDialog();
    DebugDialogScope debuggerThread;
    std::string entered;
    if (Dialog_InputQuery(g_dialogCaption.c_str(), DialogText(args, argc, 0).c_str(), DialogText(args, argc, 1).c_str(),
                          entered)) {
        // atof reads the leading number and stops: "12.5abc" gives 12.5, and text without a number
        // gives 0. Nothing here rounds it to a whole number.
        Result_SetReal(result, std::atof(entered.c_str()));
    }
    IO_Clear();
}
BUILTIN(F_GetInputAsync) {
    // Serves both get_integer_async and get_string_async, so nothing at this point tells which
    // kind of value was asked for.
    Result_SetReal(result, Dialog_QueueAsync(g_dialogCaption.c_str(), DialogText(args, argc, 0).c_str(),
                                             DialogText(args, argc, 1).c_str()));
}
BUILTIN(F_GetLoginAsync) {
    Result_SetReal(result, Dialog_LoginAsync(DialogText(args, argc, 0).c_str(), DialogText(args, argc, 1).c_str()));
}
BUILTIN(F_GetOpenFilename) {
    NoteModalDialog();
    // The short form passes null for the two values that the _ext form takes from arguments 2 and
    // 3.
    ChosenFile(result, Dialog_GetOpenFileName(Arg(args, argc, 0), Arg(args, argc, 1), nullptr, nullptr),
               g_FileReadWhitelist);
}
BUILTIN(F_GetOpenFilenameExt) {
    NoteModalDialog();
    ChosenFile(result,
               Dialog_GetOpenFileName(Arg(args, argc, 0), Arg(args, argc, 1), Arg(args, argc, 2), Arg(args, argc, 3)),
               g_FileReadWhitelist);
}
BUILTIN(F_GetSaveFilename) {
    NoteModalDialog();
    // Goes to the write list, so choosing a name to save does not by itself put it on the read
    // list.
    ChosenFile(result, Dialog_GetSaveFileName(Arg(args, argc, 0), Arg(args, argc, 1), nullptr, nullptr),
               g_FileWriteWhitelist);
}
BUILTIN(F_GetSaveFilenameExt) {
    NoteModalDialog();
    ChosenFile(result,
               Dialog_GetSaveFileName(Arg(args, argc, 0), Arg(args, argc, 1), Arg(args, argc, 2), Arg(args, argc, 3)),
               g_FileWriteWhitelist);
}

// ---- console stubs -----------------------------------------------------------------------------

enum class StubResult { None, Zero, One, Empty };
// kLine has to be a named array with static storage, since a string literal cannot be a template
// argument; hence the constants below. The result and the clearing are fixed per table row. None
// leaves the result as it came in.
template <const char* kLine, StubResult kResult, bool kClears>
void F_Stub(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    OutputConsole->Output("%s", kLine);
    if (kResult == StubResult::Zero) Result_SetReal(result, 0);
    if (kResult == StubResult::One) Result_SetReal(result, 1);
    if (kResult == StubResult::Empty) ScriptValue_SetString(&result, "");
    if (kClears) IO_Clear();
}
constexpr char kGetColor[] = "get_color(def) is not implemented\n";
constexpr char kGetDirectory[] = "get_directory(dname) not implemented.\n";
constexpr char kGetDirectoryAlt[] = "get_directory_alt(capt,root) not implemented.\n";
constexpr char kShowMenu[] = "show_menu(str,default) not implemented.\n";
constexpr char kShowMenuPos[] = "show_menu_pos(X,Y,str,default) not implemented.\n";
constexpr char kShowMessageExt[] = "show_message_ext(str,but1,but2,but3) not impleneted\n";
constexpr char kShowInfo[] = "show_info(str) not supported\n";
constexpr char kLoadInfo[] = "load_info(str) not supported\n";
constexpr char kMessageAlpha[] = "message_alpha(alpha) not impleneted\n";
constexpr char kMessageBackground[] = "message_background(back) not impleneted\n";
constexpr char kMessageButton[] = "message_button(spr) not impleneted\n";
constexpr char kMessageButtonFont[] = "message_button_font(name,size,color,style) not impleneted\n";
constexpr char kMessageCaption[] = "message_caption(show,str) not impleneted\n";
constexpr char kMessageInputColor[] = "message_input_color(col) not impleneted\n";
constexpr char kMessageInputFont[] = "message_input_font(name,size,color,style) not impleneted\n";
constexpr char kMessageMouseColor[] = "message_mouse_color(col) not impleneted\n";
constexpr char kMessagePosition[] = "message_position(x,y) not impleneted\n";
constexpr char kMessageSize[] = "message_size(w,h)not impleneted\n";
constexpr char kMessageTextFont[] = "message_text_font(name,size,color,style) not impleneted\n";
using enum StubResult;

// ---- high scores -------------------------------------------------------------------------------

BUILTIN(F_HighscoreAdd) {
    (void)result;
    HighScore_Add(Arg(args, argc, 0), Int(args, argc, 1));
}
BUILTIN(F_HighscoreAddCurrent) {
    (void)result, (void)args, (void)argc;
    HighScore_Add("DEFAULT", g_GameValues.score);
    IO_Clear();
}
BUILTIN(F_HighscoreClear) {
    (void)result, (void)args, (void)argc;
    HighScore_Clear();
}
// Places count from 1, as in Interaction_DrawHighscore's loop.
BUILTIN(F_HighscoreName) { ScriptValue_SetString(&result, HighScore_GetName(Int(args, argc, 0))); }
BUILTIN(F_HighscoreValue) { Result_SetReal(result, HighScore_GetValue(Int(args, argc, 0))); }
BUILTIN(F_HighscoreShow) {
    (void)result;
    (void)Int(args, argc, 0);
    HighScore_Show();
    IO_Clear();
}
BUILTIN(F_HighscoreShowExt) {
    // Writes to the shared settings, so the look stays for later highscore_show calls. Only
    // colours 1 and 2 are set; colour 0 keeps its value. Argument 0 is left to F_HighscoreShow.
    HighScoreSettings& s = g_HighScoreSettings;
    s.background = Int(args, argc, 1);
    s.border = Int(args, argc, 2) != 0;
    s.colours[1] = Int(args, argc, 3);
    s.colours[2] = Int(args, argc, 4);
    s.fontName = Arg(args, argc, 5);
    s.fontSize = Int(args, argc, 6);
    F_HighscoreShow(result, nullptr, nullptr, argc, args);
}
BUILTIN(F_HighscoreSetBackground) {
    (void)result;
    g_HighScoreSettings.background = Int(args, argc, 0);
}
BUILTIN(F_HighscoreSetBorder) {
    (void)result;
    g_HighScoreSettings.border = Int(args, argc, 0) != 0;
}
BUILTIN(F_HighscoreSetColors) {
    (void)result;
    // A missing colour becomes 0 and does not keep its earlier value.
    for (int i = 0; i < 3; ++i) g_HighScoreSettings.colours[i] = Int(args, argc, i);
}
BUILTIN(F_HighscoreSetFont) {
    (void)result;
    g_HighScoreSettings.fontName = Arg(args, argc, 0);
    g_HighScoreSettings.fontSize = Int(args, argc, 1);
}
BUILTIN(F_HighscoreSetStrings) {
    (void)result;
    g_HighScoreSettings.caption = Arg(args, argc, 0);
    g_HighScoreSettings.defaultName = Arg(args, argc, 1);
    g_HighScoreSettings.closeText = Arg(args, argc, 2);
}
BUILTIN(F_DrawHighscore) {
    (void)result;
    Interaction_DrawHighscore(Int(args, argc, 0), Int(args, argc, 1), Int(args, argc, 2), Int(args, argc, 3));
}

// Each row holds the script name, the function and the argument count. Names may share a function,
// as show_image and show_video do, and then behave alike.
constexpr BuiltinRow kInteractionBuiltins[] = {
    {"splash_show_image", F_SplashShow, 2},
    {"splash_show_text", F_SplashShow, 2},
    {"splash_show_video", F_SplashShow, 2},
    {"splash_set_caption", F_SplashSetCaption, 1},
    {"splash_set_fullscreen", F_SplashSetFullscreen, 1},
    {"splash_set_main", F_SplashSetMain, 1},
    {"splash_set_border", F_SplashSetBorder, 1},
    {"splash_set_top", F_SplashSetTop, 1},
    {"splash_set_interrupt", F_SplashSetInterrupt, 1},
    {"splash_set_cursor", F_SplashSetCursor, 1},
    {"splash_set_adapt", F_SplashSetAdapt, 1},
    {"splash_set_stop_key", F_SplashSetStopKey, 1},
    {"splash_set_stop_mouse", F_SplashSetStopMouse, 1},
    {"splash_set_scale", F_SplashSetScale, 1},
    {"splash_set_size", F_SplashSetSize, 2},
    {"splash_set_color", F_SplashSetColor, 1},
    {"show_image", F_ShowMedia, 3},
    {"show_video", F_ShowMedia, 3},
    {"show_text", F_ShowText, 4},
    {"show_message", F_ShowMessage, 1},
    {"show_question", F_ShowQuestion, 1},
    {"show_message_async", F_ShowMessageAsync, 1},
    {"show_question_async", F_ShowQuestionAsync, 1},
    {"show_error", F_ShowError, 2},
    {"show_info", F_Stub<kShowInfo, None, true>, 0},
    {"load_info", F_Stub<kLoadInfo, Zero, false>, 1},
    {"highscore_add", F_HighscoreAdd, 2},
    {"highscore_add_current", F_HighscoreAddCurrent, 0},
    {"highscore_clear", F_HighscoreClear, 0},
    {"highscore_name", F_HighscoreName, 1},
    {"highscore_value", F_HighscoreValue, 1},
    {"highscore_show", F_HighscoreShow, 1},
    {"highscore_show_ext", F_HighscoreShowExt, 7},
    {"highscore_set_background", F_HighscoreSetBackground, 1},
    {"highscore_set_border", F_HighscoreSetBorder, 1},
    {"highscore_set_colors", F_HighscoreSetColors, 3},
    {"highscore_set_font", F_HighscoreSetFont, 3},
    {"highscore_set_strings", F_HighscoreSetStrings, 3},
    {"draw_highscore", F_DrawHighscore, 4},
    {"show_message_ext", F_Stub<kShowMessageExt, One, true>, 4},
    {"message_alpha", F_Stub<kMessageAlpha, None, false>, 1},
    {"message_background", F_Stub<kMessageBackground, None, false>, 1},
    {"message_button", F_Stub<kMessageButton, None, false>, 1},
    {"message_button_font", F_Stub<kMessageButtonFont, None, false>, 4},
    {"message_caption", F_Stub<kMessageCaption, None, false>, 2},
    {"message_input_color", F_Stub<kMessageInputColor, None, false>, 1},
    {"message_input_font", F_Stub<kMessageInputFont, None, false>, 4},
    {"message_mouse_color", F_Stub<kMessageMouseColor, None, false>, 1},
    {"message_position", F_Stub<kMessagePosition, None, false>, 2},
    {"message_size", F_Stub<kMessageSize, None, false>, 2},
    {"message_text_font", F_Stub<kMessageTextFont, None, false>, 4},
    {"show_menu", F_Stub<kShowMenu, Zero, true>, 2},
    {"show_menu_pos", F_Stub<kShowMenuPos, Zero, true>, 4},
    {"get_integer", F_GetInteger, 2},
    {"get_integer_async", F_GetInputAsync, 2},
    {"get_string", F_GetString, 2},
    {"get_string_async", F_GetInputAsync, 2},
    {"get_login_async", F_GetLoginAsync, 2},
    {"get_color", F_Stub<kGetColor, Zero, true>, 1},
    {"get_open_filename", F_GetOpenFilename, 2},
    {"get_open_filename_ext", F_GetOpenFilenameExt, 4},
    {"get_save_filename", F_GetSaveFilename, 2},
    {"get_save_filename_ext", F_GetSaveFilenameExt, 4},
    {"get_directory", F_Stub<kGetDirectory, Empty, true>, 1},
    {"get_directory_alt", F_Stub<kGetDirectoryAlt, Empty, true>, 2},
};

}  // namespace

const BuiltinTable Interaction_Builtins = kInteractionBuiltins;

void Interaction_DrawHighscore(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t y = y1;
    for (int i = 1; i <= kHighScoreEntries; ++i) {
        Text_Draw(static_cast<float>(x1), static_cast<float>(y), HighScore_GetName(i), -1, -1);
        char score[256];
        std::snprintf(score, sizeof score, "%d", HighScore_GetValue(i));
        // The x works out to x2 minus the text's width: with x2 at 200 and a score 24 wide it
        // starts at 176, so scores of different lengths end on the same edge.
        Text_Draw(static_cast<float>(x1 + (x2 - x1) - Text_Width(score, -1)), static_cast<float>(y), score, -1, -1);
        // Whole-number division: a box from 0 to 105 still gives steps of 10, with the tenth row
        // at 90. The 10 is written out and does not follow kHighScoreEntries, so the two have to
        // be changed together.
        y += (y2 - y1) / 10;
    }
}

void Interaction_SetDialogCaption() { g_dialogCaption = Window_GetCaption(); }
const std::string& Interaction_DialogCaption() { return g_dialogCaption; }

// Leaves the high-score settings and the file lists as they are. Assigning a fresh SplashSettings
// also covers fields added to it later.
void Interaction_Reset() {
    g_dialogCaption.clear();
    g_SplashSettings = SplashSettings{};
}

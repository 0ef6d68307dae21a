// Starts the runner in this process on data files that the data-file tool writes, as a game starts
// it, and checks what start-up leaves behind: every built-in name a game calls is registered in its
// group's order, every hook and service entry whose owner exists is installed, and the options of
// the data file are acted on.
#include "Files/Runner/StartUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Files/Background/Background.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Font/FontServices.h"
#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/CameraViews.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Display.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/ScreenSave.h"
#include "Files/Graphics/Surface.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/Particle/ParticleServices.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Runner/Modules.h"
#include "Files/Runner/RunState.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Object/Instance.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Option/Options.h"
#include "Files/Room/Function_Room.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Option/GameFileOptions.h"
#include "Files/File/LoadedGame.h"
#include "Files/Graphics/Splash.h"
#include "Files/Run/HighScore.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Run/SavedGame.h"
#include "Files/Runner/BuiltinNamesTesting.h"
#include "Files/Base/Console.h"
#include "Files/Function/Function_PlatformStubs.h"
#include "host/window/Window.h"
#include "Files/Function/Velunor_Functions.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/RunState.h"
#include "Files/Image/BitmapTexture.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Image/Image.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Variable/Variable_PhysicsGroup.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "host/dialog/Dialogs.h"
#include "host/dialog/ErrorDialog.h"
#include "host/input/Gamepads.h"
#include "host/testing/TestSeams.h"
#include "tests/support/InProcessGame.h"
#include "Files/javascript/Function_JSInternal.h"

namespace {

namespace fs = std::filesystem;

// One object with a 16 × 16 sprite and one instance of it in a 640 × 480 room of the newer model.
const char* kGameChunks = R"(
    {"tag": "GEN8", "project_name": "StartUpTest", "display_name": "Start-up", "room_order": [0]},
    OPTIONS
    {"tag": "SCPT", "scripts": []},
    {"tag": "GLOB", "code_indices": []},
    {"tag": "TPAG", "entries": [{"image": {"width": 16, "height": 16}}]},
    {"tag": "TXTR", "pages": []},
    {"tag": "SPRT", "sprites": [{"name": "spr_box", "width": 16, "height": 16,
                                 "frames": [{"page_entry": "TPAG#0"}]}]},
    {"tag": "OBJT", "objects": [{"name": "obj_box", "sprite": 0}]},
    {"tag": "ROOM", "rooms": [{"name": "rm_test", "width": 640, "height": 480,
                               "instances": [{"x": 100, "y": 100, "object": 0}]}]}
)";

const char* kOptions = R"({"tag": "OPTN", "bit_names": ["show_cursor"]},)";

std::string GameWith(const std::string& options) {
    std::string chunks = kGameChunks;
    chunks.replace(chunks.find("OPTIONS"), std::strlen("OPTIONS"), options);
    return "{\"chunks\": [" + chunks + "]}";
}

class StartedGame : public InProcessGameTest {
protected:
    // Starts a game life on the description, as the program does before its main loop.
    void Start(const std::string& description) {
        ASSERT_NO_FATAL_FAILURE(StartGame(description, "game.win", nullptr));
        ASSERT_TRUE(g_RunState.running);
        ASSERT_NE(Room_Current(), nullptr);
    }

    static CInstance* TheInstance() {
        CInstance* found = Instance_FindById(100001);
        EXPECT_NE(found, nullptr);
        return found;
    }

    // Calls a built-in by name as compiled code does, through the table.
    static ScriptValue Call(const char* name, CInstance* self, std::vector<ScriptValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        ScriptValue result;
        if (const BuiltinFunction* record = Function_Record(index)) {
            record->function(result, self, self, static_cast<int>(args.size()), args.data());
        }
        return result;
    }
};

// What a game draws through is installed by pre-start, before the game file's header registers
// the built-in groups; the camera built-ins are entered there too.
TEST(PreStart, InstallsTheDrawingServicesAndEntersTheCameraBuiltins) {
    const DrawServices savedDraw = g_DrawServices;
    g_DrawServices.spriteDraw = nullptr;
    Function_FreeAll();

    ASSERT_TRUE(Runner_PreStart());
    EXPECT_NE(g_DrawServices.spriteDraw, nullptr);
    int32_t index = -1;
    EXPECT_TRUE(Function_Find("camera_create", &index));
    // Particle systems are drawn by the room.
    EXPECT_NE(g_ParticleDraw.drawSystem, nullptr);
    EXPECT_NE(g_ParticleDraw.drawAtDepth, nullptr);
    EXPECT_NE(g_RoomParticleHooks.roomStart, nullptr);
    EXPECT_NE(g_RoomParticleHooks.roomEnd, nullptr);
    EXPECT_NE(g_RoomParticleHooks.flushDepths, nullptr);

    Function_FreeAll();
    g_DrawServices = savedDraw;
}

// An error shown before pre-start stands on the console alone; pre-start puts the error box in
// place, so the same error then asks the player.
TEST(PreStart, PutsTheErrorBoxInPlaceOfTheConsoleOnlyReport) {
    static std::vector<std::string> asked;
    asked.clear();
    HostErrorDialog_SetTestAnswer([](const char* text, const int*, int) {
        asked.emplace_back(text);
        return kHostErrorIgnore;
    });
    g_Headless = false;
    g_ShowErrorDialogs = true;

    Error_Show("before the game", false);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(g_LastError, "before the game");
    EXPECT_FALSE(g_ErrorAborting) << "an unanswered error that may be ignored goes on";

    Function_FreeAll();
    ASSERT_TRUE(Runner_PreStart());
    Error_Show("in the game", false);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("in the game"), std::string::npos) << asked[0];
    EXPECT_EQ(g_LastError, "in the game");
    EXPECT_FALSE(g_ErrorAborting);

    HostErrorDialog_SetTestAnswer(nullptr);
    Function_FreeAll();
}

// ---- the built-in names ------------------------------------------------------------------------

struct ExpectedGroup {
    const char* line;
    std::span<const char* const> names;
    bool ordered;  // false: the group's names are specified without a registration order
};

const ExpectedGroup kExpectedGroups[] = {
    {"pre-start cameras", kCameraNames, true},
    {"Game..", kGameNames, true},
    {"Math..", kMathNames, false},
    {"Graphic..", kGraphicNames, true},
    {"File..", kFileNames, true},
    {"Resource..", kResourceNames, true},
    {"Interaction..", kInteractionNames, false},
    {"Misc..", kMiscNames, true},
    {"DS..", kDSNames, true},
    {"Physics..", kPhysicsNames, true},
    {"Shaders..", kShadersNames, true},
    {"Velunor..", kVelunorNames, true},
};

// Names of the lists above whose built-ins a later issue brings, with that issue's title. A name
// that becomes registered must leave this list. Groups that have no names above: "HighScore.." (it
// registers nothing but loads the high-score table; its built-ins are the interaction group's), and
// in "Velunor.." the maker's platform names, which the ordered name lists of tests/fixtures/builtins/
// pin with the Windows 8 names after them. "Action..", "Sound..", "Particle..", "Physics..",
// "Gamepad..", "Buffers..", "Networking.." and the GPU-state names that "3D.." holds so far are pinned
// by the ordered name lists of tests/fixtures/builtins/; the rest of "3D.." comes with "3D: immediate
// primitives and solid shapes, models and the graphics recorder".
const char* const kGroupsIssue =
    "The game and misc built-in groups in their order, the action library, the interaction built-ins, the animated GIF "
    "writer";
const char* const kPlatformIssue =
    "Platform built-ins: the maker's registration group and unsupported names, extensions and DLL calls on shared "
    "objects, OS, URL, clipboard and window built-ins, achievements, cloud, analytics, push and the pause event";

const char* const kInterpreterIssue =
    "The bytecode interpreter: execution and call stack, instruction format and dispatch, the instruction families, "
    "code listing and source lines, the debugger hooks";
const char* const kObjectModelIssue =
    "The script object model's core: objects, properties and prototypes, value conversions, calls and construction, "
    "exceptions, UTF-16 text, number-text conversion, helpers and error objects";

const std::map<std::string, std::string> kLaterIssues = {};

// Groups that register all their names but not yet in the listed order, with the issue that puts
// them in order. A group that comes in order must leave this list.
const std::map<std::string, std::string> kOrderLaterIssues = {};

std::string PlainName(const char* entry, bool* wanted, bool newerModel) {
    std::string name = entry;
    *wanted = true;
    if (name.rfind("newer:", 0) == 0) {
        *wanted = newerModel;
        name.erase(0, 6);
    } else if (name.rfind("older:", 0) == 0) {
        *wanted = !newerModel;
        name.erase(0, 6);
    }
    return name;
}

int32_t IndexOf(const std::string& name) {
    int32_t index = -1;
    if (!Function_Find(name.c_str(), &index)) return -1;
    const BuiltinFunction* record = Function_Record(index);
    return record && name == record->name ? index : -1;
}

TEST_F(StartedGame, EveryListedBuiltinIsRegisteredInItsGroupsOrder) {
    Start(GameWith(kOptions));
    const bool newerModel = Game_IsNewerModel();
    ASSERT_TRUE(newerModel);
    std::vector<std::string> missing;
    int32_t previousGroupEnd = -1;
    std::string previousGroup;
    bool previousInOrder = true;
    for (const ExpectedGroup& group : kExpectedGroups) {
        const auto orderLater = kOrderLaterIssues.find(group.line);
        const bool orderPending = orderLater != kOrderLaterIssues.end();
        int32_t previous = -1, lowest = INT32_MAX, highest = -1;
        std::string previousName;
        std::vector<std::string> outOfOrder;
        for (const char* entry : group.names) {
            bool wanted = true;
            const std::string name = PlainName(entry, &wanted, newerModel);
            const int32_t index = IndexOf(name);
            auto later = kLaterIssues.find(name);
            if (later != kLaterIssues.end()) {
                EXPECT_EQ(index, -1) << name << " is registered now: take it off the list of \"" << later->second
                                     << "\"";
                continue;
            }
            if (!wanted) {
                EXPECT_EQ(index, -1) << name << " belongs to the other engine model";
                continue;
            }
            if (index < 0) {
                missing.push_back(name);
                continue;
            }
            if (group.ordered && index <= previous) outOfOrder.push_back(previousName + " before " + name);
            previous = index;
            previousName = name;
            lowest = std::min(lowest, index);
            highest = std::max(highest, index);
        }
        if (orderPending) {
            EXPECT_FALSE(outOfOrder.empty())
                << group.line << " is in order now: take it off the list of \"" << orderLater->second << "\"";
        } else {
            for (const std::string& pair : outOfOrder) ADD_FAILURE() << group.line << " registers " << pair;
        }
        if (highest >= 0) {
            if (!orderPending && previousInOrder) {
                EXPECT_GT(lowest, previousGroupEnd) << group.line << " starts before " << previousGroup << " ends";
            }
            previousGroupEnd = highest;
            previousGroup = group.line;
            // An unordered list may hold names that other groups register later on.
            previousInOrder = !orderPending && group.ordered;
        }
    }
    std::string text;
    for (const std::string& name : missing) text += "    {\"" + name + "\", \"\"},\n";
    EXPECT_TRUE(missing.empty()) << missing.size() << " names a game cannot reach:\n" << text;
}

// The console names follow the maker's own in the table's order, the one with a blank in its name
// among them, then the object model's internal built-ins end the maker's group, and the Windows 8 and
// UWP names come right after; in a started game each unsupported name answers as its family does
// whatever it is given.
TEST_F(StartedGame, TheUnsupportedNamesSitInOrderAndAnswerTheirFamilysResult) {
    Start(GameWith(kOptions));
    std::vector<const BuiltinRow*> rows;
    for (BuiltinTable table : {PlatformStubs_Ps4Builtins, PlatformStubs_Win8Builtins, PlatformStubs_UwpBuiltins}) {
        for (const BuiltinRow& row : table) rows.push_back(&row);
    }
    const int32_t first = IndexOf("sha1_file");
    ASSERT_GE(first, 0);
    const int32_t internalFirst = first + 1 + static_cast<int32_t>(PlatformStubs_Ps4Builtins.size());
    for (size_t i = 0; i < JavaScript_InternalBuiltins.size(); ++i) {
        EXPECT_EQ(std::string(Function_Record(internalFirst + static_cast<int32_t>(i))->name),
                  JavaScript_InternalBuiltins[i].name);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool afterInternal = i >= PlatformStubs_Ps4Builtins.size();
        const int32_t index = first + 1 + static_cast<int32_t>(i) +
                              (afterInternal ? static_cast<int32_t>(JavaScript_InternalBuiltins.size()) : 0);
        const BuiltinFunction* record = Function_Record(index);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(std::string(record->name), std::string(rows[i]->name).substr(0, 63)) << index;
        EXPECT_EQ(record->argumentCount, rows[i]->argumentCount) << rows[i]->name;
        ScriptValue args[] = {ScriptValue::Real(2), ScriptValue::Real(-5)};
        ScriptValue result;
        record->function(result, nullptr, nullptr, 2, args);
        EXPECT_EQ(result.real, i < PlatformStubs_Ps4Builtins.size() ? -1 : 0) << rows[i]->name;
    }
    const int32_t afterAll = first + 1 + static_cast<int32_t>(rows.size() + JavaScript_InternalBuiltins.size());
    EXPECT_EQ(std::string(Function_Record(afterAll)->name), "layer_get_id");
}

// Losing the focus to another program is the pause event of the next frame, and of that frame only.
TEST_F(StartedGame, LosingTheFocusPausesTheNextFrameOnly) {
    Start(GameWith(kOptions));
    struct Lines : tagIConsole {
        void Output(const char* format, ...) override {
            char line[256];
            va_list args;
            va_start(args, format);
            std::vsnprintf(line, sizeof line, format, args);
            va_end(args);
            if (std::strstr(line, "Pause")) text += line;
        }
        std::string text;
    } lines;
    tagIConsole* const saved = DebugConsole;
    DebugConsole = &lines;
    auto paused = [] { return Call("os_is_paused", nullptr, {}).real; };
    Run_FrameBody();
    EXPECT_EQ(paused(), 0);
    HostMessage lost;
    lost.kind = HostMessageKind::FocusLost;
    Window_Proc(lost);
    EXPECT_EQ(paused(), 0);
    Run_FrameBody();
    EXPECT_EQ(paused(), 1);
    Run_FrameBody();
    EXPECT_EQ(paused(), 0);
    Run_FrameBody();
    EXPECT_EQ(paused(), 0);
    DebugConsole = saved;
    g_Window.focus = true;
    EXPECT_EQ(lines.text,
              "Pause event has been registered for this frame\n"
              "Pause event has been unregistered\n");
}

// ---- what the installed services do in a game ---------------------------------------------------

// The motion built-ins see the room the game runs in.
TEST_F(StartedGame, MotionBuiltinsWrapAndScatterOverTheWholeRoom) {
    Start(GameWith(kOptions));
    CInstance* box = TheInstance();
    ASSERT_NE(box, nullptr);

    box->SetPosition(-1, 100);
    Call("move_wrap", box, {ScriptValue::Real(1), ScriptValue::Real(0), ScriptValue::Real(0)});
    EXPECT_EQ(box->x, 639);
    EXPECT_EQ(box->y, 100);

    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 400; ++i) {
        Call("move_random", box, {ScriptValue::Real(1), ScriptValue::Real(1)});
        minX = std::min(minX, box->x), maxX = std::max(maxX, box->x);
        minY = std::min(minY, box->y), maxY = std::max(maxY, box->y);
    }
    EXPECT_LT(minX, 64);
    EXPECT_GT(maxX, 560);
    EXPECT_LT(minY, 48);
    EXPECT_GT(maxY, 420);
    EXPECT_LE(maxX, 640);
    EXPECT_LE(maxY, 480);
}

// A view that follows the instance moves with it, within the room.
TEST_F(StartedGame, AViewFollowsItsInstanceInsideTheRoom) {
    Start(GameWith(kOptions));
    CInstance* box = TheInstance();
    ASSERT_NE(box, nullptr);
    CCamera camera;
    camera.viewWidth = 320, camera.viewHeight = 240, camera.viewX = 0, camera.viewY = 0;
    camera.borderX = 32, camera.borderY = 32;
    camera.speedX = camera.speedY = -1;
    camera.target = box->id;
    box->SetPosition(300, 250);
    camera.Update();
    EXPECT_EQ(camera.GetViewX(), 12);  // 300 + border 32 − width 320
    EXPECT_EQ(camera.GetViewY(), 42);
    box->SetPosition(630, 470);
    camera.Update();
    EXPECT_EQ(camera.GetViewX(), 320);  // stopped by the room's edges
    EXPECT_EQ(camera.GetViewY(), 240);
}

TEST_F(StartedGame, TheDrawColourOptionIsTheColourTheGameStartsWith) {
    Start(GameWith(R"({"tag": "OPTN", "bit_names": ["show_cursor"],
                       "constants": [{"name": "@@DrawColour", "value": "0xFF0000"}]},)"));
    EXPECT_EQ(Draw_GetColour(), 0xFFFF0000u);  // the colour with the opaque draw alpha on top
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("draw_get_colour", &index));
    ScriptValue result = Call("draw_get_colour", nullptr, {});
    EXPECT_EQ(result.real, double(0xFF0000));
}

TEST_F(StartedGame, WithoutAnOptionsChunkTheKeptOptionBitsAreSet) {
    Start(GameWith(""));
    for (int bit : {4, 9, 10, 11, 12, 13, 14, 16, 18}) EXPECT_TRUE(g_Options.bits & (1u << bit)) << "bit " << bit;
    for (int bit : {0, 1, 2, 3, 5, 6, 7, 8, 15, 17, 20, 21, 22, 23}) EXPECT_FALSE(g_Options.bits & (1u << bit)) << bit;
    EXPECT_TRUE(g_Options.showCursor);
    EXPECT_TRUE(g_Options.altEnterSwitchesFullScreen);
}

// With the freeze option the frame body stops before the instances move while the window is
// inactive; without it, or with the window active, they move.
TEST_F(StartedGame, TheFreezeOptionStopsTheGameWhileTheWindowIsInactive) {
    Start(GameWith(R"({"tag": "OPTN", "bit_names": ["show_cursor", "freeze_inactive"]},)"));
    ASSERT_TRUE(g_Options.freezeWhenInactive);
    CInstance* box = TheInstance();
    ASSERT_NE(box, nullptr);
    box->SetHspeed(4);
    const float start = box->x;

    g_Window.focus = false;
    Run_FrameBody();
    EXPECT_EQ(box->x, start);

    g_Window.focus = true;
    Run_FrameBody();
    EXPECT_EQ(box->x, start + 4);

    g_Options.freezeWhenInactive = false;
    g_Window.focus = false;
    Run_FrameBody();
    EXPECT_EQ(box->x, start + 8);
    g_Window.focus = true;
}

// "splash.png" beside the game is drawn over the window, letterboxed to its shape: a 64 × 32 image
// in a 640 × 480 window leaves 80 rows black above and below it.
TEST_F(StartedGame, TheSplashBesideTheGameIsDrawnLetterboxed) {
    std::vector<uint8_t> red(64 * 32 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
    const std::vector<uint8_t> png = BuiltinImages_EncodePNG(red.data(), 64, 32);
    std::ofstream(m_dir / "splash.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    Start(GameWith(kOptions));

    ASSERT_TRUE(Start_Frame());
    Draw_Clear(0xFF000000u);
    Splash_Draw(0);
    EXPECT_EQ(GR_GetPixel(320, 240) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(GR_GetPixel(320, 60) & 0xFFFFFFu, 0u);
    EXPECT_EQ(GR_GetPixel(320, 420) & 0xFFFFFFu, 0u);
    EXPECT_EQ(GR_GetPixel(5, 100) & 0xFFFFFFu, 0x0000FFu);
    End_Frame(false);
    Splash_Draw(-1);
}

// A controller plugged in while the game runs reaches slot 0 through the window's device-change
// message, and the frame's input update reads it.
TEST_F(StartedGame, APluggedControllerIsFoundThroughTheWindowAndRead) {
    Start(GameWith(kOptions));
    const int64_t pad = HostPads_AttachVirtual(true, 0, 0, 0);
    ASSERT_GE(pad, 0);
    HostPads_SetVirtualButton(pad, 0, true);
    Window_ProcessMessages();
    IO_Update();
    EXPECT_EQ(Call("gamepad_is_connected", nullptr, {ScriptValue::Real(0)}).real, 1);
    EXPECT_EQ(Call("gamepad_button_check", nullptr, {ScriptValue::Real(0), ScriptValue::Real(32769)}).real, 1);
    HostPads_DetachVirtual(pad);
    Window_ProcessMessages();
    EXPECT_EQ(Call("gamepad_is_connected", nullptr, {ScriptValue::Real(0)}).real, 0);
}

// The registration loads the high scores from the save area; shutdown writes them back once
// an insertion changed them.
TEST_F(StartedGame, HighScoresComeFromTheSaveAreaAndGoBackAtShutdown) {
    const fs::path file = m_dir / "save" / "StartUpTest" / "hiscore.dat";
    fs::create_directories(file.parent_path());
    // "ab" with 42, then nine entries without a name.
    std::vector<uint8_t> bytes = {'H', 'I', 'S', 'C', 92, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0xF0, 0xF0, 42, 0, 0, 0};
    bytes.resize(92, 0);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Start(GameWith(kOptions));
    ASSERT_NE(HighScore_GetName(1), nullptr);
    EXPECT_STREQ(HighScore_GetName(1), "ab");
    EXPECT_EQ(HighScore_GetValue(1), 42);
    EXPECT_EQ(HighScore_GetName(2), nullptr);

    HighScore_Add("cd", 50);
    HighScore_Save();  // as shutdown does
    std::ifstream written(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(written)), {});
    EXPECT_EQ(text.substr(0, 4), "HISC");
    EXPECT_NE(text.find("cd"), std::string::npos);
    EXPECT_NE(text.find("ab"), std::string::npos);
}

// A game with the object model under the collection seam (or without it): after a few frames two
// objects are made that nothing holds.
class CollectionSeam : public StartedGame {
protected:
    void TearDown() override {
        unsetenv("RUNNER_TEST_COLLECT");
        HostTestSeams_Reload();
        StartedGame::TearDown();
    }

    struct Made {
        uint32_t collections;
        int32_t objectsAdded;
    };

    Made MakeTwoLooseObjects(const char* seam) {
        if (seam) setenv("RUNNER_TEST_COLLECT", seam, 1);
        HostTestSeams_Reload();
        std::string game = GameWith(kOptions);
        game.replace(game.find(R"("room_order")"), 0, R"("flag_names": ["show_cursor", "object_model"], )");
        Start(game);
        EXPECT_TRUE(GC_IsEnabled());
        for (int frame = 0; frame < 3; ++frame) Run_FrameBody();
        GC_WaitForThread();
        const uint32_t collections = GC_CollectionNumber();
        const int32_t live = g_ObjectTable.count;
        VLObjectBase_Alloc(2, VALUE_UNSET, false);
        VLObjectBase_Alloc(2, VALUE_UNSET, false);
        return {GC_CollectionNumber() - collections, g_ObjectTable.count - live};
    }
};

// Under the seam a collection runs before every object is made, so the first loose object is gone
// by the time the second one is made.
TEST_F(CollectionSeam, CollectsBeforeEveryObjectIsMade) {
    const Made made = MakeTwoLooseObjects("every-allocation");
    EXPECT_EQ(made.collections, 2u);
    EXPECT_EQ(made.objectsAdded, 1);
}

// Without it objects wait for the collector's own steps.
TEST_F(CollectionSeam, WithoutTheSeamObjectsWaitForTheCollectorsSteps) {
    const Made made = MakeTwoLooseObjects(nullptr);
    EXPECT_EQ(made.collections, 0u);
    EXPECT_EQ(made.objectsAdded, 2);
}

// Without a game file the player chooses one in the open dialog; cancelling it ends the run with
// exit code 1.
TEST_F(StartedGame, WithoutAGameFileTheOpenDialogChoosesIt) {
    const fs::path file = m_dir / "chosen.win";
    ASSERT_NO_FATAL_FAILURE(WriteGameFile(GameWith(kOptions), file));
    std::vector<std::string> filters;
    HostDialog_SetTestHook([&](const HostDialogRequest& request, HostDialogAnswer& answer) {
        filters.push_back(request.filter);
        answer.ok = true;
        answer.text = file.string();
    });
    CommandLine_Parse({"runner"});
    m_started = true;
    Runner_PreStart();
    ASSERT_TRUE(Runner_StartUp(nullptr));
    EXPECT_EQ(g_LoadedGame.gameFile, file.string());
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_NE(filters[0].find("*.win"), std::string::npos);
    HostDialog_SetTestHook(nullptr);
}

TEST_F(StartedGame, CancellingTheOpenDialogEndsWithExitCodeOne) {
    HostDialog_SetTestHook([](const HostDialogRequest&, HostDialogAnswer& answer) { answer.ok = false; });
    CommandLine_Parse({"runner"});
    Runner_PreStart();
    g_ExitCode = 0;
    EXPECT_FALSE(Runner_StartUp(nullptr));
    EXPECT_EQ(g_ExitCode, 1);
    g_ExitCode = 0;
    HostDialog_SetTestHook(nullptr);
}

// Assets are found by name: the kinds in the lookup's order, then the constants, exactly as
// spelt; the type lookup tries objects first.
TEST_F(StartedGame, AssetsAreFoundByNameAndConstantsByTheirExactName) {
    std::string game = GameWith(kOptions);
    game.replace(game.find(R"({"name": "spr_box")"), 0,
                 R"({"name": "both", "width": 8, "height": 8, "frames": [{"page_entry": "TPAG#0"}]}, )");
    const std::string box = R"({"name": "obj_box", "sprite": 0})";
    game.replace(game.find(box), box.size(), box + R"(, {"name": "both", "sprite": 0})");
    Start(game);
    auto index = [this](const char* name) {
        ScriptValue name_;
        ScriptValue_SetString(&name_, name);
        ScriptValue result = Call("asset_get_index", nullptr, {name_});
        return result;
    };
    auto type = [this](const char* name) {
        ScriptValue name_;
        ScriptValue_SetString(&name_, name);
        return Call("asset_get_type", nullptr, {name_}).real;
    };
    EXPECT_EQ(index("both").real, 0) << "the sprite (0) comes before the object (1)";
    EXPECT_EQ(type("both"), 0) << "asset_object";
    EXPECT_EQ(index("spr_box").real, 1);
    EXPECT_EQ(type("spr_box"), 1);
    EXPECT_EQ(index("obj_box").real, 0);
    EXPECT_EQ(index("rm_test").real, 0);
    EXPECT_EQ(type("rm_test"), 3);
    EXPECT_EQ(index("c_red").real, 255);
    EXPECT_EQ(type("c_red"), -1);
    EXPECT_EQ(index("C_RED").real, -1);
    EXPECT_EQ(index("nothing").real, -1);
    EXPECT_EQ(type("nothing"), -1);
}

// A loaded game numbers its cameras as it made them: the default camera 0, the room views' cameras
// after it, and a script's cameras after those.
TEST_F(StartedGame, TheDefaultCameraIsZeroAndScriptCamerasFollowTheLoadedOnes) {
    Start(GameWith(kOptions));
    EXPECT_EQ(Call("camera_get_default", nullptr, {}).real, 0);
    int loaded = 0;
    for (int i = 0; i < g_CameraManager.Capacity(); ++i) {
        const CCamera* camera = g_CameraManager.Slot(i);
        if (camera && !camera->roomCopy) loaded = std::max(loaded, camera->GetID());
    }
    const double created = Call("camera_create", nullptr, {}).real;
    EXPECT_GT(created, loaded);
    EXPECT_LT(created, 64) << "ids stay near the cameras the game has";
}

// ---- hooks and service tables ------------------------------------------------------------------

// Every table's size is pinned, and every entry of a pinned table must stand in some area's hook
// rows, so that a new entry cannot escape the walk below.
static_assert(sizeof(RunHooks) == 1 * sizeof(void*), "a new entry of RunHooks: add it to its area's hook rows");
static_assert(sizeof(ErrorHooks) == 11 * sizeof(void*), "a new entry of ErrorHooks: add it to its area's hook rows");
static_assert(sizeof(CameraServices) == 7 * sizeof(void*),
              "a new entry of CameraServices: add it to its area's hook rows");
static_assert(sizeof(DrawServices) == 7 * sizeof(void*), "a new entry of DrawServices: add it to its area's hook rows");
static_assert(sizeof(D3DDisplayServices) == 2 * sizeof(void*),
              "a new entry of D3DDisplayServices: add it to its area's hook rows");
static_assert(sizeof(WindowInputSink) == 10 * sizeof(void*),
              "a new entry of WindowInputSink: add it to its area's hook rows");
static_assert(sizeof(InputServices) == 3 * sizeof(void*),
              "a new entry of InputServices: add it to its area's hook rows");
static_assert(sizeof(InstanceHooks) == 13 * sizeof(void*),
              "a new entry of InstanceHooks: add it to its area's hook rows");
static_assert(sizeof(RoomDrawServices) == 1 * sizeof(void*),
              "a new entry of RoomDrawServices: add it to its area's hook rows");
static_assert(sizeof(CurrentRoomServices) == 4 * sizeof(void*),
              "a new entry of CurrentRoomServices: add it to its area's hook rows");
static_assert(sizeof(RoomServices) == 5 * sizeof(void*), "a new entry of RoomServices: add it to its area's hook rows");
static_assert(sizeof(RuntimeHooks) == 14 * sizeof(void*),
              "a new entry of RuntimeHooks: add it to its area's hook rows");
static_assert(sizeof(SpriteHostServices) == 2 * sizeof(void*),
              "a new entry of SpriteHostServices: add it to its area's hook rows");
static_assert(sizeof(SurfaceRoomServices) == 3 * sizeof(void*),
              "a new entry of SurfaceRoomServices: add it to its area's hook rows");
static_assert(sizeof(ParticleDrawServices) == 5 * sizeof(void*),
              "a new entry of ParticleDrawServices: add it to its area's hook rows");
static_assert(sizeof(RoomParticleHooks) == 3 * sizeof(void*),
              "a new entry of RoomParticleHooks: add it to its area's hook rows");
static_assert(sizeof(PhysicsVariableHost) == 2 * sizeof(void*),
              "a new entry of PhysicsVariableHost: add it to its area's hook rows");

struct PinnedTable {
    const char* prefix;
    size_t entries;
};
const PinnedTable kPinnedTables[] = {
    {"g_RunHooks.", sizeof(RunHooks) / sizeof(void*)},
    {"g_ErrorHooks.", sizeof(ErrorHooks) / sizeof(void*)},
    {"g_CameraServices.", sizeof(CameraServices) / sizeof(void*) - 1},  // less its flag
    {"g_DrawServices.", sizeof(DrawServices) / sizeof(void*)},
    {"g_D3DDisplayServices.", sizeof(D3DDisplayServices) / sizeof(void*)},
    {"g_WindowInput.", sizeof(WindowInputSink) / sizeof(void*)},
    {"g_InputServices.", sizeof(InputServices) / sizeof(void*) - 1},  // less its flag
    {"g_InstanceHooks.", sizeof(InstanceHooks) / sizeof(void*)},
    {"g_RoomDrawServices.", sizeof(RoomDrawServices) / sizeof(void*)},
    {"g_CurrentRoomServices.", sizeof(CurrentRoomServices) / sizeof(void*)},
    {"g_RoomServices.", sizeof(RoomServices) / sizeof(void*)},
    {"g_RuntimeHooks.", sizeof(RuntimeHooks) / sizeof(void*)},
    {"g_SpriteHost.", sizeof(SpriteHostServices) / sizeof(void*)},
    {"g_SurfaceRoomServices.", sizeof(SurfaceRoomServices) / sizeof(void*)},
    {"g_ParticleDraw.", sizeof(ParticleDrawServices) / sizeof(void*)},
    {"g_RoomParticleHooks.", sizeof(RoomParticleHooks) / sizeof(void*)},
    {"g_PhysicsVariableHost.", sizeof(PhysicsVariableHost) / sizeof(void*)},
};

// Entries that stay empty until a later issue brings their owner, with its title.
const std::map<std::string, std::string> kHooksOfLaterIssues = {};

// The hook list is the union of every area's hook rows.
TEST_F(StartedGame, EveryHookAndServiceIsInstalledExceptThoseOfLaterIssues) {
    Start(GameWith(kOptions));
    std::string empty;
    std::set<std::string> seen;
    for (const AreaModule* module : Runner_Modules()) {
        for (const HookSlot& hook : module->hooks) {
            EXPECT_TRUE(seen.insert(hook.name).second) << hook.name << " stands in two areas' rows";
            const bool installed = hook.installed();
            auto later = kHooksOfLaterIssues.find(hook.name);
            if (later == kHooksOfLaterIssues.end()) {
                if (!installed) empty += std::string("    ") + module->name + ": " + hook.name + "\n";
            } else {
                EXPECT_FALSE(installed) << hook.name << " is installed now: take it off the list of \"" << later->second
                                        << "\"";
            }
        }
    }
    for (const auto& [name, issue] : kHooksOfLaterIssues) EXPECT_TRUE(seen.count(name)) << "no such hook: " << name;
    EXPECT_TRUE(empty.empty()) << "empty after start-up:\n" << empty;
    for (const PinnedTable& table : kPinnedTables) {
        const size_t listed = static_cast<size_t>(std::count_if(
            seen.begin(), seen.end(), [&](const std::string& name) { return name.rfind(table.prefix, 0) == 0; }));
        EXPECT_EQ(listed, table.entries) << "entries of " << table.prefix << " in the areas' hook rows";
    }
}

// The constants and built-in variables that areas list in their module rows reach scripts after the
// program's own start-up: a script's by-name reads find them, every row stands in the registry with
// its own accessors, and no name stands in two areas' rows.
TEST_F(StartedGame, ScriptsSeeTheConstantsAndBuiltinVariablesOfTheModulesRows) {
    Start(GameWith(kOptions));
    auto text = [](const char* value) {
        ScriptValue out;
        ScriptValue_SetString(&out, value);
        return out;
    };
    EXPECT_EQ(Call("asset_get_index", nullptr, {text("vk_left")}).real, 37) << "a constant of the input rows";
    EXPECT_EQ(Call("asset_get_index", nullptr, {text("ev_user15")}).real, 25) << "a constant of the object rows";
    EXPECT_EQ(Call("variable_global_get", nullptr, {text("room_width")}).real, 640) << "a variable of the room rows";
    CInstance* instance = TheInstance();
    ASSERT_NE(instance, nullptr);
    const ScriptValue id = ScriptValue::Real(instance->id);
    EXPECT_EQ(Call("variable_instance_get", instance, {id, text("path_index")}).real, -1) << "the path rows";
    EXPECT_EQ(Call("variable_instance_get", instance, {id, text("x")}).real, 100) << "the variable area's own rows";

    std::map<std::string, std::string> owner;
    for (const AreaModule* module : Runner_Modules()) {
        for (const BuiltinVariableTable* table : module->variables) {
            for (const BuiltinVariableRow& row : *table) {
                auto [at, fresh] = owner.emplace(row.name, module->name);
                EXPECT_TRUE(fresh) << row.name << " has rows in " << at->second << " and " << module->name;
                const int32_t builtin = Variable_FindBuiltin(row.name);
                ASSERT_GE(builtin, 0) << row.name << " of " << module->name << " is in no group's order";
                EXPECT_EQ(Variable_BuiltinEntry(builtin).getter, row.getter) << row.name;
                EXPECT_EQ(Variable_BuiltinEntry(builtin).setter, row.setter) << row.name;
            }
        }
        if (!module->constants) continue;
        for (const ConstantRow& row : *module->constants) {
            if (row.when != ConstantCondition::Always) continue;
            const ScriptValue* value = Constant_FindExact(row.name);
            ASSERT_NE(value, nullptr) << row.name << " of " << module->name;
            EXPECT_EQ(value->real, row.value) << row.name;
        }
    }
}

// Every chunk tag has one receiver, from one area's rows, and start-up leaves that receiver in place.
TEST_F(StartedGame, EveryChunkTagHasExactlyOneReceiverAfterStartUp) {
    ASSERT_TRUE(Runner_PreStart());
    std::map<std::string, std::string> owner;
    for (const AreaModule* module : Runner_Modules()) {
        for (const ChunkRow& row : module->chunks) {
            ASSERT_EQ(std::strlen(row.tag), 4u) << module->name;
            auto [at, fresh] = owner.emplace(row.tag, module->name);
            EXPECT_TRUE(fresh) << row.tag << " has rows in " << at->second << " and " << module->name;
            uint32_t tag = 0;
            std::memcpy(&tag, row.tag, 4);
            EXPECT_EQ(GameFile_Receiver(tag), row.receive) << row.tag << " of " << module->name;
        }
    }
    // The chunks a game file of either model carries.
    for (const char* tag :
         {"GEN8", "OPTN", "LANG", "EXTN", "SOND", "AGRP", "SPRT", "BGND", "PATH", "SCPT", "GLOB", "SHDR", "FONT",
          "TMLN", "OBJT", "ROOM", "TPAG", "TGIN", "CODE", "VARI", "FUNC", "STRG", "TXTR", "AUDO", "EMBI"}) {
        EXPECT_TRUE(owner.count(tag)) << tag << " has no area's receiver";
    }
    Function_FreeAll();
}

}  // namespace

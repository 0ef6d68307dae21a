// Starts the runner in this process on data files that the data-file tool writes, as a game starts
// it, and checks what start-up leaves behind: every built-in name a game calls is registered in its
// group's order, every hook and service entry whose owner exists is installed, and the options of
// the data file are acted on.
#include "Files/Runner/StartUp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Files/Base/ErrorHooks.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Font/FontServices.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Win32/Window.h"
#include "Files/Graphics/Win32/WindowMapping.h"
#include "Files/Graphics_API/WinMetro/Graphics_PresentM.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Object/Instance.h"
#include "Files/Option/Options.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFileOptions.h"
#include "Files/Run/GameLoad.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Run/SavedGame.h"
#include "Files/Runner/BuiltinNamesTesting.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/RunState.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Variable/Variable_PhysicsGroup.h"
#include "tools/gamedata/GameData.h"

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

class StartedGame : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("startup_test_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "save");
        setenv("XDG_DATA_HOME", (m_dir / "save").c_str(), 1);
    }

    void TearDown() override {
        if (m_started) {
            if (g_RunHooks.endGame) g_RunHooks.endGame();
            IO_End();
            Window_PostQuit();
            Runner_Shutdown();
            Runner_ResetGameState();
        }
        CommandLine_ResetForTests();
        fs::remove_all(m_dir);
    }

    // Starts a game life on the description, as the program does before its main loop.
    void Start(const std::string& description) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(GameData_Build(description, bytes, error)) << error;
        const fs::path file = m_dir / "game.win";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        CommandLine_Parse({"runner", "-game", file.string()});
        m_started = true;
        Runner_PreStart();
        ASSERT_TRUE(Runner_StartUp(nullptr));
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

    fs::path m_dir;
    bool m_started = false;
};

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
    {"Shaders..", kShadersNames, true},
    {"Velunor..", kVelunorNames, true},
};

// Names of the lists above whose built-ins a later issue brings, with that issue's title. A name
// that becomes registered must leave this list. Groups that register nothing yet, and so have no
// names above: "HighScore.." and "Gamepad.." (Gamepads and joysticks on SDL2, dialogs, OS information
// and URLs, the high-score table), "Action.." (The game and misc built-in groups in their order, the
// action library), "3D.." (3D: immediate primitives and solid shapes, models and the graphics
// recorder), "Particle.." (Particle types, systems and emitters), "Sound.." (The audio core),
// "Physics.." (Physics on Box2D 2.4), "Buffers.." (Buffers and the sounds made from them),
// "Networking.." (Networking: sockets and the runner's packet framing), and in "Velunor.." the
// maker's platform names (Platform built-ins: the maker's registration group and unsupported names).
const char* const kHouseIssue =
    "The house before it doubles: a host library that owns the platform, built-ins declared in tables, module state that resets, and a first run that a newcomer can follow";
const char* const kShadersIssue =
    "Game shaders on OpenGL, vertex buffers and the GPU-state built-ins";
const char* const kShellServicesIssue =
    "Gamepads and joysticks on SDL2, dialogs, OS information and URLs, the high-score table, the resource group and asset lookup";
const char* const kGroupsIssue =
    "The game and misc built-in groups in their order, the action library, the interaction built-ins, the animated GIF writer";
const char* const kPlatformIssue =
    "Platform built-ins: the maker's registration group and unsupported names, extensions and DLL calls on shared objects, OS, URL, clipboard and window built-ins, achievements, cloud, analytics, push and the pause event";
const char* const kNetworkingIssue =
    "Networking: sockets and the runner's packet framing, servers, network built-ins and events, reliable UDP, the runner handshake and WebSocket, HTTP requests on libcurl";

const std::map<std::string, std::string> kLaterIssues = {
    {"http_post_string", kNetworkingIssue}, {"http_get", kNetworkingIssue}, {"http_get_file", kNetworkingIssue},
    {"http_request", kNetworkingIssue}, {"http_get_request_crossorigin", kNetworkingIssue},
    {"http_set_request_crossorigin", kNetworkingIssue},
    {"sound_name", kShellServicesIssue}, {"sound_exists", kShellServicesIssue},
    {"sound_get_name", kShellServicesIssue}, {"sound_get_kind", kShellServicesIssue},
    {"sound_get_preload", kShellServicesIssue}, {"sound_discard", kShellServicesIssue},
    {"sound_restore", kShellServicesIssue}, {"sound_add", kShellServicesIssue},
    {"sound_replace", kShellServicesIssue}, {"sound_delete", kShellServicesIssue},
    {"audio_delete", kShellServicesIssue}, {"asset_get_index", kShellServicesIssue},
    {"asset_get_type", kShellServicesIssue},
    {"external_define", kPlatformIssue}, {"external_call", kPlatformIssue}, {"external_free", kPlatformIssue},
    {"external_define0", kPlatformIssue}, {"external_call0", kPlatformIssue},
    {"external_define1", kPlatformIssue}, {"external_call1", kPlatformIssue},
    {"external_define2", kPlatformIssue}, {"external_call2", kPlatformIssue},
    {"external_define3", kPlatformIssue}, {"external_call3", kPlatformIssue},
    {"external_define4", kPlatformIssue}, {"external_call4", kPlatformIssue},
    {"external_define5", kPlatformIssue}, {"external_call5", kPlatformIssue},
    {"external_define6", kPlatformIssue}, {"external_call6", kPlatformIssue},
    {"external_define7", kPlatformIssue}, {"external_call7", kPlatformIssue},
    {"external_define8", kPlatformIssue}, {"external_call8", kPlatformIssue}, {"window_handle", kPlatformIssue},
    {"window_device", kPlatformIssue}, {"set_program_priority", kPlatformIssue},
    {"set_application_title", kPlatformIssue}, {"clipboard_has_text", kPlatformIssue},
    {"clipboard_set_text", kPlatformIssue}, {"clipboard_get_text", kPlatformIssue},
    {"extension_get_string", kPlatformIssue},
    {"show_debug_message", kGroupsIssue}, {"show_debug_overlay", kGroupsIssue}, {"debug_event", kGroupsIssue},
    {"gif_add_surface", kGroupsIssue}, {"gif_save", kGroupsIssue}, {"gif_save_buffer", kGroupsIssue},
    {"gif_open", kGroupsIssue},
    {"shader_set", kShadersIssue}, {"shader_get_name", kShadersIssue}, {"shader_reset", kShadersIssue},
    {"shader_current", kShadersIssue}, {"shader_get_uniform", kShadersIssue},
    {"shader_get_sampler_index", kShadersIssue}, {"shader_set_uniform_i", kShadersIssue},
    {"shader_set_uniform_i_array", kShadersIssue}, {"shader_set_uniform_f", kShadersIssue},
    {"shader_set_uniform_f_array", kShadersIssue}, {"shader_set_uniform_matrix", kShadersIssue},
    {"shader_set_uniform_matrix_array", kShadersIssue}, {"shader_is_compiled", kShadersIssue},
    {"shaders_are_supported", kShadersIssue}, {"texture_set_stage", kShadersIssue},
    {"texture_get_texel_width", kShadersIssue}, {"texture_get_texel_height", kShadersIssue},
};

// Groups that register all their names but not yet in the listed order, with the issue that puts
// them in order. A group that comes in order must leave this list.
const std::map<std::string, std::string> kOrderLaterIssues = {
    {"Game..", kGroupsIssue}, {"Misc..", kGroupsIssue},
    {"Resource..", kShellServicesIssue}, {"Velunor..", kHouseIssue},
};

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
                EXPECT_EQ(index, -1) << name << " is registered now: take it off the list of \"" << later->second << "\"";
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
            EXPECT_FALSE(outOfOrder.empty()) << group.line << " is in order now: take it off the list of \""
                                             << orderLater->second << "\"";
        } else {
            for (const std::string& pair : outOfOrder) ADD_FAILURE() << group.line << " registers " << pair;
        }
        if (highest >= 0) {
            if (!orderPending && previousInOrder) {
                EXPECT_GT(lowest, previousGroupEnd) << group.line << " starts before " << previousGroup << " ends";
            }
            previousGroupEnd = highest;
            previousGroup = group.line;
            previousInOrder = !orderPending;
        }
    }
    std::string text;
    for (const std::string& name : missing) text += "    {\"" + name + "\", \"\"},\n";
    EXPECT_TRUE(missing.empty()) << missing.size() << " names a game cannot reach:\n" << text;
}

}  // namespace

#include "Files/Runner/StartUp.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Files/timeline/TimeLine_Module.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Base/RunnerVersion.h"
#include "Files/Background/Background.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/Profiler.h"
#include "Files/Extension/Extension_Main.h"
#include "Files/File/BinaryFile.h"
#include "Files/File/FileSystem.h"
#include "Files/File/LoadSave.h"
#include "Files/File/Process.h"
#include "Files/File/TextFile.h"
#include "Files/Debug/OverlayDraw.h"
#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Font/FontServices.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Graphics/Function_Camera.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Splash.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/OS/Achievement.h"
#include "Files/OS/Push.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/IO_Gestures.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"
#include "Files/IO/Joystick.h"
#include "Files/Networking/NetTable.h"
#include "Files/Collision/CollisionTreeServices.h"
#include "Files/Object/ObjectServices.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Room/RoomChunk.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomTable.h"
#include "Files/Language/Language.h"
#include "Files/Option/Options.h"
#include "Files/Particle/ParticleServices.h"
#include "Files/Path/Path_Main.h"
#include "Files/Path/Path_Table.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameLoad.h"
#include "Files/Run/HighScore.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Run/SavedGame.h"
#include "Files/Runner/CommandLine.h"
#include "Files/File/Folders.h"
#include "Files/Runner/Functions.h"
#include "Files/Runner/Modules.h"
#include "Files/Runner/RunState.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Dialog/Dialog.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/Image/Image.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Steam/SteamCore.h"
#include "Files/Support/Support_Stream.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Globals.h"
#include "Files/Variable/Variable_Groups.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "host/dialog/MessageBox.h"
#include "host/gpu/GpuWindow.h"
#include "host/os/RunSeams.h"
#include "host/window/Window.h"
#include "Files/javascript/JavaScript_Module.h"
#include "Files/Variable/Function_GameVariables.h"

namespace {

constexpr int kDefaultWindowWidth = 640;
constexpr int kDefaultWindowHeight = 480;
// The largest back buffer any device is asked for at start: a side no larger than the device layer's
// own texture bound (the device's reported largest side is applied when it is made), and no more
// pixels than the largest screens show (7680 x 4320). A header asking for more starts at the
// window's size, which creation fitted to the screen.
constexpr int kLargestBackBufferSide = 16384;
constexpr int64_t kLargestBackBufferPixels = int64_t{7680} * 4320;

void ReportAllocationFailure(const char* text, int) { Error_Fatal("%s", text); }

void OutOfMemoryDialog(const char* text, const char* caption) {
    if (!g_Headless) HostDialog_MessageBox(caption, text);
}

struct PrepareStep {
    const char* line;
    bool (*run)();
    const char* failure;
};

bool PrepareConstants() {
    const GameOptions& o = g_Options;
    return Code_Constant_Prepare(o.constantNames.data(), o.constantValues.data(),
                                 static_cast<int32_t>(o.constantNames.size()));
}

bool PrepareScripts() {
    const auto& code = g_GameData.globalCode;
    return Script_Prepare(code.data(), static_cast<int32_t>(code.size()));
}

}  // namespace

bool Runner_PreStart() {
    MemoryManager_SetFailureCallback(ReportAllocationFailure);
    MemoryManager_SetOutOfMemoryDialog(OutOfMemoryDialog);
    Timing_Init();
    // The constants of the model the previous game life used (none yet: the older one).
    Runner_RegisterConstants(Game_IsNewerModel(), g_CommandLine.steam || g_CommandLine.launched);
    Window_ResetState();
    Run_InitState();
    Variable_InitBuiltins(Runner_Modules());
    // Every area's chunk receivers, hooks and services.
    Runner_InstallModules(Runner_StartOptions());
    Function_AddTable(Camera_Builtins);
    Function_MarkPreStartCount();
    Window_ProcessMessages();
    return true;
}

bool Runner_StartUp(CompiledGameFiller filler) {
    DebugConsole->Output("Create Error Form\n");
    g_ErrorForm = ErrorForm{};
    DebugConsole->Output(
        "\n***************************************\n*     Velunor Runner v%d.%d(%d)[r%d]    *\n"
        "***************************************\t \n",
        kRunnerVersionMajor, kRunnerVersionMinor, kRunnerVersionBuild, kRunnerRevision);
    Thread_MarkMainThread();

    if (!RunnerLoadGame(filler)) return false;
    if (g_CommandLine.physicsAssertHandler) Physics_InstallAssertHandler();
    Variable_InitWorkingDirectory(g_LoadedGame.gameFile);
    g_RunState.startWallTime = static_cast<int64_t>(std::time(nullptr));

    DebugConsole->Output("Get Resolution\n");
    if (!Code_Load()) {
        ReleaseConsole->Output("Failed to load the game\n");
        g_ExitCode = 1;
        return false;
    }
    const GameHeader& header = g_LoadedGame.header;
    LoadSave_SetProjectName(header.projectName ? header.projectName : "");
    LoadSave_SetRoamingSaveArea((header.flags & kHeaderRoamingSave) != 0);
    if (g_CommandLine.launched && !g_CommandLine.launchSaveDirectory.empty()) {
        LoadSave_SetSaveDirectory(g_CommandLine.launchSaveDirectory.c_str());
        LoadSave_SetParentSaveDirectory(g_CommandLine.launchParentSaveDirectory.c_str());
    } else {
        LoadSave_SetParentSaveDirectory(nullptr);
    }
    if (header.flags & kHeaderSteam) g_CommandLine.steam = true;
    if (g_CommandLine.launched) g_CommandLine.steam = true;
    // The constants were registered before the header was read: external calls that the header
    // forbids take their constants with them.
    if (g_CommandLine.steam) {
        Constant_Remove("dll_cdecl");
        Constant_Remove("dll_stdcall");
    }
    GR_D3D_SetNewerModel(header.NewerModel());
    g_InputServices.newerModel = header.NewerModel();
    // A game with the object model runs its camera and layer scripts as the global object.
    g_CameraServices.globalObjectRunsScripts = (header.flags & kHeaderObjectModel) != 0;
    Dialog_SetCaption(header.displayName);
    int width = header.windowWidth >= 1 ? header.windowWidth : kDefaultWindowWidth;
    int height = header.windowHeight >= 1 ? header.windowHeight : kDefaultWindowHeight;
    g_RunState.headerWindowWidth = width;
    g_RunState.headerWindowHeight = height;

    DebugConsole->Output("Create Window\n");
    g_WindowSettings.headerFlags = header.flags;
    g_WindowSettings.displayName = header.displayName ? header.displayName : "";
    g_WindowSettings.showCursor = g_Options.showCursor;
    g_WindowSettings.allowFullscreenSwitch = g_Options.altEnterSwitchesFullScreen;
    HostWindow_ChooseDriver(g_Headless);
    HostWindow_InitVideo();
    host::gpu::GpuWindow_PrepareAttributes();
    Window_Create(width, height);
    // The game's gamepad option (bit 2 of the header's option word) lets controllers be read.
    g_GamepadServices.gamepadOption = (header.optionWord & 4) != 0;
    Gamepad_Init(!g_CommandLine.noDirectInput);

    DebugConsole->Output("Init Graphics\n");
    if (!Game_InitGraphics()) {
        g_ExitCode = 1;
        return false;
    }
    Draw_InitState();
    Surface_InstallServices();
    RoomDraw_InstallServices();
    OverlayDraw_InstallServices();
    DebugConsole->Output("IO Init\n");
    // A player who asked to record or replay input would otherwise play a game nobody records, or
    // one that ignores the recording.
    if (!IO_Init()) {
        g_ExitCode = kCommandLineUsageExitCode;
        return false;
    }
    DebugConsole->Output("Process Messages\n");
    Window_ProcessMessages();
    DebugConsole->Output("Splash!\n");
    Splash_Show();
    DebugConsole->Output("Start Frame\n");
    DebugConsole->Output("Part Create Textures\n");
    Particle_CreateShapeTextures();
    DebugConsole->Output("Debug Init Remote Interface\n");
    Debug_InitRemoteInterface();
    DebugConsole->Output("VM Init\n");
    DebugConsole->Output("Create Score Form\n");
    DebugConsole->Output("Create Load Form\n");
    DebugConsole->Output("Do The Work\n");
    if (!PrepareGame()) {
        g_ExitCode = 1;
        return false;
    }
    return true;
}

bool Game_InitGraphics() {
    const GameOptions& o = g_Options;
    if (o.changeDisplayMode) {
        static const int kSizes[][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
        static const int kRates[] = {60, 70, 85, 100, 120};
        int w = -1, h = -1, hz = -1, bits = -1;
        if (o.resolution >= 1 && o.resolution <= 6) {
            w = kSizes[o.resolution - 1][0];
            h = kSizes[o.resolution - 1][1];
        }
        if (o.frequency >= 1 && o.frequency <= 5) hz = kRates[o.frequency - 1];
        if (o.colourDepth == 1) bits = 16;
        if (o.colourDepth == 2) bits = 32;
        Display_ChangeSettings(w, h, hz, bits);
    }
    DebugConsole->Output("GR_D3D_Init()\n");
    // Without a display the device draws off-screen on its own context.
    void* window = (g_Headless || HostWindow_OffscreenChosen()) ? nullptr : HostWindow_Native();
    uint32_t flags = g_LoadedGame.header.flags;
    if (o.interpolate) flags |= DisplayFlag_Interpolate;
    // The back buffer starts at the header's size; one larger than a screen shows, or than any device
    // can draw to, starts at the window's size instead, which creation fitted to the screen.
    int width = g_RunState.headerWindowWidth, height = g_RunState.headerWindowHeight;
    const bool tooLarge = width > kLargestBackBufferSide || height > kLargestBackBufferSide ||
                          int64_t{width} * height > kLargestBackBufferPixels;
    if (tooLarge && g_DisplayInfo.backBufferWidth > 0 && g_DisplayInfo.backBufferHeight > 0) {
        width = g_DisplayInfo.backBufferWidth;
        height = g_DisplayInfo.backBufferHeight;
    }
    if (!GR_D3D_Init(window, width, height, flags)) return false;
    DebugConsole->Output("Background_InitTextures()\n");
    Background_InitTextures();
    DebugConsole->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    GR_D3D_FinishInit();
    return true;
}

bool PrepareGame() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    Path_Free();
    Font_Init();
    Background_Init();
    TimeLine_Init();
    // A loaded game numbers its cameras from 0: the default camera first, then the room views'.
    g_CameraManager.Clear();
    g_CameraManager.SetSearchStart(0);
    g_DefaultCameraId = g_CameraManager.CreateCamera()->GetID();
    if (!LoadGameData()) {
        ReleaseConsole->Output("Failed to load the game\n");
        return false;
    }
    // The textures of the assets the load pass read.
    Sprite_InitTextures();
    Background_InitTextures();
    Room_LoadOrder(g_LoadedGame.header);
    g_GameRestartSettings.newerModel = Game_IsNewerModel();
    g_GameRestartSettings.debugBuild = (g_LoadedGame.header.debugFlag & 1) != 0;
    Variable_InitGlobalFlags();
    DebugConsole->Output("PrepareGame()\n");
    if (!Game_Prepare()) return false;
    // The overlay's views as the command line and the options asked; the profiler of builds that
    // allow it, writing reports when -profiledump names a file.
    g_DebugOverlayFlags = static_cast<int32_t>(g_CommandLine.debugOverlay);
    if (g_LoadedGame.header.debugFlag == 0) {
        g_Profiler.Init(g_CommandLine.profileDumpFile.c_str(), g_CommandLine.profileDumpCount);
    }
    DebugConsole->Output("Run_Start\n");
    Run_Game();
    Audio_PostSystemStatus();
    return true;
}

bool Game_Prepare() {
    static const PrepareStep kSteps[] = {
        {"Extension_Prepare() \n", Extension_Prepare, "Failed to prepare extension packages."},
        {"Code_Constant_Prepare() \n", PrepareConstants, "Failed to define the constants."},
        {"Script_Prepare() \n", PrepareScripts, "Failed to compile the scripts."},
        {"TimeLine_Prepare() \n", TimeLine_Prepare, "Failed to compile the actions in the time lines."},
        {"Object_Prepare() \n", ObjectServices_PrepareGame, "Failed to compile the actions in the objects."},
        {"Room_Prepare() \n", Room_Prepare, "Failed to compile the actions in the objects."},
        {"Sound_Prepare() \n", SoundHardware_PrepareGame, "Failed to prepare the sounds."},
    };
    for (const PrepareStep& step : kSteps) {
        DebugConsole->Output("%s", step.line);
        if (!step.run()) {
            Dialog_MessageBox(step.failure);
            return false;
        }
    }
    DebugConsole->Output("InitGraphics() \n");
    DebugConsole->Output("Finished PrepareGame() \n");
    return true;
}

void Run_Game() {
    bool starting = !g_RunState.running;
    g_RunState.running = true;
    g_RunState.waitingForDebugger = false;
    Window_ProcessMessages();
    // The banner comes before the first room starts: a headless run ends right after that room's
    // creation code, and its log must show that the main loop was reached.
    ReleaseConsole->Output("**********************************.\n");
    ReleaseConsole->Output("Entering main loop.\n");
    ReleaseConsole->Output("**********************************.\n");
    if (starting) Run_StartGameAndEnterLoop();
}

bool Splash_IsAvailable() {
    return (g_LoadedGame.header.flags & kHeaderSplash) != 0 || LoadSave_BundleFileExists("splash.png");
}

void Splash_Show() {
    if (g_Headless || !Splash_IsAvailable()) return;
    const bool interpolation = GR_GetTextureInterpolation();
    GR_SetTextureInterpolation(true);
    // Five frames; from the second on each stays half a second, about two seconds in all.
    for (int pass = 0; pass < 5; ++pass) {
        Start_Frame();
        Draw_Clear(0xFF000000u);
        Splash_Draw(pass);
        if (pass > 0) Timing_Sleep(500000);
        End_Frame(true);
        Window_ProcessMessages();
    }
    GR_SetTextureInterpolation(interpolation);
    Splash_Draw(-1);
}

void Runner_Shutdown() {
    g_Profiler.DumpAtExit();
    g_Profiler.Shutdown();
    Gestures_Shutdown();
    GC_FreeAll();
    // The object model's prototypes and wrappers were among the objects just freed: the next game
    // in this process makes its own.
    JavaScript_Reset();
    Ds_FreeAll();
    GC_Reset();
    Network_Shutdown();
    Steam_Shutdown();
    Achievement_OnShutdown();
    Push_FreeNotifications();
    HighScore_Save();
    Constant_FreeAll();
    Function_FreeAll();
    MotionGrid_FreeAll();
    Room_Free();
    Instance_DeleteAll();
    ObjectServices_FreeGame();
    Particle_Shutdown();
    Sprite_Free();
    Background_Shutdown();
    TexturePages_Free();
    Script_FreeAll(true);
    Variable_FreeBuiltins();
    Font_Shutdown();
    Text_Shutdown();
    File_CloseAllBinary();
    TimeLine_FreeAll();
    Code_FreeAll();
    Game_FreeData();
    Language_Free();
    SoundHardware_FreeGame();
    GR_FreeResources();
    GR_Shutdown();
    Window_Destroy();
    Buffer_FreeAll();
}

void Runner_ResetGameState() {
    GameState_ClearQueue();
    GameValues_Free();
    Variable_FreeWorkingDirectory();
    g_CommandLine.gameFile.reset();
    g_CommandLine.firstRun = false;
    Platform_ResetGameDirectory();
    g_RunState.headerWindowWidth = -1;
    g_RunState.headerWindowHeight = -1;
    g_RunState.running = false;
    g_GlobalObject = nullptr;
    HostWindow_DiscardMessages();
}

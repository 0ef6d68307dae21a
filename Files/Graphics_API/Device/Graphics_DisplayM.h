#pragma once
// The device, the swap chain on the game window and the display modes. Everything else in the back
// end reaches the device through this state and does nothing while there is no device.

#include <cstdint>
#include <string>

// Initialisation flags (from the game's options).
enum : uint32_t {
    DisplayFlag_StartFullscreen = 1,
    DisplayFlag_VSync = 2,
    DisplayFlag_Interpolate = 8,
    DisplayFlag_KeepAspect = 0x10,
    DisplayFlag_NoBorder = 0x4000,
};

struct D3DDisplayState {
    bool hasDevice = false;
    int featureLevel = 0;
    bool hasSwapChain = false;
    void* window = nullptr;  // the SDL window handed over by the shell; null runs headless
    uint32_t flags = 0;
    int backBufferWidth = 0, backBufferHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    int requestedWidth = -1, requestedHeight = -1;
    int preFullscreenWidth = -1, preFullscreenHeight = -1;
    int savedWindowedWidth = 0, savedWindowedHeight = 0;
    bool fullscreenWanted = false;
    bool fullscreenActive = false;
    bool fullscreenWindow = false;
    bool sameSize = false;
    bool resizing = false;
    bool deviceLost = false;
    bool displayReady = false;
    std::string adapterDescription;
    int displayWidth = 640, displayHeight = 480;
    uint32_t multisampleMask = 0;
    int multisampleCount = 0;
    bool vsync = false;
    bool windowShowPending = false;
    bool interpolateDefault = false;
    bool keepAspect = false;
};

extern D3DDisplayState g_D3DDisplay;

// What the display asks of the drawing above it when the back buffer or the device changes: the
// front end takes the new screen size, the vertex buffers drop their GPU buffers. Graphics' install
// fills both (GR_InstallBackEndServices); while one is unset that step is skipped.
struct D3DDisplayServices {
    int (*setScreenSize)(int width, int height) = nullptr;
    void (*releaseVertexBuffersGPU)() = nullptr;
};
extern D3DDisplayServices g_D3DDisplayServices;

// Result codes the check recognises.
constexpr uint32_t kResultDeviceRemoved = 0x887A0005u;
constexpr uint32_t kResultFail = 0x80004005u;

bool GR_D3D_InitDisplay(void* window, int width, int height, uint32_t flags);
void GR_D3D_CreateDevice();
void GR_D3D_CreateSwapChain(void* window, int width, int height, uint32_t flags);
bool GR_D3D_ResetDisplay();
void GR_D3D_ApplyDisplayMode();
void GR_D3D_ApplyWindowSize();
// The window took a new client size (a script's request, the player's resize, full screen on or
// off): the back buffer, the screen texture and the drawn screen size follow it, so the frame is
// drawn over the whole window at its new size.
void GR_D3D_FollowWindow(int width, int height, bool fullscreen);
void GR_D3D_RecoverDevice();
void GR_D3D_Shutdown();
void GR_D3D_ReleaseAll();
void GR_D3D_CheckResult(uint32_t result, const char* call, const char* file, int line);
void GR_D3D_SetMultisample(int samples);
void GR_D3D_SetVSync(bool on);
bool GR_D3D_ShadersSupported();
void GR_D3D_FinishInit();
void GR_D3D_PrepareForDialog();
void GR_D3D_RestartHook();
void GR_D3D_PostInit();

int GR_Window_GetWidth();
int GR_Window_GetHeight();
int Display_GetWidth();
int Display_GetHeight();
int Display_GetColourDepth();
int Display_GetFrequency();
int Display_GetMouseX();
int Display_GetMouseY();
bool Display_SetMousePosition(int x, int y);
bool Display_ChangeSettings(int width, int height, int frequency, int bits);
bool Display_TestSettings(int width, int height, int frequency, int bits);
bool Display_SetSize(int width, int height);
bool Display_SetColourDepth(int bits);
bool Display_SetFrequency(int hz);

// Modal messages of the back end (result check, texture too large). They go to the console until
// the shell installs its message box here.
extern void (*g_D3DMessageBox)(const char* text);
void GR_D3D_ShowMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

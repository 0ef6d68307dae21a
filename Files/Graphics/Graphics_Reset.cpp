// The draw, camera, window-mapping and presentation settings of a fresh program. The device, its
// textures and surfaces belong to whoever started the device and are left to its shutdown.
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/CameraViews.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Display.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/LightsFog.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics/Model3D.h"
#include "Files/Graphics/MatrixStack.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/ScreenSave.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Graphics_API/Device/BuiltinShadersM.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/Graphics_PresentM.h"
#include "Files/Graphics/Primitives3D.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/Graphics/Graphics_Module.h"

void Graphics_Reset() {
    Shader_FreeAll();
    VertexBuffer_FreeAll();
    RESTORE_START_UP(g_ByteBufferLookup);
    RESTORE_START_UP(g_DrawState);
    RESTORE_START_UP(Run_DrawEnabled);
    RESTORE_START_UP(g_DrawServices);
    RESTORE_START_UP(g_CameraServices);
    RESTORE_START_UP(g_DefaultCameraId);
    RoomViews_Reset();
    RESTORE_START_UP(g_GameDisplayMode);
    RESTORE_START_UP(Timing_SleepBased);
    RESTORE_START_UP(g_FogSettings);
    Light_Reset();
    RESTORE_START_UP(g_Projection);
    RESTORE_START_UP(g_FrustumPlanes);
    RESTORE_START_UP(g_MatrixStack);
    Model3D_FreeAll();
    RESTORE_START_UP(g_PrimitiveRecorder);
    g_Immediate3D = Immediate3D{};
    RESTORE_START_UP(g_SurfaceRoomServices);
    RESTORE_START_UP(g_TextureGroupSkeletonAtlas);
    RESTORE_START_UP(g_SurfaceDepthEnabled);
    RESTORE_START_UP(g_D3DDisplayServices);
    // Once its device is gone the display keeps nothing of it: a window size left behind would clamp
    // the next screen made.
    if (!g_D3DDisplay.hasDevice) RESTORE_START_UP(g_D3DDisplay);
    // The shutdown freed every surface but keeps counting ids: with none left the table starts
    // again, so the next program's surfaces are numbered from 0 as in a fresh process.
    if (g_Surfaces.map.empty()) g_Surfaces = SurfaceState{};
    RESTORE_START_UP(g_TextureGroupOf);
    RESTORE_START_UP(g_WindowSettings);
    RESTORE_START_UP(g_WindowPauseRequestHook);
    RESTORE_START_UP(g_WindowLaunchedGameCloseHook);
    RESTORE_START_UP(g_WindowDeviceChangeHook);
    RESTORE_START_UP(g_WindowInput);
    RESTORE_START_UP(g_AppSurface);
    RESTORE_START_UP(g_DisplayInfo);
    RESTORE_START_UP(g_MappingRoomHook);
    RESTORE_START_UP(g_ViewPortVisibleCount);
    RESTORE_START_UP(g_ViewPorts);
    GR_D3D_ForgetClearDepthStencil();
    RESTORE_START_UP(g_D3DLastDrawPair);
    RESTORE_START_UP(Timing_FrameRate);
    RESTORE_START_UP(Timing_VSyncInterval);
    RESTORE_START_UP(g_FramePacing);
    RESTORE_START_UP(g_PresentWindowServices);
    RESTORE_START_UP(g_D3DMessageBox);
    RESTORE_START_UP(g_TextureDebugLevel);
}

/*
 * Describes the room area to the rest of the program through one constant record: the loader for
 * the ROOM chunk, an install function, the reset, the hook slots and two tables of built-in
 * variables. Install runs Room_Init, then RoomDraw_InstallRoomQueries, and last makes Room_GetName
 * the source of room names for the error hooks.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Base/RunHooks.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/CameraViews.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/IO/IO_Services.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Room/InstanceLayerVariable.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomChunk.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomTable.h"
#include "Files/Room/RoomVariables.h"
#include "Files/Room/Room_Module.h"

namespace {

void Install(const StartOptions&) {
    Room_Init();
    RoomDraw_InstallRoomQueries();
    g_ErrorHooks.roomName = Room_GetName;
}

const ChunkRow kChunks[] = {{"ROOM", Room_Load}};
// Install assigns the first of these slots itself; the others are listed here without being set in
// it.
const HookSlot kHooks[] = {
    AREA_HOOK(g_ErrorHooks.roomName),
    AREA_HOOK(g_CameraServices.followTargetPosition),
    AREA_HOOK(g_CameraServices.createScriptInstance),
    AREA_HOOK(g_CameraServices.destroyScriptInstance),
    AREA_HOOK(g_CameraServices.runScript),
    AREA_HOOK(g_CameraServices.getEventObject),
    AREA_HOOK(g_CameraServices.setEventObject),
    AREA_HOOK(g_InputServices.windowToGui),
    AREA_HOOK(g_SurfaceRoomServices.setupCameraView),
    AREA_HOOK(g_SurfaceRoomServices.setupDefaultCameraView),
    AREA_HOOK(g_SurfaceRoomServices.restoreGUIProjection),
    AREA_HOOK(g_MappingRoomHook),
    AREA_HOOK(g_VirtualKeyGuiSizeHook),
    AREA_HOOK(RoomViews_Current),
};

const BuiltinVariableTable* const kVariables[] = {&Room_Variables, &Room_InstanceLayerVariables};

}  // namespace

// The rows above have internal linkage and are reached through this record. A const object at
// namespace scope would be internal too; the extern declaration in Room_Module.h is what lets
// other files link to it.
const AreaModule Room_Module = {"Room", kChunks, Install, Room_Reset, kHooks, nullptr, kVariables};

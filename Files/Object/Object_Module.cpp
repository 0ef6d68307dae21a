/*
 * Describes the object area in one record: OBJT chunks go to Object_Load, Install sets up the
 * object table and event dispatch, and Object_Reset restores the start-up state.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Object/Instance.h"
#include "Files/Object/ObjectChunk.h"
#include "Files/Object/ObjectServices.h"
#include "Files/Object/Object_Module.h"

namespace {

void Install(const StartOptions&) { Object_InstallServices(); }

const ChunkRow kChunks[] = {{"OBJT", Object_Load}};
const HookSlot kHooks[] = {
    AREA_HOOK(g_ErrorHooks.objectName),
    AREA_HOOK(g_RuntimeHooks.visitRoomInstances),
};

}  // namespace

const AreaModule Object_Module = {"Object", kChunks, Install, Object_Reset, kHooks, &Object_Constants};

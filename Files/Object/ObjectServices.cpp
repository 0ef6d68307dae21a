#include "Files/Object/ObjectServices.h"

#include "Files/Object/CollisionSettings.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectChunk.h"
#include "Files/File/LoadedGame.h"
#include "Files/Base/RunHooks.h"

namespace {

constexpr uint64_t kHeaderCollisionPairsBit = uint64_t{1} << 57;

// Game start: the header's settings, then the per-event object lists the frame walks.
bool PrepareObjects() {
    g_ObjectListSettings.forcePairs = (Game_OptionWord() & kHeaderCollisionPairsBit) != 0;
    g_InstanceNewerModel = Game_IsNewerModel();
    Collision_ApplyOptions();
    if (!Object_Prepare()) return false;
    Object_RebuildEventLists();
    return true;
}

void FreeObjects() {
    Object_FreeEventLists();
    Object_FreeAll();
}

}  // namespace

void Object_InstallServices() {
    Object_Init();
    EventDispatch_Init();
    g_RunHooks.prepareObjects = PrepareObjects;
    g_RunHooks.freeObjects = FreeObjects;
    g_RunHooks.freeInstances = Instance_DeleteAll;
}

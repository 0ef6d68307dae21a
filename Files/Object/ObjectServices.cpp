/*
 * Carries the objects through installation, game start and shutdown. At game start the settings
 * are stored before Object_RebuildEventLists, which reads forcePairs, and a failed Object_Prepare
 * returns before the lists are built. Shutdown frees those lists before the objects.
 */
#include "Files/Object/ObjectServices.h"

#include "Files/Object/CollisionSettings.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectChunk.h"
#include "Files/File/LoadedGame.h"

namespace {

constexpr uint64_t kHeaderCollisionPairsBit = uint64_t{1} << 57;

}  // namespace

bool ObjectServices_PrepareGame() {
    g_ObjectListSettings.forcePairs = (Game_OptionWord() & kHeaderCollisionPairsBit) != 0;
    g_InstanceNewerModel = Game_IsNewerModel();
    Collision_ApplyOptions();
    if (!Object_Prepare()) return false;
    Object_RebuildEventLists();
    return true;
}

void ObjectServices_FreeGame() {
    Object_FreeEventLists();
    Object_FreeAll();
}

void Object_InstallServices() {
    Object_Init();
    EventDispatch_Init();
}

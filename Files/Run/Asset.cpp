/*
 * Resolves a name to an asset index or an asset kind by asking one finder per table entry and
 * stopping at the first answer of 0 or more. Each lookup has its own constant table, so the place
 * in that table decides which asset wins when several share a name. Neither function keeps any
 * state.
 */
#include "Files/Run/Asset.h"

#include "Files/Background/Background.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Shader.h"
#include "Files/Object/Object.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/RoomTable.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/timeline/TimeLine_Main.h"

namespace {

using Finder = int32_t (*)(const char* name);

// These wrappers give the lookups the exact Finder signature that the tables store.
int32_t FindSprite(const char* name) { return Sprite_Find(name); }
int32_t FindBackground(const char* name) { return Background_Find(name); }
int32_t FindFont(const char* name) { return Font_Find(name); }
int32_t FindShader(const char* name) { return Shader_Find(name); }
int32_t FindLegacySound(const char* name) { return Sound_FindByName(name); }

}  // namespace

// The old value is freed first, so result must already hold a valid ScriptValue. The -1 is stored
// before the null check, so a null name also yields -1.
void Asset_FindIndex(const char* name, ScriptValue* result) {
    ScriptValue_Free(result);
    *result = ScriptValue::Real(-1);
    if (!name) return;
    // A name shared by a sprite and an object gives the sprite's index here, while Asset_GetType
    // answers kAssetObject.
    static constexpr Finder kOrder[] = {FindSprite,        FindLegacySound, Object_Find, Audio_FindByName,
                                        FindBackground,    Path_Find,       FindFont,    TimeLine_Find,
                                        Script_FindByName, Room_Find,       FindShader};
    for (Finder find : kOrder) {
        const int32_t index = find(name);
        if (index >= 0) {
            *result = ScriptValue::Real(index);
            return;
        }
    }
    // Reached only when no finder matched, so an asset hides a constant of the same name.
    if (const ScriptValue* constant = Constant_FindExact(name)) *result = *constant;
}

int32_t Asset_GetType(const char* name) {
    if (!name) return kAssetUnknown;
    struct Kind {
        Finder find;
        int32_t type;
    };
    static constexpr Kind kOrder[] = {
        {Object_Find, kAssetObject},     {FindSprite, kAssetSprite},         {FindLegacySound, kAssetSound},
        {Audio_FindByName, kAssetSound}, {FindBackground, kAssetBackground}, {Path_Find, kAssetPath},
        {FindFont, kAssetFont},          {TimeLine_Find, kAssetTimeline},    {Script_FindByName, kAssetScript},
        {Room_Find, kAssetRoom},         {FindShader, kAssetShader},
    };
    for (const Kind& kind : kOrder) {
        if (kind.find(name) >= 0) return kind.type;
    }
    return kAssetUnknown;
}

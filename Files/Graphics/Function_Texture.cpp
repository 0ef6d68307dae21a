/*
 * Lets scripts decide when textures are brought to the GPU or dropped from it, and list what a
 * texture group contains. The flush, prefetch and readiness built-ins share one routine, which
 * takes a group name or a single texture id and visits the textures one by one; the list built-ins
 * share another, which turns a group's ids into a script array. Both look groups up by name with
 * TextureGroup_Find and treat an unknown name as an ordinary outcome. Group textures are looked up
 * in the texture table, so a group must hold table ids, not page numbers.
 */
#include "Files/Graphics/Function_Texture.h"

#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TexturesM.h"

namespace {

// Selects what Visit does to a texture, and also which starting answer ActOnTextures uses.
enum class GroupAction { Flush, Prefetch, IsReady };

// A texture that names a loaded entry with a device record, or null.
TextureD3D* LoadedTexture(int id) {
    // Either step can come up empty: the id may not resolve to a loaded entry, or the entry may
    // have no device record. Callers see null in both cases.
    TextureEntry* e = GR_Texture_GetLoaded(id);
    return e ? e->texture : nullptr;
}

// Visits one id: flush and prefetch act on loaded textures and skip the rest; readiness needs a
// loaded texture whose GPU objects exist.
void Visit(GroupAction action, int id, double* result) {
    TextureD3D* t = LoadedTexture(id);
    switch (action) {
        case GroupAction::Flush:
            if (t) GR_D3D_FlushTexture(t);
            break;
        case GroupAction::Prefetch:
            if (t) GR_D3D_PrefetchTexture(t);
            break;
        case GroupAction::IsReady:
            // The answer is only ever lowered here, never raised, so one texture that isn't ready
            // decides for the whole group, whatever is visited after it.
            if (!t || !(t->flags & TextureFlag_GPUExists)) *result = 0;
            break;
    }
}

// notFound is a format string whose single %s receives the group name. Flush and prefetch answer
// -1 whether or not they did anything; readiness answers 1 or 0.
void ActOnTextures(GroupAction action, const char* notFound, ScriptValue& result, ScriptValue* args) {
    // This value stands when the group is unknown: 0 (not ready) for readiness, -1 for the other
    // actions.
    double answer = action == GroupAction::IsReady ? 0 : -1;
    if (args[0].IsString()) {
        const char* name = VLGetString(args, 0);
        const TextureGroup* group = TextureGroup_Find(name);
        if (!group) {
            ReleaseConsole->Output(notFound, name);
        } else {
            // Starting from ready and letting Visit pull the answer down makes a group without
            // textures count as ready.
            if (action == GroupAction::IsReady) answer = 1;
            for (int32_t id : group->textures) Visit(action, id, &answer);
        }
    } else {
        // A single id follows the same pattern as a group of one. An id that names no loaded
        // texture gives 0 for readiness and is skipped otherwise, with no console message from
        // here.
        if (action == GroupAction::IsReady) answer = 1;
        Visit(action, VLGetInt32(args, 0), &answer);
    }
    result = ScriptValue::Real(answer);
}

void F_TextureFlush(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ActOnTextures(GroupAction::Flush, "texture_flush(): Texture group %s not found\n", result, args);
}

void F_TexturePrefetch(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ActOnTextures(GroupAction::Prefetch, "texture_prefetch(): Texture group %s not found\n", result, args);
}

void F_TextureIsReady(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ActOnTextures(GroupAction::IsReady, "texture_is_ready(): Texture group %s not found\n", result, args);
}

void F_TextureDebugMessages(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    g_TextureDebugLevel = VLGetInt32(args, 0);
    result = ScriptValue::Real(-1);
}

enum class GroupList { Textures, Sprites, Fonts, Tilesets };

// The result starts as -1 and stays so if the argument count is wrong. An unknown group gives an
// empty array, so a script can't tell it from a group whose list is empty.
void GroupListBuiltin(GroupList which, const char* wrongCount, ScriptValue& result, int argc, ScriptValue* args) {
    result = ScriptValue::Real(-1);
    if (argc != 1) {
        Error_Show(wrongCount, false);
        return;
    }
    // The argument is read only after the count check, as args[0] need not exist when argc is 0.
    const TextureGroup* group = TextureGroup_Find(VLGetString(args, 0));
    std::vector<double> values;
    if (group) {
        // A reference avoids copying the list; the ids are copied once, when assign converts them
        // from int32_t to double.
        const std::vector<int32_t>& list = which == GroupList::Textures  ? group->textures
                                           : which == GroupList::Sprites ? group->sprites
                                           : which == GroupList::Fonts   ? group->fonts
                                                                         : group->tilesets;
        values.assign(list.begin(), list.end());
    }
    // Releases the placeholder before the array is built in the same value.
    ScriptValue_Free(&result);
    ScriptValue_MakeRealArray(&result, static_cast<int>(values.size()), values.data());
}

void F_TextureGroupGetTextures(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    GroupListBuiltin(GroupList::Textures, "texturegroup_get_textures() - needs the name of the texture group", result,
                     argc, args);
}

void F_TextureGroupGetSprites(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    GroupListBuiltin(GroupList::Sprites, "texturegroup_get_sprites() - needs the name of the texture group", result,
                     argc, args);
}

void F_TextureGroupGetFonts(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    GroupListBuiltin(GroupList::Fonts, "texturegroup_get_fonts() - needs the name of the texture group", result, argc,
                     args);
}

void F_TextureGroupGetTilesets(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    GroupListBuiltin(GroupList::Tilesets, "texturegroup_get_tilesets() - needs the name of the texture group", result,
                     argc, args);
}

}  // namespace

constexpr BuiltinRow kTextureBuiltins[] = {
    {"texture_flush", F_TextureFlush, 1},
    {"texture_prefetch", F_TexturePrefetch, 1},
    {"texture_is_ready", F_TextureIsReady, 1},
    {"texture_debug_messages", F_TextureDebugMessages, 1},
    {"texturegroup_get_textures", F_TextureGroupGetTextures, 1},
    {"texturegroup_get_sprites", F_TextureGroupGetSprites, 1},
    {"texturegroup_get_fonts", F_TextureGroupGetFonts, 1},
    {"texturegroup_get_tilesets", F_TextureGroupGetTilesets, 1},
};
// The extern declaration in the header gives this external linkage; a const at namespace scope
// would otherwise be private to this file.
const BuiltinTable Texture_Builtins = kTextureBuiltins;

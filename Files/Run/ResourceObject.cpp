// The global "resource" object: built from every asset table once the game is loaded.
#include "Files/Run/ResourceObject.h"

#include "Files/Background/Background.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Shader.h"
#include "Files/Object/Object.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/RoomTable.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/javascript/JS_Object.h"
#include "Files/timeline/TimeLine_Main.h"

namespace {
// One row per asset type, so that a single loop can serve all of them. The count is the upper
// limit of the indices, not the number of assets in use, which is why exists is asked for each
// index. Lambdas without captures convert to these plain pointers.
struct AssetKind {
    int (*count)();
    bool (*exists)(int);
    const char* (*name)(int);
};

// The text belongs to the shader and is only borrowed here. An index without a shader gives null,
// which the loop below skips.
const char* ShaderName(int index) {
    Shader* shader = Shader_Get(index);
    return shader ? shader->name.c_str() : nullptr;
}
}  // namespace

// Walks every index of every asset type and stores the index under the asset's name. A sprite
// called spr_a at index 3, for example, becomes the property spr_a with the value 3.
void JS_CreateResourceObject() {
    if (!g_GlobalObject) return;
    ScriptValue value;
    VLObjectBase* resource = JS_MakePlainObject(&value);
    // Nothing on the global object refers to the new object yet, so this scope holds it on the
    // context stack while adding names may allocate.
    ContextStackScope keep(resource);
    // The order of the rows settles name clashes: if a sprite and a script share a name, the
    // script's index remains, as scripts come later.
    const AssetKind kinds[] = {
        {[] { return static_cast<int>(Object_Count()); }, [](int i) { return Object_Exists(i); },
         [](int i) { return Object_Name(i); }},
        {[] { return Sprite_Count(); }, [](int i) { return Sprite_Exists(i); },
         [](int i) { return Sprite_GetName(i); }},
        {[] { return static_cast<int>(Sound_Count()); }, [](int i) { return Sound_Exists(i); },
         [](int i) { return Sound_GetName(i); }},
        {[] { return static_cast<int>(Audio_GetCount()); }, [](int i) { return Audio_Exists(i); },
         [](int i) { return Audio_GetName(i); }},
        {[] { return Background_Count(); }, [](int i) { return Background_Exists(i); },
         [](int i) { return Background_GetName(i); }},
        {[] { return static_cast<int>(Path_Count()); }, [](int i) { return Path_Exists(i); },
         [](int i) { return Path_GetName(i); }},
        {[] { return Font_Count(); }, [](int i) { return Font_Exists(i); }, [](int i) { return Font_GetName(i); }},
        {[] { return static_cast<int>(TimeLine_Count()); }, [](int i) { return TimeLine_Exists(i); },
         [](int i) { return TimeLine_GetName(i); }},
        {[] { return static_cast<int>(Script_Count()); }, [](int i) { return Script_Exists(i); },
         [](int i) { return Script_GetName(i); }},
        {[] { return static_cast<int>(Room_Count()); }, [](int i) { return Room_Exists(i); },
         [](int i) { return Room_GetName(i); }},
        {[] { return Shader_Count(); }, [](int i) { return Shader_Exists(i); }, ShaderName},
    };
    for (const AssetKind& kind : kinds) {
        const int count = kind.count();
        for (int i = 0; i < count; ++i) {
            // Tables can have gaps, and a gap must not use up a name. Indices are not closed up:
            // with slot 1 empty, the asset in slot 2 still gets 2.
            if (!kind.exists(i)) continue;
            const char* name = kind.name(i);
            if (!name) continue;
            ScriptValue index = ScriptValue::Real(i);
            // Assets of a later kind overwrite a property of the same name.
            ScriptValue* cell = resource->SlotByIndex(Variable_FindOrAddName(resource, name));
            *cell = index;
            // Set after the value is stored, so that flags carried over from index cannot replace
            // it.
            cell->flags = PROP_ENUMERABLE;
        }
    }
    // Attached last, when the object already holds all its names.
    g_GlobalObject->AddObject("resource", resource, PROP_ENUMERABLE);
}

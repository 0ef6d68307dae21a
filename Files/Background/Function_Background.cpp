// Script built-ins on background resources, and the tileset texture queries that share their code.
// Several are registered twice, without and with a trailing preload argument; a missing preload
// counts as true (except for background_create_from_screen).

#include "Files/Background/Function_Background.h"

#include <cstring>
#include <memory>

#include "Files/Background/Background.h"
#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/Code_Function.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Image/Bitmap.h"
#include "Files/Image/Bitmap32.h"
#include "Files/Image/Image.h"
#include "Files/Sprite/SpriteServices.h"

namespace {

using Routine = void(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*);

// Gives null for an index without a background, so callers that take the index from a script test
// the pointer before using it.
CBackground* BackgroundArg(ScriptValue* args, int i = 0) { return Background_Data(VLGetInt32(args, i)); }
// Looks at argc before touching args, so the shorter registrations never read past the arguments
// they were given.
bool PreloadArg(int argc, ScriptValue* args, int at) { return argc > at ? VLGetBool(args, at) : true; }

void F_BackgroundAdd(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = VLGetString(args, 0);
    Result_SetReal(result, Background_Add(name, VLGetBool(args, 1), VLGetBool(args, 2), PreloadArg(argc, args, 3)));
}

void F_BackgroundAddAlpha(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Background_AddAlpha(VLGetString(args, 0), VLGetBool(args, 1)));
}

// Stands behind background_add_background and background_replace_background: the arguments are
// ignored, a line is printed and the script gets -1.
void F_Unsupported(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ReleaseConsole->Output("unsupported function");
    Result_SetReal(result, -1);
}

void F_BackgroundCreateColour(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The slot comes first because CreateColour fills a background that already exists. The index
    // is returned whatever CreateColour does.
    const int index = Background_NewSlot();
    Background_Data(index)->CreateColour(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetUint32(args, 2),
                                         PreloadArg(argc, args, 3));
    Result_SetReal(result, index);
}

void F_BackgroundCreateGradient(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Same order as for a plain colour: take a slot, fill it through its index, return the index.
    // Arguments 2 and 3 are the two colours, read unsigned, and argument 4 is read as an integer.
    const int index = Background_NewSlot();
    Background_Data(index)->CreateGradient(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetUint32(args, 2),
                                           VLGetUint32(args, 3), VLGetInt32(args, 4), PreloadArg(argc, args, 5));
    Result_SetReal(result, index);
}

void F_BackgroundCreateFromScreen(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // These flags are read as integers and compared with zero, unlike the surface version, which
    // uses VLGetBool. A value of 1 is true, while 0 and -1 are both false.
    const bool removeBackground = VLGetInt32(args, 4) > 0, smooth = VLGetInt32(args, 5) > 0;
    const bool preload = argc > 6 ? VLGetInt32(args, 6) > 0 : false;
    // The number of arguments changes the alpha handling as well as the preload. With six
    // arguments and removeBackground 0, keepAlpha is true; passing a seventh argument, whatever
    // its value, makes it false.
    const bool keepAlpha = argc > 6 ? false : !removeBackground;
    const int index = Background_NewSlot();
    // The unique_ptr owns the grabbed bitmap and deletes it on return; CreateFromImage only
    // receives the raw pointer.
    std::unique_ptr<IBitmap> grabbed(
        GR_GrabScreenRect(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2), VLGetInt32(args, 3)));
    // A failed grab skips the fill, but the new slot stays and its index is still returned, so a
    // valid index does not prove that the screen was captured.
    if (grabbed) Background_Data(index)->CreateFromImage(grabbed.get(), removeBackground, smooth, preload, keepAlpha);
    Result_SetReal(result, index);
}

void F_BackgroundCreateFromSurface(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int surface = VLGetInt32(args, 0);
    const bool removeBackground = VLGetBool(args, 5), smooth = VLGetBool(args, 6);
    // The slot is taken before the surface is looked at, so a missing surface still uses up a slot
    // and returns its index.
    const int index = Background_NewSlot();
    // Existence is tested first, so Surface_GetPixels is called only for a surface that exists. A
    // missing surface and a failed read both end as a null pointer and are handled alike below.
    std::unique_ptr<IBitmap> pixels(Surface_Exists(surface)
                                        ? Surface_GetPixels(surface, VLGetInt32(args, 1), VLGetInt32(args, 2),
                                                            VLGetInt32(args, 3), VLGetInt32(args, 4))
                                        : nullptr);
    if (pixels) {
        // Here keepAlpha is the opposite of removeBackground whether or not the preload argument
        // was passed, which is not so for background_create_from_screen.
        Background_Data(index)->CreateFromImage(pixels.get(), removeBackground, smooth, PreloadArg(argc, args, 7),
                                                !removeBackground);
    }
    Result_SetReal(result, index);
}

void F_BackgroundDelete(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Background_Delete does the existence check itself through its return value, so no separate
    // Background_Exists call is needed.
    if (Background_Delete(VLGetInt32(args, 0))) {
        Result_SetReal(result, 1);
        return;
    }
    Error_Report("Trying to delete non-existing background.", false);
    Result_SetReal(result, 0);
}

void F_BackgroundDuplicate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    // A missing source yields -1 rather than 0, because 0 could be mistaken for the index of a new
    // background.
    if (!Background_Exists(index)) {
        Error_Report("Trying to duplicate non-existing background.", false);
        Result_SetReal(result, -1);
        return;
    }
    Result_SetReal(result, Background_Duplicate(index));
}

void F_BackgroundAssign(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Success and failure both leave the result untouched; a failure shows only in the error
    // report.
    if (!Background_Assign(VLGetInt32(args, 0), VLGetInt32(args, 1))) {
        Error_Report("Error assigning a background.", false);
    }
}

void F_BackgroundExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Background_Exists(VLGetInt32(args, 0)) ? 1 : 0);
}

// A getter of one field: the field as a real, -1 for a missing background.
template <double (*Field)(const CBackground&)>
void Getter(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The field reader is a template argument, so each instantiation has the plain built-in
    // signature and can stand directly in the table. Because -1 marks a missing background, a flag
    // getter has three outcomes: 1, 0 and -1.
    const CBackground* background = BackgroundArg(args);
    Result_SetReal(result, background ? Field(*background) : -1.0);
}
// These readers need a background that exists, since Getter has already tested for null. Flags are
// turned into 1 or 0 because scripts receive a real.
double Width(const CBackground& b) { return b.width; }
double Height(const CBackground& b) { return b.height; }
double Transparent(const CBackground& b) { return b.transparent ? 1 : 0; }
double Smooth(const CBackground& b) { return b.smooth ? 1 : 0; }
double Preload(const CBackground& b) { return b.preload ? 1 : 0; }

void F_BackgroundName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The index goes to Background_GetName without a check here, so what a missing background
    // yields is decided there. tileset_get_name uses this routine too.
    ScriptValue_SetString(&result, Background_GetName(VLGetInt32(args, 0)));
}

void F_BackgroundReplace(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    if (!Background_Exists(index)) {
        Error_Report("Trying to replace non-existing background.", false);
        Result_SetReal(result, 0);
        return;
    }
    // Reached only for an existing index. If the replacement itself fails the script gets 0
    // without an error report from here, whereas a missing index gives 0 with a report.
    const bool replaced = Background_Replace(index, VLGetString(args, 1), VLGetBool(args, 2), VLGetBool(args, 3),
                                             PreloadArg(argc, args, 4));
    Result_SetReal(result, replaced ? 1 : 0);
}

void F_BackgroundReplaceAlpha(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    if (!Background_Exists(index)) {
        Error_Report("Trying to replace non-existing background.", false);
        Result_SetReal(result, 0);
        return;
    }
    Result_SetReal(result, Background_ReplaceAlpha(index, VLGetString(args, 1), VLGetBool(args, 2)) ? 1 : 0);
}

void F_BackgroundSetAlphaFromBackground(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CBackground* target = BackgroundArg(args, 0);
    const CBackground* source = BackgroundArg(args, 1);
    // If either background is missing the call does nothing and reports nothing.
    if (target && source) target->SetAlphaFrom(*source);
}

void F_BackgroundSave(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const CBackground* background = BackgroundArg(args);
    // An undefined file name is caught together with a missing background and gives the same
    // message, before VLGetString is asked for the name.
    if (!background || args[1].IsUndefined()) {
        Error_Report("Trying to save non-existing background bitmap.", false);
        return;
    }
    const CBitmap32* bitmap = background->Bitmap();
    // A background can exist without usable bitmap data. That case is only printed to the release
    // console and does not go through Error_Report.
    if (!bitmap || !bitmap->IsValid()) {
        ReleaseConsole->Output("background_save() failed - no bitmap data available\n");
        return;
    }
    write_png_file(VLGetString(args, 1), reinterpret_cast<const uint8_t*>(bitmap->GetPixels()), bitmap->GetWidth(),
                   bitmap->GetHeight());
}

// The texture a background draws from, for the residency built-ins.
int ResidentTexture(const CBackground& background) {
    // The page entry wins when there is one: with an entry on texture 3 the result is 3, whatever
    // TextureId says. Without an entry the background's own texture id is used, which may be
    // negative.
    return background.Entry() ? background.Entry()->texture : background.TextureId();
}

enum class Residency { Prefetch, Flush };

void Apply(const CBackground& background, Residency action) {
    const int texture = ResidentTexture(background);
    // A negative id means there is no texture to load or release, so the request is dropped
    // without a message.
    if (texture < 0) return;
    if (action == Residency::Prefetch) {
        SpriteTexture_Prefetch(texture);
    } else {
        SpriteTexture_Flush(texture);
    }
}

template <Residency action>
void F_BackgroundResidency(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Batched vertices go out before the texture's residency changes. This happens even when the
    // index then proves to be missing.
    VertexBuilder_Flush();
    const int index = VLGetInt32(args, 0);
    if (const CBackground* background = Background_Data(index)) {
        Apply(*background, action);
    } else {
        ReleaseConsole->Output("%s: Background id %d not found\n",
                               action == Residency::Prefetch ? "background_prefetch" : "background_flush", index);
    }
    // The result is 0 for a found and for a missing background; only the console line tells them
    // apart.
    Result_SetReal(result, 0);
}

bool IsNumberKind(const ScriptValue& value) {
    // Lists the kinds accepted as a background index. Anything else, such as a string or a nested
    // array, is turned away before VLGetInt32 is called on it.
    const uint32_t kind = value.Kind();
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

template <Residency action>
void F_BackgroundResidencyMulti(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* function = action == Residency::Prefetch ? "background_prefetch_multi" : "background_flush_multi";
    VertexBuilder_Flush();
    // Set in advance so that both early returns below leave -1. It becomes 0 once the whole list
    // has been walked.
    Result_SetReal(result, -1);
    if (!args[0].IsArray()) {
        ReleaseConsole->Output("%s: parameter should be array of sprite indices\n", function);
        return;
    }
    const RefArray* array = args[0].arr;
    // Only an array of exactly one row is accepted. A null items pointer is allowed when the
    // length is 0, so an empty list passes, does nothing and returns 0.
    if (!array || array->rowCount != 1 || !array->rows || array->rows[0].length < 0 ||
        (array->rows[0].length > 0 && !array->rows[0].items)) {
        ReleaseConsole->Output("%s: array parameter invalid\n", function);
        return;
    }
    const ArrayRow& row = array->rows[0];
    // A bad entry is reported and skipped, and the rest still runs. For [2, "a", 5] with
    // backgrounds 2 and 5 present, both are handled, entry 1 is reported and the result is 0.
    for (int i = 0; i < row.length; ++i) {
        if (!IsNumberKind(row.items[i])) {
            ReleaseConsole->Output("%s: array entry %d has wrong type\n", function, i);
            continue;
        }
        const int index = VLGetInt32(row.items, i);
        if (const CBackground* background = Background_Data(index)) {
            Apply(*background, action);
        } else {
            ReleaseConsole->Output("%s: Background id %d not found\n", function, index);
        }
    }
    Result_SetReal(result, 0);
}

}  // namespace

// The two texture queries are runs of their own in the graphics group; the tileset spellings are
// rows of the tileset table.
void F_BackgroundGetTexture(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const CBackground* background = BackgroundArg(args);
    // The result is left unwritten on this path.
    if (!background) {
        Error_Report("Trying to get texture from non-existing background.", false);
        return;
    }
    // Scripts hold a page entry of the data file as a handle; a background with a texture of its
    // own is named by its texture id.
    if (background->Entry() && !background->ownsEntry) {
        result = TexturePage_MakeValue(background->Entry());
        return;
    }
    // The texture id itself is stored as the pointer value, so id 12 becomes pointer 12; it must
    // not be dereferenced. Going through intptr_t widens the int to pointer size first.
    result = ScriptValue::Ptr(reinterpret_cast<void*>(static_cast<intptr_t>(background->TextureId())));
}

// Gives eight numbers: left, top, right and bottom as fractions of the texture, the two entry
// offsets in pixels, then the entry's width and height as fractions of its full size.
void F_BackgroundGetUvs(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const CBackground* background = BackgroundArg(args);
    if (!background) {
        Error_Report("Trying to get texture from non-existing background.", false);
        return;
    }
    const TexturePageEntry* entry = background->Entry();
    int textureWidth = 0, textureHeight = 0;
    // Sizes of zero or less are refused because they are divisors below. Without an entry or a
    // known texture size, the answer describes the whole texture with no offset and no trimming.
    if (!entry || !SpriteTexture_Size(entry->texture, &textureWidth, &textureHeight) || textureWidth <= 0 ||
        textureHeight <= 0) {
        ScriptValue_MakeRealArray(&result, {0, 0, 1, 1, 0, 0, 1, 1});
        return;
    }
    // Held as doubles so that the divisions below keep their fractions; in integers nearly every
    // coordinate would become 0.
    const double w = textureWidth, h = textureHeight;
    // A full size of 0 is replaced by 1 to avoid dividing by zero.
    const double fullWidth = entry->bw ? entry->bw : 1, fullHeight = entry->bh ? entry->bh : 1;
    // Example: x 64, y 0, tw 128, th 64 on a 512 by 256 texture, offsets 2 and 0, w 128, h 64, bw
    // 256, bh 64 gives 0.125, 0, 0.375, 0.25, 2, 0, 0.5, 1.
    ScriptValue_MakeRealArray(
        &result, {entry->x / w, entry->y / h, (entry->x + entry->tw) / w, (entry->y + entry->th) / h,
                  double(entry->xoffset), double(entry->yoffset), entry->w / fullWidth, entry->h / fullHeight});
}

constexpr BuiltinRow kBackgroundUvsBuiltins[] = {
    {"background_get_uvs", F_BackgroundGetUvs, 2},
};
const BuiltinTable Background_UvsBuiltins = kBackgroundUvsBuiltins;

constexpr BuiltinRow kBackgroundTextureBuiltins[] = {
    {"background_get_texture", F_BackgroundGetTexture, 1},
};
const BuiltinTable Background_TextureBuiltins = kBackgroundTextureBuiltins;

// The number in each row must agree with what its routine reads unconditionally.
// F_BackgroundReplace reads arguments 0 to 3 and looks at 4 only through argc, so it can serve the
// rows with 4 and 5. Both spellings of colour share one routine.
constexpr BuiltinRow kBackgroundBuiltins[] = {
    {"background_add", F_BackgroundAdd, 3},
    {"background_add", F_BackgroundAdd, 4},
    {"background_add_alpha", F_BackgroundAddAlpha, 2},
    {"background_add_background", F_Unsupported, 1},
    {"background_replace_background", F_Unsupported, 2},
    {"background_create_color", F_BackgroundCreateColour, 3},
    {"background_create_color", F_BackgroundCreateColour, 4},
    {"background_create_colour", F_BackgroundCreateColour, 3},
    {"background_create_colour", F_BackgroundCreateColour, 4},
    {"background_create_gradient", F_BackgroundCreateGradient, 5},
    {"background_create_gradient", F_BackgroundCreateGradient, 6},
    {"background_create_from_screen", F_BackgroundCreateFromScreen, 6},
    {"background_create_from_screen", F_BackgroundCreateFromScreen, 7},
    {"background_create_from_surface", F_BackgroundCreateFromSurface, 7},
    {"background_create_from_surface", F_BackgroundCreateFromSurface, 8},
    {"background_delete", F_BackgroundDelete, 1},
    {"background_duplicate", F_BackgroundDuplicate, 1},
    {"background_assign", F_BackgroundAssign, 2},
    {"background_exists", F_BackgroundExists, 1},
    {"background_get_width", Getter<Width>, 1},
    {"background_get_height", Getter<Height>, 1},
    {"background_get_transparent", Getter<Transparent>, 1},
    {"background_get_smooth", Getter<Smooth>, 1},
    {"background_get_preload", Getter<Preload>, 1},
    {"background_name", F_BackgroundName, 1},
    {"background_get_name", F_BackgroundName, 1},
    {"background_replace", F_BackgroundReplace, 4},
    {"background_replace", F_BackgroundReplace, 5},
    {"background_replace_alpha", F_BackgroundReplaceAlpha, 3},
    {"background_set_alpha_from_background", F_BackgroundSetAlphaFromBackground, 2},
    {"background_save", F_BackgroundSave, 2},
    {"background_prefetch", F_BackgroundResidency<Residency::Prefetch>, 1},
    {"background_flush", F_BackgroundResidency<Residency::Flush>, 1},
    {"background_prefetch_multi", F_BackgroundResidencyMulti<Residency::Prefetch>, 1},
    {"background_flush_multi", F_BackgroundResidencyMulti<Residency::Flush>, 1},
};

const BuiltinTable Background_Builtins = kBackgroundBuiltins;

// The tileset queries share the background code; they are registered among the layer built-ins.
constexpr BuiltinRow kBackgroundTilesetBuiltins[] = {
    {"tileset_get_texture", F_BackgroundGetTexture, 1},
    {"tileset_get_uvs", F_BackgroundGetUvs, 1},
    {"tileset_get_name", F_BackgroundName, 1},
};
const BuiltinTable Background_TilesetBuiltins = kBackgroundTilesetBuiltins;

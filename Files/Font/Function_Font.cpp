// Font and text-measuring built-ins.

#include "Files/Font/Function_Font.h"

#include <cstdint>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Font/FontServices.h"
#include "Files/Font/Font_FreeType.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"

namespace {

// Only the return value matters here; the filled record is thrown away.
bool SpriteExists(int sprite) {
    FontSpriteInfo info;
    return FontSprite_Info(sprite, &info);
}

}  // namespace

// The result is the new font's index. Font_Add appends a slot whatever comes of reading the file,
// so this built-in has no failure value of its own.
void F_FontAdd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = VLGetString(args, 0);
    float size = VLGetFloat(args, 1);
    bool bold = VLGetBool(args, 2), italic = VLGetBool(args, 3);
    int first = VLGetInt32(args, 4), last = VLGetInt32(args, 5);
    result = ScriptValue::Real(Font_Add(name, size, bold, italic, first, last));
}

// Leaves the result as the caller set it up.
void F_FontAddEnableAA(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Font_SetAntialiasing(VLGetBool(args, 0));
}

void F_FontAddGetEnableAA(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result = ScriptValue::Real(Font_GetAntialiasing() ? 1 : 0);
}

void F_FontAddSprite(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int sprite = VLGetInt32(args, 0);
    // Checked here because Font_AddSprite would still append a font, one without glyphs, for a
    // missing sprite. Returning -1 first keeps the table unchanged.
    if (!SpriteExists(sprite)) {
        Error_Report("Trying to create font from non-existing sprite.", false);
        result = ScriptValue::Real(-1);
        return;
    }
    int first = VLGetInt32(args, 1);
    bool proportional = VLGetBool(args, 2);
    int separation = VLGetInt32(args, 3);
    result = ScriptValue::Real(Font_AddSprite(sprite, first, proportional, separation));
}

void F_FontAddSpriteExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int sprite = VLGetInt32(args, 0);
    if (!SpriteExists(sprite)) {
        Error_Report("Trying to create font from non-existing sprite.", false);
        result = ScriptValue::Real(-1);
        return;
    }
    // The map pairs characters with frames in order: "A B" puts 'A' on frame 0, the space on frame
    // 1 and 'B' on frame 2.
    const char* map = VLGetString(args, 1);
    bool proportional = VLGetBool(args, 2);
    int separation = VLGetInt32(args, 3);
    result = ScriptValue::Real(Font_AddSpriteExt(sprite, map, proportional, separation));
}

// Shared by both replace forms: a missing font is reported and the call goes on; a missing sprite
// is reported and gives 0.
template <typename Replace>
void ReplaceSprite(ScriptValue& result, ScriptValue* args, Replace replace) {
    int font = VLGetInt32(args, 0), sprite = VLGetInt32(args, 1);
    // Going on is deliberate in effect: the replace call settles the outcome. An empty slot inside
    // the table is filled and gives 1, while an index outside it is refused and gives 0.
    if (!Font_Exists(font)) Error_Report("Trying to replace non-existing font.", false);
    if (!SpriteExists(sprite)) {
        Error_Report("Trying to replace font from non-existing sprite.", false);
        result = ScriptValue::Real(0);
        return;
    }
    result = ScriptValue::Real(replace(font, sprite) ? 1 : 0);
}

void F_FontReplaceSprite(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // ReplaceSprite reads the font and sprite from the first two arguments; the lambda reads the
    // remaining three, and only once the sprite is known to exist.
    ReplaceSprite(result, args, [args](int font, int sprite) {
        return Font_ReplaceSprite(font, sprite, VLGetInt32(args, 2), VLGetBool(args, 3), VLGetInt32(args, 4));
    });
}

void F_FontReplaceSpriteExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Differs from the plain form only in argument 2, which is the string of characters instead of
    // the first character's code.
    ReplaceSprite(result, args, [args](int font, int sprite) {
        return Font_ReplaceSpriteExt(font, sprite, VLGetString(args, 2), VLGetBool(args, 3), VLGetInt32(args, 4));
    });
}

void F_FontDelete(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int font = VLGetInt32(args, 0);
    // Font_Delete refuses a missing font without a word, so the check is made here to report it.
    // This also covers a font that was deleted before, whose slot is empty.
    if (!Font_Exists(font)) {
        Error_Report("Trying to delete non-existing font.", false);
        result = ScriptValue::Real(0);
        return;
    }
    Font_Delete(font);
    result = ScriptValue::Real(1);
}

void F_FontExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result = ScriptValue::Real(Font_Exists(VLGetInt32(args, 0)) ? 1 : 0);
}

// Gives the name kept in the table slot, not the typeface. A missing font gives "<undefined>" and
// no error report.
void F_FontGetName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ScriptValue_SetString(&result, Font_GetName(VLGetInt32(args, 0)));
}

void F_FontGetFontName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CFontZD* font = Font_Get(VLGetInt32(args, 0));
    // This is the font's own name, which for fonts of the game data is the typeface of their
    // record. Both a missing font and a font without a name give an empty string.
    ScriptValue_SetString(&result, font && font->name ? font->name : "");
}

void F_FontGetSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CFontZD* font = Font_Get(VLGetInt32(args, 0));
    // A missing font gives 0 without a report, as it does for bold and italic.
    result = ScriptValue::Real(font ? font->size : 0);
}

void F_FontGetBold(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CFontZD* font = Font_Get(VLGetInt32(args, 0));
    result = ScriptValue::Real(font && font->bold ? 1 : 0);
}

void F_FontGetItalic(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CFontZD* font = Font_Get(VLGetInt32(args, 0));
    result = ScriptValue::Real(font && font->italic ? 1 : 0);
}

void F_FontGetFirst(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CFontZD* font = Font_Get(VLGetInt32(args, 0));
    // Uses -1 for a missing font, since 0 could be a real character code.
    result = ScriptValue::Real(font ? font->first : -1);
}

void F_FontGetLast(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CFontZD* font = Font_Get(VLGetInt32(args, 0));
    // For a sprite font this is the first code plus the number of glyphs, as CreateFromSprite sets
    // it.
    result = ScriptValue::Real(font ? font->last : -1);
}

void F_FontGetTexture(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CFontZD* font = Font_Get(VLGetInt32(args, 0));
    if (!font) {
        Error_Report("trying to get texture from non-existing font", false);
        // Returns with the result untouched, so the script sees whatever value the caller put
        // there.
        return;
    }
    FontTexture texture = font->GetTexture();
    // A font on a texture page hands out its page entry; otherwise the bare texture id is wrapped
    // as a pointer value. The id is widened to intptr_t first so that it has a pointer's size
    // before the cast.
    if (texture.entry) {
        result = TexturePage_MakeValue(texture.entry);
    } else {
        result = ScriptValue::Ptr(reinterpret_cast<void*>(static_cast<intptr_t>(texture.textureId)));
    }
}

// Turns the font's rectangle on its texture page into left, top, right and bottom coordinates.
// With x = 64, tw = 128 and a texelWidth of 1/1024, left is 0.0625 and right is 192/1024 = 0.1875.
void F_FontGetUVs(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CFontZD* font = Font_Get(VLGetInt32(args, 0));
    if (!font) {
        Error_Report("trying to get texture from non-existing font", false);
        return;
    }
    const TexturePageEntry* entry = font->PageEntry();
    if (!entry) {
        // Without a page entry the answer is the full 0 to 1 range in both directions.
        ScriptValue_MakeRealArray(&result, {0, 0, 1, 1});
        return;
    }
    TextureEntry* page = GR_Texture_GetLoaded(entry->texture);
    // A page that is not loaded, or has no positive texel size, gets the factor 1, so the
    // coordinates then come out in page pixels.
    const double tx = page && page->texelWidth > 0 ? page->texelWidth : 1.0;
    const double ty = page && page->texelHeight > 0 ? page->texelHeight : 1.0;
    ScriptValue_MakeRealArray(&result,
                              {entry->x * tx, entry->y * ty, (entry->x + entry->tw) * tx, (entry->y + entry->th) * ty});
}

void F_FontSetCacheSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Both arguments are ignored and no setting changes; scripts that call it simply get 0.
    result = ScriptValue::Real(0);
}

void F_FontSetDynamicTextureSize(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Font_SetDynamicTextureSize(VLGetInt32(args, 0));
}

void F_FontGetDynamicTextureSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result = ScriptValue::Real(Font_GetDynamicTextureSize());
}

void F_StringWidth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Passes -1 in the place where string_width_ext passes the script's own width.
    result = ScriptValue::Real(Text_Width(VLGetString(args, 0), -1));
}

void F_StringHeight(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The two -1 values stand where string_height_ext passes the separation and the width.
    result = ScriptValue::Real(Text_Height(VLGetString(args, 0), -1, -1));
}

// The separation only changes heights.
void F_StringWidthExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* text = VLGetString(args, 0);
    // The width is argument 2 because this call takes the same argument list as string_height_ext:
    // text, separation, width.
    int width = VLGetInt32(args, 2);
    result = ScriptValue::Real(Text_Width(text, width));
}

void F_StringHeightExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* text = VLGetString(args, 0);
    // Text_Height takes the separation before the width, in the same order as the script's
    // arguments.
    int separation = VLGetInt32(args, 1), width = VLGetInt32(args, 2);
    result = ScriptValue::Real(Text_Height(text, separation, width));
}

// The graphic group's font and measuring names, each run in its place between the group's others.
constexpr BuiltinRow kFontUvsBuiltins[] = {
    {"font_get_uvs", F_FontGetUVs, 2},
};
// A const at namespace scope is normally private to its source file; the extern declaration in the
// included header is what lets other files link to this table.
const BuiltinTable Font_UvsBuiltins = kFontUvsBuiltins;

constexpr BuiltinRow kFontTextureBuiltins[] = {
    {"font_get_texture", F_FontGetTexture, 1},
};
const BuiltinTable Font_TextureBuiltins = kFontTextureBuiltins;

// The bodies ignore the argument count they are handed, so a row's number has to cover the highest
// argument its body reads: string_height_ext reads args[2] and has 3.
constexpr BuiltinRow kFontMeasureBuiltins[] = {
    {"string_width", F_StringWidth, 1},
    {"string_height", F_StringHeight, 1},
    {"string_width_ext", F_StringWidthExt, 3},
    {"string_height_ext", F_StringHeightExt, 3},
};
const BuiltinTable Font_MeasureBuiltins = kFontMeasureBuiltins;

// Two names may share one body, as font_name and font_get_name do. The order of the rows is part
// of the table's contract with its group, so new names should not be slipped in without regard to
// it.
constexpr BuiltinRow kFontBuiltins[] = {
    {"font_set_cache_size", F_FontSetCacheSize, 2},
    {"font_name", F_FontGetName, 1},
    {"font_exists", F_FontExists, 1},
    {"font_get_name", F_FontGetName, 1},
    {"font_get_fontname", F_FontGetFontName, 1},
    {"font_get_size", F_FontGetSize, 1},
    {"font_get_bold", F_FontGetBold, 1},
    {"font_get_italic", F_FontGetItalic, 1},
    {"font_get_first", F_FontGetFirst, 1},
    {"font_get_last", F_FontGetLast, 1},
    {"font_add_enable_aa", F_FontAddEnableAA, 1},
    {"font_add_get_enable_aa", F_FontAddGetEnableAA, 0},
    {"font_add", F_FontAdd, 6},
    {"font_add_sprite", F_FontAddSprite, 4},
    {"font_add_sprite_ext", F_FontAddSpriteExt, 4},
    {"font_replace_sprite", F_FontReplaceSprite, 5},
    {"font_replace_sprite_ext", F_FontReplaceSpriteExt, 5},
    {"font_delete", F_FontDelete, 1},
    {"font_set_dynamic_texture_size", F_FontSetDynamicTextureSize, 1},
    {"font_get_dynamic_texture_size", F_FontGetDynamicTextureSize, 0},
};
const BuiltinTable Font_Builtins = kFontBuiltins;

// Reads the same setting as font_get_dynamic_texture_size, but as a 64-bit integer where that
// built-in gives a real. The object and the array index play no part.
bool GV_FontTexturePageSize(VLObjectBase*, int32_t, ScriptValue* out) {
    *out = ScriptValue::Int64(Font_GetDynamicTextureSize());
    return true;
}

// Converts the value to a 32-bit integer and stores it through the same setter as
// font_set_dynamic_texture_size, so a change by either way shows in both. It reports success
// whatever the value was.
bool SV_FontTexturePageSize(VLObjectBase*, int32_t, const ScriptValue* value) {
    Font_SetDynamicTextureSize(ScriptValue_ToInt32(*value));
    return true;
}

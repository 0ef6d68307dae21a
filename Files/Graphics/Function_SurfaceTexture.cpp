// The texture built-ins of the "Graphic.." group. A texture argument is -1, a texture id, or the
// handle of a texture-page entry (what sprite_get_texture and its kin return); anything else is
// treated as no texture.

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Graphics/Function_Surface.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Image/Image.h"

namespace {

// The texture id argument i names, -1 for anything else.
int TextureIdArgument(const ScriptValue* args, int i) {
    // A page-entry handle ends up as -1 here too, because the id field is read only when the
    // decoder reports a plain texture id. Built-ins that go through this helper therefore work on
    // ids alone; texture_get_uvs decodes its argument itself because it needs the entry.
    const TextureArgument a = Texture_DecodeArgument(args, i);
    return a.kind == TextureArgKind::TextureId ? a.textureId : -1;
}

}  // namespace

void F_TextureExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, GR_Texture_Exists(TextureIdArgument(args, 0)) ? 1 : 0);
}

void F_TextureGetWidth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, GR_Texture_GetWidthFraction(TextureIdArgument(args, 0)));
}

void F_TextureGetHeight(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, GR_Texture_GetHeightFraction(TextureIdArgument(args, 0)));
}

// Returns eight reals: left, top, right and bottom as fractions of the page texture, then the
// entry's x and y offsets, then w / bw and h / bh. Only a page entry whose page is loaded has such
// a rectangle; a plain id, an invalid argument or a page that isn't loaded gets the defaults
// below.
void F_TextureGetUVs(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const TextureArgument a = Texture_DecodeArgument(args, 0);
    const TexturePageEntry* e = a.kind == TextureArgKind::PageEntry ? a.entry : nullptr;
    const TextureEntry* page = e ? GR_Texture_GetLoaded(e->texture) : nullptr;
    if (!page) {
        // The defaults describe a whole texture: corners (0, 0) and (1, 1), no offset, and size
        // ratios of 1.
        ScriptValue_MakeRealArray(&result, {0, 0, 1, 1, 0, 0, 1, 1});
        return;
    }
    // The device texture's size: what the texel sizes were taken from.
    const double tw = page->texelWidth > 0 ? 1.0 / page->texelWidth : 1.0;
    // A texel size is one over the texture's dimension, so 1/1024 turns back into 1024. The
    // fallback of 1.0 avoids a division by zero and leaves the coordinates in texels.
    const double th = page->texelHeight > 0 ? 1.0 / page->texelHeight : 1.0;
    // e->tw and e->th are the entry's own extent, while the local tw and th are the page's size.
    // On a page 1024 wide, an entry at x 256 with e->tw 128 gives a left of 0.25 and a right of
    // (256 + 128) / 1024 = 0.375. The last two ratios become 0 when bw or bh is 0.
    ScriptValue_MakeRealArray(
        &result, {e->x / tw, e->y / th, (e->x + e->tw) / tw, (e->y + e->th) / th, static_cast<double>(e->xoffset),
                  static_cast<double>(e->yoffset), e->bw ? static_cast<double>(e->w) / e->bw : 0.0,
                  e->bh ? static_cast<double>(e->h) / e->bh : 0.0});
}

void F_TextureSetInterpolation(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GR_SetTextureInterpolation(VLGetBool(args, 0));
}

void F_TextureSetInterpolationExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GR_SetTextureInterpolationExt(VLGetInt32(args, 0), VLGetBool(args, 1));
}

void F_TextureSetRepeat(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GR_SetTextureRepeat(VLGetBool(args, 0));
}

void F_TextureSetRepeatExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GR_SetTextureRepeatExt(VLGetInt32(args, 0), VLGetBool(args, 1));
}

// Ignores its argument and just flushes; no blending state is changed here.
void F_TextureSetBlending(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { GR_Flush(); }

void F_TexturePreload(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GR_Texture_Preload(TextureIdArgument(args, 0));
}

void F_TextureSetPriority(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GR_Texture_SetPriority(TextureIdArgument(args, 0), VLGetInt32(args, 1));
}

void F_TextureGlobalScale(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int scale = VLGetInt32(args, 0);
    g_TextureGlobalScale = scale;
    // A power of two has a single bit set, so 8 & 7 is 0, while 6 & 5 is 4 and is refused. The
    // sign test is needed as well, since 0 & -1 is also 0 and would pass.
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        Error_Fatal("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
    }
}

// The bodies ignore argc, so the count in a row has to cover the highest argument index its body
// reads.
constexpr BuiltinRow kSurfaceTextureBuiltins[] = {
    {"texture_exists", F_TextureExists, 1},
    {"texture_set_interpolation", F_TextureSetInterpolation, 1},
    {"texture_set_interpolation_ext", F_TextureSetInterpolationExt, 2},
    {"texture_set_blending", F_TextureSetBlending, 1},
    {"texture_set_repeat", F_TextureSetRepeat, 1},
    {"texture_set_repeat_ext", F_TextureSetRepeatExt, 2},
    {"texture_get_width", F_TextureGetWidth, 1},
    {"texture_get_height", F_TextureGetHeight, 1},
    {"texture_preload", F_TexturePreload, 1},
    {"texture_set_priority", F_TextureSetPriority, 2},
    {"texture_global_scale", F_TextureGlobalScale, 1},
    {"texture_get_uvs", F_TextureGetUVs, 1},
};
const BuiltinTable SurfaceTexture_Builtins = kSurfaceTextureBuiltins;

// Sprite built-ins that read and change a sprite's settings: getters, origin, box, precise
// collision, playback speed, collision masks, texture coordinates and textures.

#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/Object/Instance.h"
#include "Files/Sprite/Function_Sprite.h"
#include "Files/Sprite/SpriteInstanceHooks.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

// Looks up the sprite named by argument i. The pointer is null if there is no such sprite, so
// callers test it before use.
CSprite* SpriteArg(ScriptValue* args, int i = 0) { return Sprite_Data(VLGetInt32(args, i)); }
// Anything above zero counts as set, so 0.5 is true and -1 is false. There is no count check here,
// so it suits built-ins whose registered count covers the index.
bool Flag(ScriptValue* args, int i) { return VLGetReal(args, i) > 0.0; }

// A getter of one field: the field as a real, -1 for a missing sprite.
template <double (*Field)(const CSprite&)>
void Getter(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Field is a template argument, so each instantiation is a plain function with the built-in
    // signature and can go straight into the table. For a field that can itself be -1, such as an
    // origin, the result alone doesn't tell a missing sprite from a real value.
    CSprite* sprite = SpriteArg(args);
    result = ScriptValue::Real(sprite ? Field(*sprite) : -1.0);
}

// These small readers exist to be Getter's template arguments. They all return double, so whole
// numbers and flags convert on the way out: a precise flag of true becomes 1.
double FrameCount(const CSprite& s) { return s.frameCount; }
double Width(const CSprite& s) { return s.width; }
double Height(const CSprite& s) { return s.height; }
double XOrigin(const CSprite& s) { return s.xOrigin; }
double YOrigin(const CSprite& s) { return s.yOrigin; }
double Transparent(const CSprite& s) { return s.transparent; }
double Smooth(const CSprite& s) { return s.smooth; }
double Preload(const CSprite& s) { return s.preload; }
double Precise(const CSprite& s) { return s.precise; }
double BBoxMode(const CSprite& s) { return s.bboxMode; }
double BBoxLeft(const CSprite& s) { return s.bbox.left; }
double BBoxTop(const CSprite& s) { return s.bbox.top; }
double BBoxRight(const CSprite& s) { return s.bbox.right; }
double BBoxBottom(const CSprite& s) { return s.bbox.bottom; }

void F_SpriteExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The answer is a real 1 or 0, not a boolean value.
    result = ScriptValue::Real(Sprite_Exists(VLGetInt32(args, 0)) ? 1.0 : 0.0);
}

void F_SpriteName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // There is no check for a missing sprite here; the string set is whatever Sprite_GetName
    // returns for that index.
    ScriptValue_SetString(&result, Sprite_GetName(VLGetInt32(args, 0)));
}

void F_SpriteGetSpeed(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    CSprite* sprite = Sprite_Data(index);
    // Unlike the plain getters, the two speed queries also log the missing index before returning
    // -1.
    if (!sprite) ReleaseConsole->Output("Sprite id %d not found\n", index);
    result = ScriptValue::Real(sprite ? sprite->playbackSpeed : -1.0);
}

void F_SpriteGetSpeedType(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    CSprite* sprite = Sprite_Data(index);
    if (!sprite) ReleaseConsole->Output("Sprite id %d not found\n", index);
    result = ScriptValue::Real(sprite ? sprite->playbackSpeedType : -1.0);
}

// Reads neither of its two registered arguments and returns 0 every time.
void F_SpriteGetTpe(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = ScriptValue::Real(0); }

// A negative frame stands for the calling instance's current image.
int FrameArg(CInstance* self, ScriptValue* args, int i) {
    // The floor is taken before the cast, so an image index of 2.7 gives frame 2 and -0.5 gives
    // -1, where a cast alone would give 0. The result can therefore still be negative, and can
    // also exceed the frame count.
    int frame = VLGetInt32(args, i);
    if (frame < 0) frame = static_cast<int>(std::floor(Sprite_ImageIndexOf(self)));
    return frame;
}

}  // namespace

void F_SpriteGetUvs(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    CSprite* sprite = SpriteArg(args);
    int frame = FrameArg(self, args, 1);
    if (!sprite) {
        Error_Report("Trying to get texture from non-existing sprite.", false);
        return;
    }
    if (sprite->kind != kSpriteBitmap) {
        Error_Report("sprite_get_uvs: not supported for vector sprites", false);
        return;
    }
    // A sprite without frames never reaches GetFrameTexture; it takes the fallback below through
    // the null entry.
    const TexturePageEntry* entry = sprite->frameCount > 0 ? sprite->GetFrameTexture(frame).entry : nullptr;
    int textureWidth = 0, textureHeight = 0;
    // Without an entry or a usable texture size, the script gets coordinates covering a whole
    // texture, no offsets and full size ratios. Requiring positive sizes also protects the
    // divisions further down.
    if (!entry || !SpriteTexture_Size(entry->texture, &textureWidth, &textureHeight) || textureWidth <= 0 ||
        textureHeight <= 0) {
        ScriptValue_MakeRealArray(&result, {0, 0, 1, 1, 0, 0, 1, 1});
        return;
    }
    // Held as doubles so that the divisions by them keep their fractions.
    const double w = textureWidth, h = textureHeight;
    // A zero bw or bh is replaced by 1 to avoid dividing by zero in the last two values.
    const double fullWidth = entry->bw ? entry->bw : 1;
    const double fullHeight = entry->bh ? entry->bh : 1;
    // The order is left, top, right, bottom, the two offsets in pixels, then the width and height
    // ratios. On a 1024 by 512 texture, an entry at 256, 128 with tw 64 and th 32 gives 0.25,
    // 0.25, 0.3125, 0.3125. With w 64 and bw 128, the width ratio is 0.5.
    ScriptValue_MakeRealArray(
        &result, {entry->x / w, entry->y / h, (entry->x + entry->tw) / w, (entry->y + entry->th) / h,
                  double(entry->xoffset), double(entry->yoffset), entry->w / fullWidth, entry->h / fullHeight});
}

void F_SpriteGetTexture(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    CSprite* sprite = Sprite_Data(index);
    int frame = FrameArg(self, args, 1);
    if (!sprite) {
        Error_Report("Trying to get texture from non-existing sprite.", false);
        return;
    }
    // These refusals set the result to -1, while the missing sprite above leaves it as the caller
    // set it.
    if (sprite->kind == kSpriteVector || sprite->kind == kSpriteSkeleton) {
        Error_Report(sprite->kind == kSpriteVector ? "sprite_get_texture: not supported for vector sprites"
                                                   : "sprite_get_texture: not supported for skeleton based sprites",
                     false);
        result = ScriptValue::Real(-1);
        return;
    }
    // Scripts hold a frame's texture as a handle: a page entry of the texture-page table, or the
    // texture id of a frame that has a texture of its own.
    SpriteFrameTexture texture = sprite->frameCount > 0 ? sprite->GetFrameTexture(frame) : SpriteFrameTexture{};
    // Only entries the sprite doesn't own are handed out as page values. If the sprite owns its
    // entries, the code goes on to the texture id, even though an entry was found.
    if (texture.entry && !sprite->ownsFrameEntries) {
        result = TexturePage_MakeValue(texture.entry);
        return;
    }
    int id = -1;
    if (sprite->frameCount > 0 && !sprite->textures.empty()) {
        // The remainder wraps the frame into range, and the correction is needed because % keeps
        // the sign in C++. With four frames, 9 becomes 1, and -1 stays -1 until 4 is added to make
        // 3.
        int wrapped = frame % sprite->frameCount;
        if (wrapped < 0) wrapped += sprite->frameCount;
        // The texture list can be shorter than the frame count; a frame beyond it keeps the id of
        // -1.
        if (wrapped < static_cast<int>(sprite->textures.size())) id = sprite->textures[wrapped];
    }
    // The id itself is carried as the pointer's value, and nothing is ever to be read through it.
    // Widening through intptr_t keeps -1 as -1 on 64-bit targets.
    result = ScriptValue::Ptr(reinterpret_cast<void*>(static_cast<intptr_t>(id)));
}

void F_CollisionShape(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!SpriteArg(args)) {
        Error_Report("Trying to draw non-existing sprite.", false);
        result = ScriptValue::Bool(false);
        return;
    }
    // Argument 1 is passed as an integer and 2 to 8 as floats. It doesn't go through FrameArg, so
    // a negative value reaches ShapeContainsPoint unchanged.
    result = ScriptValue::Bool(SpriteArg(args)->ShapeContainsPoint(
        VLGetInt32(args, 1), VLGetFloat(args, 2), VLGetFloat(args, 3), VLGetFloat(args, 4), VLGetFloat(args, 5),
        VLGetFloat(args, 6), VLGetFloat(args, 7), VLGetFloat(args, 8)));
}

namespace {

// --- settings ------------------------------------------------------------------------------------

void F_SpriteSetOffset(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    CSprite* sprite = Sprite_Data(index);
    if (!sprite) return;
    // The new origin is stored before the instances' boxes are invalidated, so a box recomputed
    // afterwards uses the new values. The other setters that affect the box keep the same order.
    sprite->xOrigin = VLGetInt32(args, 1);
    sprite->yOrigin = VLGetInt32(args, 2);
    Instance_InvalidateBBoxForSprite(index);
}

void F_SpriteSetBBoxMode(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    CSprite* sprite = Sprite_Data(index);
    if (!sprite) return;
    sprite->SetBoundingBoxMode(VLGetInt32(args, 1));
    Instance_InvalidateBBoxForSprite(index);
}

void F_SpriteSetBBox(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    CSprite* sprite = Sprite_Data(index);
    if (!sprite) return;
    sprite->SetBoundingBox({VLGetInt32(args, 1), VLGetInt32(args, 2), VLGetInt32(args, 3), VLGetInt32(args, 4)});
    Instance_InvalidateBBoxForSprite(index);
}

void F_SpriteSetPrecise(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    CSprite* sprite = Sprite_Data(index);
    if (!sprite) return;
    const bool flag = Flag(args, 1);
    // Only switching precise collision on is restricted: a sprite that isn't a bitmap must already
    // hold masks. Switching it off is accepted for every kind. A refused call changes nothing, so
    // no boxes are invalidated.
    if (flag && sprite->kind != kSpriteBitmap && !sprite->masksHeld) {
        Error_Report(
            "sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated",
            false);
        return;
    }
    sprite->SetPrecise(flag);
    Instance_InvalidateBBoxForSprite(index);
}

void F_SpriteSetSpeed(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    CSprite* sprite = Sprite_Data(index);
    if (!sprite) {
        ReleaseConsole->Output("Sprite id %d not found\n", index);
        return;
    }
    // Both values are stored as given; the speed type isn't checked against a range here.
    sprite->playbackSpeed = VLGetFloat(args, 1);
    sprite->playbackSpeedType = VLGetInt32(args, 2);
}

void F_SpriteSetAlphaFromSprite(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CSprite* destination = SpriteArg(args, 0);
    CSprite* source = SpriteArg(args, 1);
    if (!destination || !source) return;
    // The destination is checked before the source, so if both are unsuitable only the destination
    // is reported. Skeleton sprites are refused by the same tests.
    if (destination->kind != kSpriteBitmap) {
        Error_Report(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite",
            false);
        return;
    }
    if (source->kind != kSpriteBitmap) {
        Error_Report(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a "
            "vector sprite",
            false);
        return;
    }
    destination->SetAlphaFromSprite(source);
}

void F_SpriteCollisionMask(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    CSprite* sprite = Sprite_Data(index);
    // A sprite with no frames is treated like a missing one: the call ends without a report, since
    // there is nothing to build masks from.
    if (!sprite || sprite->frameCount <= 0) return;
    if (sprite->kind != kSpriteBitmap) {
        Error_Report("sprite_collision_mask: not supported for vector sprites", false);
        return;
    }
    // The field is set directly, not through SetPrecise, and is already on when the masks are
    // generated below.
    sprite->precise = true;
    const SpriteRect box{VLGetInt32(args, 3), VLGetInt32(args, 4), VLGetInt32(args, 5), VLGetInt32(args, 6)};
    // The low eight bits of the argument are moved to the top byte: 128 becomes 0x80000000. Larger
    // values wrap, so 300 is cut to 44 and becomes 0x2C000000.
    const uint32_t tolerance = (VLGetUint32(args, 8) & 0xFF) << 24;
    sprite->GenerateCollisionMasks(Flag(args, 1), VLGetInt32(args, 2), box, VLGetInt32(args, 7), tolerance);
    // The box may have changed: instances recompute theirs.
    Instance_InvalidateBBoxForSprite(index);
}

// Accepts the call without reading its arguments and returns 0, which lets one body serve two
// names with different counts.
void F_SpriteSetCacheSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result = ScriptValue::Real(0);
}

}  // namespace

// Several names may share a body, as sprite_name and sprite_get_name do. The counts matter because
// the bodies don't check argc: sprite_collision_mask reads up to index 8 and so needs 9.
constexpr BuiltinRow kSpriteQueryBuiltins[] = {
    {"sprite_exists", F_SpriteExists, 1},
    {"sprite_name", F_SpriteName, 1},
    {"sprite_get_name", F_SpriteName, 1},
    {"sprite_get_number", Getter<FrameCount>, 1},
    {"sprite_get_width", Getter<Width>, 1},
    {"sprite_get_height", Getter<Height>, 1},
    {"sprite_get_xoffset", Getter<XOrigin>, 1},
    {"sprite_get_yoffset", Getter<YOrigin>, 1},
    {"sprite_get_transparent", Getter<Transparent>, 1},
    {"sprite_get_smooth", Getter<Smooth>, 1},
    {"sprite_get_preload", Getter<Preload>, 1},
    {"sprite_get_precise", Getter<Precise>, 1},
    {"sprite_get_bbox_mode", Getter<BBoxMode>, 1},
    {"sprite_get_bbox_left", Getter<BBoxLeft>, 1},
    {"sprite_get_bbox_top", Getter<BBoxTop>, 1},
    {"sprite_get_bbox_right", Getter<BBoxRight>, 1},
    {"sprite_get_bbox_bottom", Getter<BBoxBottom>, 1},
    {"sprite_get_speed", F_SpriteGetSpeed, 1},
    {"sprite_get_speed_type", F_SpriteGetSpeedType, 1},
    {"sprite_get_tpe", F_SpriteGetTpe, 2},
    {"sprite_set_offset", F_SpriteSetOffset, 3},
    {"sprite_set_bbox_mode", F_SpriteSetBBoxMode, 2},
    {"sprite_set_bbox", F_SpriteSetBBox, 5},
    {"sprite_set_precise", F_SpriteSetPrecise, 2},
    {"sprite_set_speed", F_SpriteSetSpeed, 3},
    {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2},
    {"sprite_collision_mask", F_SpriteCollisionMask, 9},
    {"sprite_set_cache_size", F_SpriteSetCacheSize, 2},
    {"sprite_set_cache_size_ext", F_SpriteSetCacheSize, 3},
};
// The row array has static storage, so it lasts as long as the table built from it.
const BuiltinTable Sprite_QueryBuiltins = kSpriteQueryBuiltins;

constexpr BuiltinRow kSpriteUvsBuiltins[] = {
    {"sprite_get_uvs", F_SpriteGetUvs, 2},
};
const BuiltinTable Sprite_UvsBuiltins = kSpriteUvsBuiltins;

constexpr BuiltinRow kSpriteTextureBuiltins[] = {
    {"sprite_get_texture", F_SpriteGetTexture, 2},
};
const BuiltinTable Sprite_TextureBuiltins = kSpriteTextureBuiltins;

constexpr BuiltinRow kSpriteCollisionShapeBuiltins[] = {
    {"collision_shape", F_CollisionShape, 9},
};
const BuiltinTable Sprite_CollisionShapeBuiltins = kSpriteCollisionShapeBuiltins;

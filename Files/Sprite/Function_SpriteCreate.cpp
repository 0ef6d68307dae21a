// Sprite built-ins that make, copy, delete and save sprites, and that move their textures in and
// out of the device.

#include <cstring>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Image/Bitmap.h"
#include "Files/Image/Bitmap32.h"
#include "Files/Image/Image.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Function_Sprite.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

// Flags are "argument > 0". Arguments past the count that was passed read as absent (0), so the
// shorter registered forms never read beyond what the caller gave.
bool Flag(int argc, ScriptValue* args, int i) { return i < argc && VLGetReal(args, i) > 0.0; }
// This reads a missing argument as true, where Flag reads it as false, so a caller can pair the
// two on one index. It isn't Flag's exact opposite: 0 gives false and true, 1 gives true and
// false, but 0.5 gives true for both.
bool FlagBelowOne(int argc, ScriptValue* args, int i) { return i >= argc || VLGetReal(args, i) < 1.0; }

// --- adding and replacing ------------------------------------------------------------------------

void F_SpriteAdd(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = VLGetString(args, 0);
    const int frames = VLGetInt32(args, 1);
    int index = -1;
    // With six arguments, the flags at 2 and 3 go to Sprite_Add's fourth and fifth parameters, and
    // the third and sixth are fixed at false. With eight, the script sets all four flags itself.
    // For any other count nothing is loaded and the script gets the -1 that index started with.
    if (argc == 6) {
        const bool transparent = Flag(argc, args, 2);
        index = Sprite_Add(name, frames, false, transparent, Flag(argc, args, 3), false, VLGetInt32(args, 4),
                           VLGetInt32(args, 5));
    } else if (argc == 8) {
        index = Sprite_Add(name, frames, Flag(argc, args, 2), Flag(argc, args, 3), Flag(argc, args, 4),
                           Flag(argc, args, 5), VLGetInt32(args, 6), VLGetInt32(args, 7));
    }
    result = ScriptValue::Real(index);
}

void F_SpriteAddAlpha(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = VLGetString(args, 0);
    // Argument 2 is tested as greater than zero, while argument 3 goes through VLGetBool and
    // follows that function's own conversion. The result is whatever index Sprite_AddAlpha
    // returns.
    int index = Sprite_AddAlpha(name, VLGetInt32(args, 1), VLGetReal(args, 2) > 0.0, VLGetBool(args, 3),
                                VLGetInt32(args, 4), VLGetInt32(args, 5));
    result = ScriptValue::Real(index);
}

void F_SpriteReplace(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    // The sprite and the argument count are both checked before the remaining arguments are read.
    // The script can tell the outcomes apart: -1 for a missing sprite or a wrong count, 0 for a
    // load that failed and 1 for success.
    if (!Sprite_Exists(index) || (argc != 7 && argc != 9)) {
        result = ScriptValue::Real(-1);
        return;
    }
    const char* name = VLGetString(args, 1);
    const int frames = VLGetInt32(args, 2);
    bool loaded;
    // The short form fixes the first and last of Sprite_Replace's four flags at true, so its flags
    // at 3 and 4 land on the two middle ones. In the nine-argument form argument 3 is the first
    // flag instead, so the same position means something different in each form.
    if (argc == 7) {
        loaded = Sprite_Replace(index, name, frames, true, Flag(argc, args, 3), Flag(argc, args, 4), true,
                                VLGetInt32(args, 5), VLGetInt32(args, 6));
    } else {
        loaded = Sprite_Replace(index, name, frames, Flag(argc, args, 3), Flag(argc, args, 4), Flag(argc, args, 5),
                                Flag(argc, args, 6), VLGetInt32(args, 7), VLGetInt32(args, 8));
    }
    result = ScriptValue::Real(loaded ? 1 : 0);
}

void F_SpriteReplaceAlpha(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    // A missing sprite is skipped without a report. The result is -1 on both paths, so a script
    // can't use it to learn whether the sprite was there.
    if (Sprite_Exists(index)) {
        Sprite_ReplaceAlpha(index, VLGetString(args, 1), VLGetInt32(args, 2), Flag(argc, args, 3), Flag(argc, args, 4),
                            VLGetInt32(args, 5), VLGetInt32(args, 6));
    }
    result = ScriptValue::Real(-1);
}

// --- grabbing the screen and surfaces --------------------------------------------------------------

void F_SpriteCreateFromScreen(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The sprite slot is made before the screen is read. If the grab yields nothing, the script
    // still receives the index of this empty sprite, not an error value.
    const int index = Sprite_CreateEmpty();
    // The grabbed bitmap belongs to this function and is freed on return, so CreateFromBitmap must
    // take what it needs from it during the call.
    std::unique_ptr<IBitmap> image(
        GR_GrabScreenRect(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2), VLGetInt32(args, 3)));
    if (image) {
        CSprite* sprite = Sprite_Data(index);
        // Ten or more arguments give all four flags, with the two integers at 8 and 9 and a last
        // parameter of false. The shorter form supplies only the flags at 4 and 5, has its
        // integers at 6 and 7, and fixes the first and fourth flags at true.
        if (argc >= 10) {
            sprite->CreateFromBitmap(image.get(), Flag(argc, args, 4), Flag(argc, args, 5), Flag(argc, args, 6),
                                     Flag(argc, args, 7), VLGetInt32(args, 8), VLGetInt32(args, 9), false);
        } else {
            // The same flag drives two parameters in opposite senses: argument 4 set to 1 passes
            // true for the second flag and false for the last parameter, and 0 passes false and
            // true.
            const bool transparent = Flag(argc, args, 4);
            sprite->CreateFromBitmap(image.get(), true, transparent, Flag(argc, args, 5), true, VLGetInt32(args, 6),
                                     VLGetInt32(args, 7), !transparent);
        }
    }
    result = ScriptValue::Real(index);
}

void F_SpriteCreateFromSurface(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // As with the screen version, the slot exists before the pixels are fetched, and its index is
    // returned even if no image comes back. Argument 0 is passed on to Surface_GetPixels here, so
    // the later arguments sit one place higher than in the screen version.
    const int index = Sprite_CreateEmpty();
    std::unique_ptr<IBitmap> image(Surface_GetPixels(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2),
                                                     VLGetInt32(args, 3), VLGetInt32(args, 4)));
    if (image) {
        CSprite* sprite = Sprite_Data(index);
        // The two grabbing built-ins don't pass the same constants. This long form ends with true
        // where the screen version ends with false, and the short form below fixes the fourth flag
        // at false where the screen version fixes it at true. Keep these differences if the two
        // bodies are ever merged.
        if (argc >= 11) {
            sprite->CreateFromBitmap(image.get(), Flag(argc, args, 5), Flag(argc, args, 6), Flag(argc, args, 7),
                                     Flag(argc, args, 8), VLGetInt32(args, 9), VLGetInt32(args, 10), true);
        } else {
            const bool transparent = Flag(argc, args, 5);
            sprite->CreateFromBitmap(image.get(), true, transparent, Flag(argc, args, 6), false, VLGetInt32(args, 7),
                                     VLGetInt32(args, 8), !transparent);
        }
    }
    result = ScriptValue::Real(index);
}

void F_SpriteAddFromScreen(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CSprite* sprite = Sprite_Data(VLGetInt32(args, 0));
    // A missing sprite ends the call silently, while a sprite of the wrong kind is reported. The
    // kind can only be read once the pointer is known to be set.
    if (!sprite) return;
    // The test accepts bitmap sprites only, so skeleton sprites are refused here too, with the
    // same message about vector sprites.
    if (sprite->kind != kSpriteBitmap) {
        Error_Report("sprite_add_from_screen: not supported with vector sprites", false);
        return;
    }
    std::unique_ptr<IBitmap> image(
        GR_GrabScreenRect(VLGetInt32(args, 1), VLGetInt32(args, 2), VLGetInt32(args, 3), VLGetInt32(args, 4)));
    if (image) {
        // Argument 5 is read twice. Given as 1 it passes true as the first flag and false as the
        // last; given as 0, or left out, it passes false and true.
        sprite->AddFrameFromBitmap(image.get(), Flag(argc, args, 5), Flag(argc, args, 6), FlagBelowOne(argc, args, 5));
    }
}

void F_SpriteAddFromSurface(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CSprite* sprite = Sprite_Data(VLGetInt32(args, 0));
    if (!sprite) return;
    if (sprite->kind != kSpriteBitmap) {
        Error_Report("sprite_add_from_surface: not supported with vector sprites", false);
        return;
    }
    // Beyond the kind check, this version needs the sprite to hold frame bitmaps already. The test
    // comes before Surface_GetPixels, so a refused call doesn't fetch any pixels.
    if (sprite->bitmaps.empty()) {
        Error_Report("sprite_add_from_surface() requires the destination sprite to have been duplicated", false);
        return;
    }
    std::unique_ptr<IBitmap> image(Surface_GetPixels(VLGetInt32(args, 1), VLGetInt32(args, 2), VLGetInt32(args, 3),
                                                     VLGetInt32(args, 4), VLGetInt32(args, 5)));
    if (image) {
        // This is the same pairing as in the screen version, moved to arguments 6 and 7 because
        // the surface takes one extra place.
        sprite->AddFrameFromBitmap(image.get(), Flag(argc, args, 6), Flag(argc, args, 7), FlagBelowOne(argc, args, 6));
    }
}

// --- copies --------------------------------------------------------------------------------------

void F_SpriteDuplicate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Only a sprite that exists can be refused for its kind. A missing one goes through to
    // Sprite_Duplicate, whose return value becomes the result. On the two refusals the result is
    // left as the caller set it.
    const int index = VLGetInt32(args, 0);
    CSprite* sprite = Sprite_Data(index);
    if (sprite && sprite->kind == kSpriteVector) {
        Error_Report("sprite_duplicate: not supported for vector sprites", false);
        return;
    }
    if (sprite && sprite->kind == kSpriteSkeleton) {
        Error_Report("sprite_duplicate: not supported for skeleton based sprites", false);
        return;
    }
    result = ScriptValue::Real(Sprite_Duplicate(index));
}

// The checks that sprite_assign and sprite_merge share, in their order; false after reporting.
bool CheckPair(const char* function, const char* missing, CSprite* destination, CSprite* source) {
    // Null pointers must be ruled out first, because the tests below read the kind of both
    // sprites. The whole message for this case comes from the caller, without the function name
    // being added.
    if (!destination || !source) {
        Error_Report(missing, false);
        return false;
    }
    char message[160];
    const char* problem = nullptr;
    // Only the first match is reported. Vector is tested on both sprites before skeleton, and the
    // destination before the source: a skeleton destination with a vector source is therefore
    // reported as a vector source.
    if (destination->kind == kSpriteVector) {
        problem = "not supported for vector sprites - destination sprite is a vector sprite";
    } else if (source->kind == kSpriteVector) {
        problem = "not supported for vector sprites - source sprite is a vector sprite";
    } else if (destination->kind == kSpriteSkeleton) {
        problem = "not supported for skeleton based sprites - destination sprite is a skeleton sprite";
    } else if (source->kind == kSpriteSkeleton) {
        problem = "not supported for skeleton based sprites - source sprite is a skeleton sprite";
    }
    if (!problem) return true;
    // The function name is put in front so that both callers can share the texts above. snprintf
    // is bounded by the buffer, so a longer name or text would be cut short, not written past the
    // end.
    std::snprintf(message, sizeof message, "%s: %s", function, problem);
    Error_Report(message, false);
    return false;
}

void F_SpriteAssign(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The indexes are kept because Sprite_Assign works on them; the sprite pointers are looked up
    // only for the check.
    const int destination = VLGetInt32(args, 0), source = VLGetInt32(args, 1);
    if (!CheckPair("sprite_assign", "Cannot assign to or from non-existing sprite", Sprite_Data(destination),
                   Sprite_Data(source))) {
        return;
    }
    if (!Sprite_Assign(destination, source)) Error_Report("Error assigning a sprite.", false);
}

void F_SpriteMerge(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CSprite* destination = Sprite_Data(VLGetInt32(args, 0));
    CSprite* source = Sprite_Data(VLGetInt32(args, 1));
    if (!CheckPair("sprite_merge", "Cannot merge to or from non-existing sprite", destination, source)) return;
    // Merge is called on the destination with the source as its argument, so the order of the
    // script's two arguments matters.
    destination->Merge(source);
}

void F_SpriteDelete(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int index = VLGetInt32(args, 0);
    // A missing sprite gives -1, which stays distinct from the 0 returned when Sprite_Delete
    // itself reports failure.
    if (!Sprite_Exists(index)) {
        result = ScriptValue::Real(-1);
        return;
    }
    result = ScriptValue::Real(Sprite_Delete(index) ? 1 : 0);
}

// --- saving ----------------------------------------------------------------------------------------

void F_SpriteSave(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CSprite* sprite = Sprite_Data(VLGetInt32(args, 0));
    const int frame = VLGetInt32(args, 1);
    const char* fileName = VLGetString(args, 2);
    if (!sprite) return;
    if (sprite->kind != kSpriteBitmap) {
        Error_Report("sprite_save: not supported for vector sprites", false);
        return;
    }
    // The frame bitmap is owned here and freed on return. The frame number is passed on unchecked,
    // and a null bitmap is handled as a logged failure with no file written.
    std::unique_ptr<TBitmap> image(sprite->GetFrameBitmap(frame));
    if (!image) {
        ReleaseConsole->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    // The pixel address and the lock are separate values: the address comes back through the
    // second parameter and may be null, while the returned lock is what ReleaseScanLine needs. The
    // lock is released even if nothing was written, and before the bitmap is destroyed.
    uint8_t* pixels = nullptr;
    uint8_t* lock = image->GetScanLine(0, &pixels, nullptr);
    // The frame's own size: a frame never differs from its sprite's, and this can never over-read.
    if (pixels) write_png_file(fileName, pixels, image->GetWidth(), image->GetHeight());
    image->ReleaseScanLine(lock);
}

void F_SpriteSaveStrip(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    CSprite* sprite = Sprite_Data(VLGetInt32(args, 0));
    const char* fileName = VLGetString(args, 1);
    if (!sprite) return;
    if (sprite->kind != kSpriteBitmap) {
        Error_Report("sprite_save_strip: not supported for vector sprites", false);
        return;
    }
    if (sprite->frameCount <= 0) return;
    // All frames share the sprite's size and stand side by side: four frames of 32 by 48 make a
    // strip of 128 by 48, with frame 2 starting at column 64.
    const int w = sprite->width, h = sprite->height;
    CBitmap32 strip(sprite->frameCount * w, h, 0);  // opaque black
    if (!strip.IsValid()) return;
    for (int i = 0; i < sprite->frameCount; ++i) {
        // The bitmap list may be shorter than frameCount, so the index is checked against its size
        // first. One missing or invalid frame abandons the whole strip, and since writing comes
        // last, no partial file appears.
        const CBitmap32* frame = i < static_cast<int>(sprite->bitmaps.size()) ? sprite->bitmaps[i] : nullptr;
        if (!frame || !frame->IsValid()) {
            ReleaseConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        // Both the width and the height copied are limited to what the frame really has. A frame
        // smaller than the sprite keeps the black background in the rest of its cell.
        const int columns = std::min(w, frame->GetWidth());
        for (int y = 0; y < h && y < frame->GetHeight(); ++y) {
            // Offsets count pixels, while memcpy counts bytes, hence the factor of 4. With a cell
            // width of 32 and a strip width of 128, row 1 of frame 2 starts at pixel 128 + 64 =
            // 192. The size_t casts keep the products out of int range limits.
            std::memcpy(strip.GetPixels() + size_t(y) * strip.GetWidth() + size_t(i) * w,
                        frame->GetPixels() + size_t(y) * frame->GetWidth(), size_t(columns) * 4);
        }
    }
    write_png_file(fileName, reinterpret_cast<const uint8_t*>(strip.GetPixels()), strip.GetWidth(), h);
}

// --- texture residency -----------------------------------------------------------------------------

enum class Residency { Prefetch, Flush };

// Acts on each frame in turn. Frames whose entries name the same texture repeat the call for it.
void ApplyToFrames(CSprite& sprite, Residency action) {
    for (int i = 0; i < sprite.frameCount; ++i) {
        SpriteFrameTexture texture = sprite.GetFrameTexture(i);
        // A frame with a page entry uses the texture of that entry; otherwise it uses its own
        // texture id. Frames with no valid texture or a negative id are skipped, and the others
        // are still handled.
        int id = texture.entry ? texture.entry->texture : texture.textureId;
        if (!texture.Valid() || id < 0) continue;
        if (action == Residency::Prefetch) {
            SpriteTexture_Prefetch(id);
        } else {
            SpriteTexture_Flush(id);
        }
    }
}

// A skeleton sprite's atlas textures: made resident or released when all of them are valid.
void ApplyToAtlas(const CSprite& sprite, Residency action, const char* function, int index) {
    const CSkeletonSprite* skeleton = Skeleton_SpriteData(&sprite);
    if (!skeleton || !skeleton->IsValid()) {
        ReleaseConsole->Output("%s: spine sprite does not have skeleton (sprite id %d)\n", function, index);
        return;
    }
    // Checking every page in a pass of its own makes the action all or nothing. If the third of
    // three pages has a negative texture, the first two are left untouched as well.
    for (int page = 0; page < skeleton->GetPageCount(); ++page) {
        if (skeleton->GetPageTexture(page) < 0) {
            ReleaseConsole->Output("%s: spine sprite atlas texture not valid (sprite id %d)\n", function, index);
            return;
        }
    }
    for (int page = 0; page < skeleton->GetPageCount(); ++page) {
        if (action == Residency::Prefetch) {
            SpriteTexture_Prefetch(skeleton->GetPageTexture(page));
        } else {
            SpriteTexture_Flush(skeleton->GetPageTexture(page));
        }
    }
}

// One body serves both built-ins, with the action fixed at compile time. It returns 0 for a bitmap
// sprite and also for a missing one, and -1 for vector and skeleton sprites, including a skeleton
// whose atlas was handled.
template <Residency action>
void F_SpriteResidency(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* function = action == Residency::Prefetch ? "sprite_prefetch" : "sprite_flush";
    // Vertices are flushed before any texture is, since queued geometry may still refer to a
    // texture about to be flushed. A prefetch has no such ordering need.
    if (action == Residency::Flush) VertexBuilder_Flush();
    const int index = VLGetInt32(args, 0);
    CSprite* sprite = Sprite_Data(index);
    if (!sprite) {
        ReleaseConsole->Output("%s: Sprite id %d not found\n", function, index);
        result = ScriptValue::Real(0);
        return;
    }
    if (sprite->kind == kSpriteVector) {
        ReleaseConsole->Output("%s: not supported for vector sprites (sprite id %d)\n", function, index);
        result = ScriptValue::Real(-1);
        return;
    }
    if (sprite->kind == kSpriteSkeleton) {
        ApplyToAtlas(*sprite, action, function, index);
        result = ScriptValue::Real(-1);
        return;
    }
    ApplyToFrames(*sprite, action);
    result = ScriptValue::Real(0);
}

// Lists the value kinds accepted as a sprite index in an array. Strings, nested arrays and other
// kinds are turned away, so VLGetInt32 isn't asked to convert them.
bool IsNumberKind(const ScriptValue& value) {
    uint32_t kind = value.Kind();
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// The result starts at -1 and becomes 0 only if the loop runs to its end. Entries of a wrong type
// and missing sprites are logged and skipped, but a vector or skeleton sprite ends the call. For a
// bitmap, a string, a vector and another bitmap, the first is handled, the string skipped, and the
// last never reached.
template <Residency action>
void F_SpriteResidencyMulti(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* function = action == Residency::Prefetch ? "sprite_prefetch_multi" : "sprite_flush_multi";
    if (action == Residency::Flush) VertexBuilder_Flush();
    result = ScriptValue::Real(-1);
    if (!args[0].IsArray()) {
        ReleaseConsole->Output("%s: parameter should be array of sprite indices\n", function);
        return;
    }
    const RefArray* array = args[0].arr;
    // Only row 0 is used. A null item pointer is acceptable when the length is 0, so an empty
    // array passes, the loop does nothing and the script gets 0.
    if (!array || array->rowCount < 1 || !array->rows || array->rows[0].length < 0 ||
        (array->rows[0].length > 0 && !array->rows[0].items)) {
        ReleaseConsole->Output("%s: array parameter invalid\n", function);
        return;
    }
    const ArrayRow& row = array->rows[0];
    for (int i = 0; i < row.length; ++i) {
        if (!IsNumberKind(row.items[i])) {
            ReleaseConsole->Output("%s: array entry %d has wrong type\n", function, i);
            continue;
        }
        const int index = VLGetInt32(row.items, i);
        CSprite* sprite = Sprite_Data(index);
        if (!sprite) {
            ReleaseConsole->Output("%s: Sprite id %d not found\n", function, index);
            continue;
        }
        if (sprite->kind == kSpriteVector) {
            ReleaseConsole->Output("%s: not supported for vector sprites (sprite id %d)\n", function, index);
            return;
        }
        // The skeleton's atlas is handled first and then the call ends with -1. Entries before it
        // have already been acted on and stay that way.
        if (sprite->kind == kSpriteSkeleton) {
            ApplyToAtlas(*sprite, action, function, index);
            return;
        }
        ApplyToFrames(*sprite, action);
    }
    result = ScriptValue::Real(0);
}

// Serves names that scripts can call but that do nothing here: it reads no arguments, logs a line
// and returns -1.
void F_Unsupported(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ReleaseConsole->Output("unsupported function");
    result = ScriptValue::Real(-1);
}

}  // namespace

// The last column is the argument count, with -1 for built-ins that accept more than one form.
// Bodies with a fixed count index their arguments directly, so the count must cover the highest
// index read: sprite_save reads 0 to 2 and is registered with 3.
constexpr BuiltinRow kSpriteCreationBuiltins[] = {
    {"sprite_add", F_SpriteAdd, -1},
    {"sprite_add_alpha", F_SpriteAddAlpha, 6},
    {"sprite_replace", F_SpriteReplace, -1},
    {"sprite_replace_alpha", F_SpriteReplaceAlpha, 7},
    {"sprite_create_from_screen", F_SpriteCreateFromScreen, -1},
    {"sprite_create_from_surface", F_SpriteCreateFromSurface, -1},
    {"sprite_add_from_screen", F_SpriteAddFromScreen, -1},
    {"sprite_add_from_surface", F_SpriteAddFromSurface, -1},
    {"sprite_duplicate", F_SpriteDuplicate, 1},
    {"sprite_assign", F_SpriteAssign, 2},
    {"sprite_merge", F_SpriteMerge, 2},
    {"sprite_delete", F_SpriteDelete, 1},
    {"sprite_save", F_SpriteSave, 3},
    {"sprite_save_strip", F_SpriteSaveStrip, 2},
    {"sprite_prefetch", F_SpriteResidency<Residency::Prefetch>, 1},
    {"sprite_flush", F_SpriteResidency<Residency::Flush>, 1},
    {"sprite_prefetch_multi", F_SpriteResidencyMulti<Residency::Prefetch>, 1},
    {"sprite_flush_multi", F_SpriteResidencyMulti<Residency::Flush>, 1},
    {"sprite_add_sprite", F_Unsupported, 1},
    {"sprite_replace_sprite", F_Unsupported, 2},
};
// A const object at namespace scope is normally private to its source file. The extern declaration
// in the included header is what makes this table visible to other files.
const BuiltinTable Sprite_CreationBuiltins = kSpriteCreationBuiltins;

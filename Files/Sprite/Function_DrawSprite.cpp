/*
 * Turns the script's sprite and background drawing calls into calls on the sprite classes. Sprite
 * forms that take the subimage from self when it is negative go through SpriteOf, which checks the
 * sprite and settles the frame; background forms go through WithBackground, which finds the image
 * for the game's model and hands it to a lambda. A missing sprite or background ends in a
 * non-fatal report and nothing drawn. The table at the end ties the functions to their script
 * names and argument counts, which must agree with the argument indices read here.
 */
#include "Files/Sprite/Function_DrawSprite.h"

#include <cmath>
#include <cstdio>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Graphics/BackgroundImage.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Sprite/Function_Sprite.h"
#include "Files/Sprite/SpriteInstanceHooks.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/VectorDraw.h"

namespace {

// The colour of the forms that take none from the script; they pass it together with the current
// draw alpha.
constexpr uint32_t kWhite = 0xFFFFFFu;

float F(const ScriptValue* args, int i) { return VLGetFloat(args, i); }
// The cast keeps the bit pattern, so a script value of -1 arrives as 0xFFFFFFFF.
uint32_t Colour(const ScriptValue* args, int i) { return static_cast<uint32_t>(VLGetInt32(args, i)); }

// The current room's size: the area the tiled forms cover.
void RoomArea(float* width, float* height) {
    RoomMappingInfo room;
    // `room` is read only when the hook is installed and reports a room; otherwise the area is 0
    // by 0.
    const bool hasRoom = g_MappingRoomHook && g_MappingRoomHook(&room);
    *width = hasRoom ? static_cast<float>(room.width) : 0.0f;
    *height = hasRoom ? static_cast<float>(room.height) : 0.0f;
}

// The sprite of a drawing built-in, or null after reporting why it cannot be drawn.
CSprite* SpriteOf(CInstance* self, const ScriptValue* args, int* subimage) {
    // Left unset here because it is read only after Draw_GetSpriteArgs has returned true, by which
    // time it is written. That function has also made the report, so callers just return on null.
    int sprite;
    return Draw_GetSpriteArgs(self, args, &sprite, subimage) ? Sprite_Data(sprite) : nullptr;
}

// The part, general and four-corner forms draw bitmap sprites only.
bool BitmapOnly(const CSprite& sprite, const char* builtin) {
    // Null stands for a kind that may be drawn, so only vector and skeleton sprites go on to the
    // report, for example "draw_sprite_part: not supported for vector sprites".
    const char* what = sprite.kind == kSpriteVector     ? "vector sprites"
                       : sprite.kind == kSpriteSkeleton ? "skeleton based sprites"
                                                        : nullptr;
    if (!what) return true;
    char message[128];
    // Bounded by the buffer: a longer text is cut at 127 characters and still ends in a zero byte.
    std::snprintf(message, sizeof message, "%s: not supported for %s", builtin, what);
    Error_Report(message, false);
    return false;
}

// A sprite's first frame, which a background index names in the newer model.
class SpriteFirstFrame final : public IBackgroundImage {
public:
    // Borrows the sprite without owning it. The adapter is meant to live for one drawing call, so
    // it must not be kept past the sprite's life.
    explicit SpriteFirstFrame(CSprite* sprite) : m_sprite(sprite) {}
    // Draw takes its frame as a float, hence 0.0f here and the integer 0 in the other methods. All
    // of them return true without learning whether the sprite put anything on the screen.
    bool Draw(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) const override {
        m_sprite->Draw(0.0f, x, y, xscale, yscale, angle, colour, alpha);
        return true;
    }
    bool DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                     float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const override {
        m_sprite->DrawGeneral(0, left, top, width, height, x, y, xscale, yscale, angle, c1, c2, c3, c4, alpha);
        return true;
    }
    bool DrawPart(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                  uint32_t colour, float alpha) const override {
        m_sprite->DrawPart(0, left, top, width, height, x, y, xscale, yscale, colour, alpha);
        return true;
    }
    bool DrawSimple(float x, float y) const override {
        m_sprite->DrawSimple(0, x, y);
        return true;
    }
    bool DrawStretched(float x, float y, float width, float height, uint32_t colour, float alpha) const override {
        m_sprite->DrawStretched(0, x, y, width, height, colour, alpha);
        return true;
    }
    bool DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left, float top,
                   float width, float height, uint32_t colour, float alpha) const override {
        m_sprite->DrawTiled(0, x, y, xscale, yscale, htiled, vtiled, left, top, width, height, colour, alpha);
        return true;
    }

private:
    CSprite* m_sprite;
};

// Calls `draw` with the background that argument 0 names in the game's model: the newer model's
// sprite at frame 0, or the older model's background resource. A missing one is reported.
template <class DrawCall>
void WithBackground(const ScriptValue* args, DrawCall draw) {
    // `draw` is called at most once, and before this function returns, so the callers' lambdas may
    // capture their arguments by reference.
    const int index = VLGetInt32(args, 0);
    // The model alone decides where the index is looked up: a sprite missing under the newer model
    // is not searched for among the older backgrounds.
    if (GR_D3D_IsNewerModel()) {
        if (CSprite* sprite = Sprite_Data(index)) {
            // The adapter is a temporary that lasts until `draw` returns; `draw` must take it by
            // const reference and keep no pointer to it.
            draw(SpriteFirstFrame(sprite));
            return;
        }
    } else if (const IBackgroundImage* background =
                   g_LegacyBackgroundLookup ? g_LegacyBackgroundLookup(index) : nullptr) {
        // Reached only with a lookup installed and a background found; without a lookup, any index
        // counts as missing.
        draw(*background);
        return;
    }
    // Both models' failures fall through to this one report, since each successful draw has
    // already returned.
    Error_Report("Trying to draw non-existing background.", false);
}

}  // namespace

// Both outputs are written even when the result is false, so a caller must test the result and not
// the values.
bool Draw_GetSpriteArgs(CInstance* self, const ScriptValue* args, int* sprite, int* subimage) {
    *sprite = VLGetInt32(args, 0);
    *subimage = VLGetInt32(args, 1);
    if (*subimage < 0) {
        // The instance is consulted only for a negative subimage. Floor differs from a plain cast
        // below zero: 2.7 gives 2 either way, but -0.3 gives -1 and not 0.
        const double image = Sprite_ImageIndexOf(self);
        *subimage = static_cast<int>(std::floor(image));
    }
    if (Sprite_Exists(*sprite)) return true;
    Error_Report("Trying to draw non-existing sprite.", false);
    return false;
}

// ---- sprites -----------------------------------------------------------------------------------

void F_DrawSelf(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue*) { Draw_Self(self); }

// Takes every sprite kind, with no BitmapOnly check. The frame is passed on as it is, without
// being held to the sprite's frame count here.
void F_DrawSprite(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    int frame;
    if (CSprite* s = SpriteOf(self, args, &frame)) s->DrawSimple(frame, F(args, 2), F(args, 3));
}

void F_DrawSpriteExt(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    int frame;
    if (CSprite* s = SpriteOf(self, args, &frame)) {
        // Position, the two scales, angle, colour and alpha, in the script's order; only the frame
        // needs a cast, because this form takes it as a float.
        s->Draw(static_cast<float>(frame), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), Colour(args, 7),
                F(args, 8));
    }
}

void F_DrawSpriteStretched(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    int frame;
    if (CSprite* s = SpriteOf(self, args, &frame)) {
        // Arguments 4 and 5 are the target width and height, not scales.
        s->DrawStretched(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), kWhite, Draw_GetAlpha());
    }
}

void F_DrawSpriteStretchedExt(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    int frame;
    if (CSprite* s = SpriteOf(self, args, &frame)) {
        s->DrawStretched(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), Colour(args, 6), F(args, 7));
    }
}

void F_DrawSpritePart(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    int frame;
    CSprite* s = SpriteOf(self, args, &frame);
    // The null test must come first, since BitmapOnly takes a reference. Either failure has been
    // reported by then, so the function just returns.
    if (!s || !BitmapOnly(*s, "draw_sprite_part")) return;
    // Arguments 2 to 5 cut the rectangle out of the frame (left, top, width, height), and 6 and 7
    // place it, at scale 1.
    s->DrawPart(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), 1.0f, 1.0f, kWhite,
                Draw_GetAlpha());
}

void F_DrawSpritePartExt(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    int frame;
    CSprite* s = SpriteOf(self, args, &frame);
    if (!s || !BitmapOnly(*s, "draw_sprite_part_ext")) return;
    // The same rectangle and position as the plain form, followed by the scales in 8 and 9, the
    // colour and the alpha.
    s->DrawPart(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8), F(args, 9),
                Colour(args, 10), F(args, 11));
}

void F_DrawSpriteGeneral(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    int frame;
    CSprite* s = SpriteOf(self, args, &frame);
    if (!s || !BitmapOnly(*s, "draw_sprite_general")) return;
    // After the rectangle and position come the scales (8, 9), the angle (10), four separate
    // colours (11 to 14) and the alpha (15).
    s->DrawGeneral(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8),
                   F(args, 9), F(args, 10), Colour(args, 11), Colour(args, 12), Colour(args, 13), Colour(args, 14),
                   F(args, 15));
}

void F_DrawSpriteTiled(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    int frame;
    if (CSprite* s = SpriteOf(self, args, &frame)) {
        float width, height;
        RoomArea(&width, &height);
        // Tiles in both directions over the room's area, which starts at 0, 0; arguments 2 and 3
        // give the position of the pattern, not of the area.
        s->DrawTiled(frame, F(args, 2), F(args, 3), 1.0f, 1.0f, true, true, 0.0f, 0.0f, width, height, kWhite,
                     Draw_GetAlpha());
    }
}

void F_DrawSpriteTiledExt(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    int frame;
    if (CSprite* s = SpriteOf(self, args, &frame)) {
        float width, height;
        RoomArea(&width, &height);
        // Differs from the plain form only in taking scales, colour and alpha from the script; the
        // area is still the whole room.
        s->DrawTiled(frame, F(args, 2), F(args, 3), F(args, 4), F(args, 5), true, true, 0.0f, 0.0f, width, height,
                     Colour(args, 6), F(args, 7));
    }
}

void F_DrawSpritePos(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Looks the sprite up directly and not through SpriteOf, so a negative subimage is passed on
    // unchanged instead of being replaced by the instance's image index.
    CSprite* s = Sprite_Data(VLGetInt32(args, 0));
    if (!s) {
        Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    if (!BitmapOnly(*s, "draw_sprite_pos")) return;
    // Arguments 2 to 9 are the four corners, two coordinates each, and the alpha follows in 10.
    s->DrawPos(VLGetInt32(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8),
               F(args, 9), 0xFFFFFFFFu, F(args, 10));
}

// The shapes of vector sprites; reads one argument past its registered count (the alpha).
void F_DrawShape(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CSprite* sprite = Sprite_Data(VLGetInt32(args, 0));
    if (!sprite) {
        Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    // The registered 11 arguments end at index 10, so the alpha is read only when a twelfth was
    // passed; with 11 it is 1.
    const float alpha = argc > 11 ? F(args, 11) : 1.0f;
    Draw_VectorShapeItem(sprite, VLGetInt32(args, 1), VLGetInt32(args, 2), VLGetInt32(args, 3), F(args, 4), F(args, 5),
                         F(args, 6), F(args, 7), F(args, 8), Colour(args, 9),
                         static_cast<uint32_t>(VLGetInt32(args, 10)), alpha);
}

void F_DrawShapeString(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!Sprite_Exists(VLGetInt32(args, 0))) Error_Report("Trying to draw non-existing sprite.", false);
}

// ---- backgrounds -------------------------------------------------------------------------------

void F_DrawBackground(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Backgrounds have no subimage argument, so everything after the index sits one place lower
    // than in the sprite forms: x is argument 1 here and argument 2 in draw_sprite.
    WithBackground(args, [&](const IBackgroundImage& b) { b.DrawSimple(F(args, 1), F(args, 2)); });
}

void F_DrawBackgroundExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithBackground(args, [&](const IBackgroundImage& b) {
        b.Draw(F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), Colour(args, 6), F(args, 7));
    });
}

void F_DrawBackgroundStretched(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithBackground(args, [&](const IBackgroundImage& b) {
        // Width and height are in arguments 3 and 4.
        b.DrawStretched(F(args, 1), F(args, 2), F(args, 3), F(args, 4), kWhite, Draw_GetAlpha());
    });
}

void F_DrawBackgroundStretchedExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithBackground(args, [&](const IBackgroundImage& b) {
        b.DrawStretched(F(args, 1), F(args, 2), F(args, 3), F(args, 4), Colour(args, 5), F(args, 6));
    });
}

void F_DrawBackgroundPart(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithBackground(args, [&](const IBackgroundImage& b) {
        // The rectangle is in arguments 1 to 4 and the position in 5 and 6, drawn at scale 1.
        b.DrawPart(F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), 1.0f, 1.0f, kWhite,
                   Draw_GetAlpha());
    });
}

void F_DrawBackgroundPartExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithBackground(args, [&](const IBackgroundImage& b) {
        b.DrawPart(F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8),
                   Colour(args, 9), F(args, 10));
    });
}

void F_DrawBackgroundGeneral(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithBackground(args, [&](const IBackgroundImage& b) {
        // The scales are in 7 and 8, the angle in 9, the four colours in 10 to 13 and the alpha in
        // 14.
        b.DrawGeneral(F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8),
                      F(args, 9), Colour(args, 10), Colour(args, 11), Colour(args, 12), Colour(args, 13), F(args, 14));
    });
}

void F_DrawBackgroundTiled(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithBackground(args, [&](const IBackgroundImage& b) {
        float width, height;
        // Asked for inside the lambda, so a missing background is reported without touching the
        // room hook.
        RoomArea(&width, &height);
        b.DrawTiled(F(args, 1), F(args, 2), 1.0f, 1.0f, true, true, 0.0f, 0.0f, width, height, kWhite, Draw_GetAlpha());
    });
}

void F_DrawBackgroundTiledExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    WithBackground(args, [&](const IBackgroundImage& b) {
        float width, height;
        RoomArea(&width, &height);
        b.DrawTiled(F(args, 1), F(args, 2), F(args, 3), F(args, 4), true, true, 0.0f, 0.0f, width, height,
                    Colour(args, 5), F(args, 6));
    });
}

// The drawing functions other than F_DrawShape never look at argc, so a row's count must cover the
// highest index its function reads: draw_sprite_ext reads up to args[8] and has 9. A function that
// gains an argument needs its count raised too.
constexpr BuiltinRow kSpriteDrawBuiltins[] = {
    // sprites
    {"draw_self", F_DrawSelf, 0},
    // sprite and background drawing
    {"draw_sprite", F_DrawSprite, 4},
    {"draw_shape", F_DrawShape, 11},
    {"draw_shape_string", F_DrawShapeString, 10},
    {"draw_sprite_ext", F_DrawSpriteExt, 9},
    {"draw_sprite_pos", F_DrawSpritePos, 11},
    {"draw_sprite_stretched", F_DrawSpriteStretched, 6},
    {"draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8},
    {"draw_sprite_part", F_DrawSpritePart, 8},
    {"draw_sprite_part_ext", F_DrawSpritePartExt, 12},
    {"draw_sprite_general", F_DrawSpriteGeneral, 16},
    {"draw_sprite_tiled", F_DrawSpriteTiled, 4},
    {"draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8},
    {"draw_background", F_DrawBackground, 3},
    {"draw_background_ext", F_DrawBackgroundExt, 8},
    {"draw_background_stretched", F_DrawBackgroundStretched, 5},
    {"draw_background_stretched_ext", F_DrawBackgroundStretchedExt, 7},
    {"draw_background_part", F_DrawBackgroundPart, 7},
    {"draw_background_part_ext", F_DrawBackgroundPartExt, 11},
    {"draw_background_general", F_DrawBackgroundGeneral, 15},
    {"draw_background_tiled", F_DrawBackgroundTiled, 3},
    {"draw_background_tiled_ext", F_DrawBackgroundTiledExt, 7},
};
// The header's extern declaration makes this table visible to other files, while the rows
// themselves stay local to this one.
const BuiltinTable Sprite_DrawBuiltins = kSpriteDrawBuiltins;

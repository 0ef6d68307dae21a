// The draw workers of CSprite: each picks the frame, culls against the world cull rectangle where
// it should, and hands a bitmap sprite's frame to the texture-page drawing (its page entry, or the
// whole texture made at run time). Vector sprites go to the vector renderer (VectorDraw.cpp).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TexturePageDraw.h"
#include "Files/Graphics_API/Device/StateManagerM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Image/Bitmap.h"
#include "Files/Object/Instance.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

// Set through SetDrawInstance, which Sprite_InstallDrawServices puts into g_DrawServices. The draw
// workers in this file don't read it; a skeleton's frame position comes from Skeleton_CurrentOwner
// instead.
CInstance* Sprite_DrawInstance = nullptr;

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// Brings any frame number into 0..count-1. The remainder of a negative number is zero or negative
// in C++, so count is added back: with count 4, frame 9 gives 1 and frame -1 gives 3. The count
// must not be zero, so each caller returns first when frameCount <= 0.
int WrapFrame(int frame, int count) {
    int f = frame % count;
    return f < 0 ? f + count : f;
}

// Tells whether the world matrix differs from identity. The callers use it to decide on culling,
// since a sprite's x and y can be held against the cull rectangle only when no transform moves
// them afterwards.
bool WorldTransformSet() {
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float* m = g_D3DTransforms[Transform_World];
    // The usual case at once (every sprite drawn asks); the loop below also takes −0 for 0.
    if (std::memcmp(m, kIdentity, sizeof kIdentity) == 0) return false;
    for (int i = 0; i < 16; ++i) {
        // In a 4x4 array the diagonal sits at indices 0, 5, 10 and 15, the multiples of 5. The
        // float comparison accepts -0, whose bytes differ from 0 and so fail the memcmp above.
        if (m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return true;
    }
    return false;
}

// A drawing of radius r at (x, y) touches the world cull rectangle; a camera that is not plain 2D
// (newer model) sees everything.
bool Visible(float x, float y, float r) {
    // The rectangle is recomputed only when it is marked stale, and this must come before it is
    // read below.
    if (g_GRState.cullStale) GR_UpdateCullRect();
    const IntRectLTRB& c = g_GRState.worldCull;
    // This tests the square of side 2r around the point, edges included. With left at 0, a sprite
    // at x = -10 passes with r = 10 but fails with r = 9.
    if (x + r >= c.left && x - r <= c.right && y + r >= c.top && y - r <= c.bottom) return true;
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    return GR_D3D_IsNewerModel() && camera && !camera->Is2D();
}

// The page entry of a frame, or null when the sprite draws whole textures.
TexturePageEntry* FrameEntry(CSprite& sprite, int frame) {
    // The frame must already be wrapped, as only the upper end is checked here. A frame past the
    // end of the list gives null, which sends most callers to the whole-texture path.
    if (!sprite.HasFrameEntries() || frame >= static_cast<int>(sprite.frameEntries.size())) return nullptr;
    return sprite.frameEntries[frame];
}

// Gives -1 when the sprite has no texture for the frame. The callers pass that on to the texture
// drawing and hand its result to ReportFailure.
int FrameTexture(const CSprite& sprite, int frame) {
    return frame < static_cast<int>(sprite.textures.size()) ? sprite.textures[frame] : -1;
}

void ReportFailure(const CSprite& sprite, bool drawn) {
    // A null name is replaced by an empty string, because printing a null pointer with %s is
    // undefined.
    if (!drawn) ReleaseConsole->Output("Error attempting to draw sprite %s\n", sprite.name ? sprite.name : "");
}

}  // namespace

// The frame position a skeleton draws at: within the current owner's animation when it has a
// skeleton, else the image index itself.
static float SkeletonPosition(float imageIndex, CInstance* owner) {
    CSkeletonInstance* skeleton = owner ? Skeleton_OfInstance(owner) : nullptr;
    // The length is taken from the sprite the owner has now, which need not be the sprite being
    // drawn.
    const float frames = skeleton ? skeleton->GetFrameCount(Sprite_Data(owner->spriteIndex), 0) : 0.0f;
    // A modulo that keeps the fraction and also works below zero: with 10 frames, 23.5 becomes 3.5
    // and -1 becomes 9.
    if (frames > 0) return imageIndex - frames * std::floor(imageIndex / frames);
    return imageIndex;
}

// Skeletons leave first, because they do their own frame handling and are neither wrapped nor
// culled here. Vector and bitmap sprites share the frame choice and the cull test, then part ways.
void CSprite::Draw(float imageIndex, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                   float alpha) {
    if (kind == kSpriteSkeleton) {
        if (skeleton && skeleton->IsValid()) {
            skeleton->Draw(SkeletonPosition(imageIndex, Skeleton_CurrentOwner()), x, y, xscale, yscale, angle, colour,
                           alpha);
        }
        return;
    }
    if (frameCount <= 0) return;
    // Rounding down before the cast matters for negative indices: -0.5 becomes -1 and wraps to the
    // last frame, where a bare cast would give frame 0.
    const int frame = WrapFrame(static_cast<int>(std::floor(imageIndex)), frameCount);
    if (!g_GRState.mode3D && !WorldTransformSet()) {
        // The absolute values keep the radius positive for mirrored sprites, and the larger axis
        // wins: radius 20 with scales -3 and 1 gives 60. The angle plays no part, as a circle
        // around x, y stays the same under rotation.
        const float r = std::max(std::fabs(radius * xscale), std::fabs(radius * yscale));
        if (!Visible(x, y, r)) return;
    }
    if (kind == kSpriteVector) {
        DrawVector(frame, static_cast<float>(xOrigin), static_cast<float>(yOrigin), x, y, xscale, yscale, angle, colour,
                   alpha);
        return;
    }
    // The bitmap calls take radians, while the vector and skeleton calls above are given the angle
    // as it came in.
    const float radians = angle * kDegreesToRadians;
    bool drawn;
    if (TexturePageEntry* entry = FrameEntry(*this, frame)) {
        drawn = GR_TPE_Draw(entry, xOrigin, yOrigin, x, y, xscale, yscale, radians, colour, alpha);
    } else {
        drawn =
            GR_Texture_Draw(FrameTexture(*this, frame), xOrigin, yOrigin, x, y, xscale, yscale, radians, colour, alpha);
    }
    ReportFailure(*this, drawn);
}

// Draws unscaled, unrotated, in white and at full alpha. A skeleton gets the frame number as it
// is, without the wrapping that Draw does through SkeletonPosition.
void CSprite::DrawSimple(int frame, float x, float y) {
    if (kind == kSpriteSkeleton) {
        if (skeleton && skeleton->IsValid()) skeleton->Draw(float(frame), x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f);
        return;
    }
    if (frameCount <= 0) return;
    frame = WrapFrame(frame, frameCount);
    if (!WorldTransformSet() && !Visible(x, y, static_cast<float>(radius))) return;
    if (kind == kSpriteVector) {
        DrawVector(frame, static_cast<float>(xOrigin), static_cast<float>(yOrigin), x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu,
                   1.0f);
        return;
    }
    bool drawn;
    if (TexturePageEntry* entry = FrameEntry(*this, frame)) {
        // The simple calls take no origin, so it is subtracted here: x = 100 with xOrigin 16 draws
        // from 84.
        drawn = GR_TPE_DrawSimple(entry, x - xOrigin, y - yOrigin);
    } else {
        drawn = GR_Texture_DrawSimple(FrameTexture(*this, frame), x - xOrigin, y - yOrigin);
    }
    ReportFailure(*this, drawn);
}

// Handles bitmap sprites only; other kinds return without a message. The origin is not applied, so
// x and y are passed on as given, and no cull test is made.
void CSprite::DrawPart(int frame, float left, float top, float width, float height, float x, float y, float xscale,
                       float yscale, uint32_t colour, float alpha) {
    if (frameCount <= 0 || kind != kSpriteBitmap) return;
    frame = WrapFrame(frame, frameCount);
    bool drawn;
    if (TexturePageEntry* entry = FrameEntry(*this, frame)) {
        drawn = GR_TPE_DrawPart(entry, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
    } else {
        drawn = GR_Texture_DrawPart(FrameTexture(*this, frame), left, top, width, height, x, y, xscale, yscale, 0.0f,
                                    colour, alpha);
    }
    ReportFailure(*this, drawn);
}

void CSprite::DrawGeneral(int frame, float left, float top, float width, float height, float x, float y, float xscale,
                          float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
    if (frameCount <= 0 || kind != kSpriteBitmap) return;
    frame = WrapFrame(frame, frameCount);
    const float radians = angle * kDegreesToRadians;
    if (!WorldTransformSet()) {
        // The circle around the part's centre, as the part lies after rotation.
        const float m = std::max(xscale, yscale);
        const float c = std::cos(radians), s = std::sin(radians);
        // The centre is half the part's size away from x, y, turned by the angle with y pointing
        // down. For a 64x32 part at scale 1 it lies at (x + 32, y + 16) for 0 degrees and at (x +
        // 16, y - 32) for 90. The radius is half the diagonal, about 35.8.
        const float cx = x + (c * width / 2.0f + s * height / 2.0f) * m;
        const float cy = y - (s * width / 2.0f - c * height / 2.0f) * m;
        const float r = 0.5f * std::sqrt(width * width + height * height) * std::fabs(m);
        if (!Visible(cx, cy, r)) return;
    }
    bool drawn;
    if (TexturePageEntry* entry = FrameEntry(*this, frame)) {
        drawn =
            GR_TPE_DrawGeneral(entry, left, top, width, height, x, y, xscale, yscale, radians, c1, c2, c3, c4, alpha);
    } else {
        drawn = GR_Texture_DrawGeneral(FrameTexture(*this, frame), left, top, width, height, x, y, xscale, yscale,
                                       radians, c1, c2, c3, c4, alpha);
    }
    ReportFailure(*this, drawn);
}

void CSprite::DrawStretched(int frame, float x, float y, float w, float h, uint32_t colour, float alpha) {
    // Written as !(w > 0) so that NaN is refused along with zero and negative sizes. The checks on
    // width and height keep the divisions below from dividing by zero.
    if (frameCount <= 0 || !(w > 0.0f) || !(h > 0.0f) || width < 1 || height < 1 || kind == kSpriteSkeleton) return;
    frame = WrapFrame(frame, frameCount);
    // The wanted size becomes a scale: a sprite 50 wide stretched to 200 gets 4. The origin is
    // passed as zero in each path below, so x, y is the corner and not the sprite's origin point.
    const float xscale = w / width, yscale = h / height;
    if (kind == kSpriteVector) {
        DrawVector(frame, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
        return;
    }
    bool drawn;
    if (TexturePageEntry* entry = FrameEntry(*this, frame)) {
        drawn = GR_TPE_Draw(entry, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
    } else {
        drawn = GR_Texture_Draw(FrameTexture(*this, frame), 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
    }
    ReportFailure(*this, drawn);
}

void CSprite::DrawTiled(int frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                        float top, float w, float h, uint32_t colour, float alpha) {
    // There is no cull test here, because a tiled drawing is not bounded by the sprite's radius
    // around x, y.
    if (frameCount <= 0 || kind == kSpriteSkeleton) return;
    frame = WrapFrame(frame, frameCount);
    if (kind == kSpriteVector) {
        DrawVectorTiled(frame, x, y, xscale, yscale, htiled, vtiled, left, top, w, h, colour, alpha);
        return;
    }
    bool drawn;
    if (TexturePageEntry* entry = FrameEntry(*this, frame)) {
        drawn = GR_TPE_DrawTiled(entry, xOrigin, yOrigin, x, y, xscale, yscale, htiled, vtiled, left, top, w, h, colour,
                                 alpha);
    } else {
        drawn = GR_Texture_DrawTiled(FrameTexture(*this, frame), xOrigin, yOrigin, x, y, xscale, yscale, htiled, vtiled,
                                     left, top, w, h, colour, alpha);
    }
    ReportFailure(*this, drawn);
}

void CSprite::DrawPos(int frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha) {
    // Four free corners are drawn through a page entry only. A sprite without entries returns
    // silently, as there is no whole-texture path here.
    if (frameCount <= 0 || !HasFrameEntries()) return;
    frame = WrapFrame(frame, frameCount);
    TexturePageEntry* entry = FrameEntry(*this, frame);
    ReportFailure(*this, GR_TPE_DrawPos(entry, x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha));
}

namespace {

// The services turn a sprite index into a CSprite and do nothing when Sprite_Data finds none, so a
// bad index is skipped without a message.
void DrawService(int sprite, float image, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                 float alpha) {
    if (CSprite* s = Sprite_Data(sprite)) s->Draw(image, x, y, xscale, yscale, angle, colour, alpha);
}

void DrawSimpleService(int sprite, int image, float x, float y) {
    if (CSprite* s = Sprite_Data(sprite)) s->DrawSimple(image, x, y);
}

void DrawPartService(int sprite, int image, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, uint32_t colour, float alpha) {
    if (CSprite* s = Sprite_Data(sprite))
        s->DrawPart(image, left, top, width, height, x, y, xscale, yscale, colour, alpha);
}

void SetDrawInstance(CInstance* instance) { Sprite_DrawInstance = instance; }

// Texture groups: the atlas textures of a skeleton sprite.
bool SkeletonAtlasTextures(int spriteIndex, std::vector<int32_t>* textureIds) {
    const CSkeletonSprite* skeleton = Skeleton_SpriteData(Sprite_Data(spriteIndex));
    if (!skeleton || !skeleton->IsValid()) return false;
    // Ids are appended and the list is not cleared first, so a caller can gather several sprites
    // into one. When false is returned the list is untouched.
    for (int i = 0; i < skeleton->GetPageCount(); ++i) textureIds->push_back(skeleton->GetPageTexture(i));
    return true;
}

}  // namespace

// Connects the graphics side to the sprite code through function pointers. The workers above have
// internal linkage, so other files reach them only through these pointers, and this has to run
// before anything draws through the table.
void Sprite_InstallDrawServices() {
    g_DrawServices.spriteExists = Sprite_Exists;
    g_DrawServices.spriteDraw = DrawService;
    g_DrawServices.spriteDrawSimple = DrawSimpleService;
    g_DrawServices.spriteDrawPart = DrawPartService;
    g_DrawServices.setDrawInstance = SetDrawInstance;
    g_TextureGroupSkeletonAtlas = SkeletonAtlasTextures;
}

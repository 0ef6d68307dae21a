// Collision masks, the collision box and the precise (per-pixel) collision tests of a sprite.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Files/Image/Bitmap32.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/MemoryManager.h"

namespace {

// Makes a sprite's collision masks and box and runs the per-pixel collision tests against them.
// Masks hold one byte per pixel and come from the packed bits of the data file, from the alpha of
// the bitmaps, or from a shape drawn into the box. The tests unpack masks on demand, map room
// pixels back to image coordinates and ask SolidPixels whether the pixel there is solid. The
// shared flag masksHeld decides the meaning of a missing mask: while it is false, the whole image
// counts as solid.
constexpr const char* kSource = "Files/Sprite/Sprite_Class";
constexpr float kPi = 3.1415927f;
// In degrees. The point, rectangle and ellipse tests treat a smaller angle as none; the sprite
// test compares with exactly 0.
constexpr float kNoAngle = 0.0001f;

SpriteMask AllocateMask(int width, int height) {
    SpriteMask mask;
    // The product is formed in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // check.
    int64_t size = int64_t(width) * height;
    if (width <= 0 || height <= 0 || size > INT32_MAX) return mask;
    mask.pixels = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size), kSource, __LINE__, true));
    // The size is set only when there is memory, so callers test pixels to see whether the mask
    // can be written.
    if (mask.pixels) mask.size = static_cast<int32_t>(size);
    return mask;
}

// Leaves the alpha in the top byte, so a tolerance must be on that scale too: with 0x10000000,
// alpha 16 is empty and alpha 17 is solid. With 0, any alpha above zero is solid.
uint32_t AlphaWord(uint32_t pixel) { return pixel & 0xFF000000u; }

// Which image pixels of a sprite are solid: its mask for a frame, or the whole image while it holds
// no masks.
class SolidPixels {
public:
    // Takes its picture of the sprite at construction, so UnpackMasks has to run before it. It
    // points into the sprite's mask list and must not outlive a change to that list.
    SolidPixels(const CSprite& sprite, int frame)
        : m_mask(sprite.masksHeld ? sprite.MaskForFrame(frame) : nullptr),
          m_width(sprite.width),
          m_height(sprite.height),
          m_everyPixel(!sprite.masksHeld) {}

    bool At(int u, int v) const {
        // Pixels outside the image are empty even for a sprite without masks.
        if (u < 0 || v < 0 || u >= m_width || v >= m_height) return false;
        if (m_everyPixel) return true;
        if (!m_mask) return false;
        int64_t at = int64_t(v) * m_width + u;
        // The size check also covers a mask that is smaller than the sprite's present width and
        // height.
        return at < m_mask->size && m_mask->pixels[at] == 1;
    }
    // Image coordinates in floating point: the pixel they fall in.
    bool At(float u, float v) const {
        // The condition is negated as a whole so that NaN is refused too, as a division by a zero
        // scale can give. It must come before the cast, which would turn -0.3 into column 0 and is
        // undefined for values no int can hold.
        if (!(u >= 0.0f && v >= 0.0f && u < float(m_width) && v < float(m_height))) return false;
        return At(static_cast<int>(u), static_cast<int>(v));
    }

private:
    const SpriteMask* m_mask;
    int m_width;
    int m_height;
    bool m_everyPixel;
};

// The inverse of the instance transform: a room offset from the instance position to image
// coordinates.
struct InverseTransform {
    InverseTransform(const CSprite& sprite, float xscale, float yscale, float angle)
        : xo(float(sprite.xOrigin)), yo(float(sprite.yOrigin)), xs(xscale), ys(yscale) {
        // Turns back by the instance's angle. For 90 degrees s is -1 and c nearly 0, so at scale 1
        // a room offset of (0, -5) lands on image column xo + 5.
        float theta = -angle * kPi / 180.0f;
        s = std::sin(theta);
        c = std::cos(theta);
    }
    // The rotation is undone before the scale, the reverse of drawing. A zero scale yields
    // infinity or NaN, which SolidPixels::At refuses.
    float U(float dx, float dy) const { return (dy * s + dx * c) / xs + xo; }
    float V(float dx, float dy) const { return (dy * c - dx * s) / ys + yo; }

    float xo, yo, xs, ys, s, c;
};

// Edges are inclusive: boxes ending at 9 and starting at 9 share column 9. The output is written
// even when the result is false.
bool Overlap(const SpriteRect& a, const SpriteRect& b, SpriteRect& out) {
    out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return out.left <= out.right && out.top <= out.bottom;
}

}  // namespace

// --- masks ------------------------------------------------------------------------------------

const SpriteMask* CSprite::MaskForFrame(int frame) const {
    // Frames wrap around in both directions: of three masks, frame 4 uses mask 1 and frame -1 uses
    // mask 2. A single shared mask serves every frame, as any number modulo 1 is 0. The empty
    // check also prevents a division by zero.
    if (masks.empty()) return nullptr;
    int count = static_cast<int>(masks.size());
    int wrapped = frame % count;
    if (wrapped < 0) wrapped += count;
    return &masks[wrapped];
}

// Leaves packedMasks alone, so a sprite from the data file gets its masks back from the next
// UnpackMasks.
void CSprite::FreeMasks() {
    if (!masksHeld) return;
    for (SpriteMask& mask : masks) MemoryManager::Free(mask.pixels);
    masks.clear();
    masksHeld = false;
}

void CSprite::UnpackMasks() {
    // Makes repeated calls cheap, which lets every test begin with one. Without packed data
    // masksHeld stays as it is.
    if (masksHeld || packedMaskCount <= 0 || !packedMasks) return;
    separateMasks = packedMaskCount == frameCount;
    // Rows are padded to whole bytes: 10 pixels take 2 bytes.
    const int rowBytes = (width + 7) / 8;
    const uint8_t* packed = packedMasks;
    masks.resize(packedMaskCount);
    for (SpriteMask& mask : masks) {
        mask = AllocateMask(width, height);
        // The source pointer moves on even when a mask could not be allocated, so the following
        // masks still start at their own bits.
        for (int y = 0; y < height; ++y, packed += rowBytes) {
            if (!mask.pixels) continue;
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit. For x = 9 this reads byte 1 shifted by 6.
                mask.pixels[size_t(y) * width + x] = (packed[x >> 3] >> (7 - (x & 7))) & 1;
            }
        }
    }
    masksHeld = true;
}

void CSprite::CreateMasksFromBitmaps() {
    // Old masks go even if the next line returns, so a sprite that is no longer precise falls back
    // to being solid all over.
    FreeMasks();
    if (!precise || !transparent || frameCount <= 0 || kind != kSpriteBitmap || HasForeignFrameEntries()) return;
    masks.resize(frameCount);
    for (int i = 0; i < frameCount; ++i) {
        masks[i] = AllocateMask(width, height);
        const CBitmap32* frame = i < static_cast<int>(bitmaps.size()) ? bitmaps[i] : nullptr;
        if (!masks[i].pixels || !frame || !frame->IsValid()) continue;
        // The bitmap may differ in size from the sprite. Only the common part is read, while the
        // index below uses the sprite's width because that is the row length of the mask.
        const int w = std::min(width, frame->GetWidth());
        const int h = std::min(height, frame->GetHeight());
        for (int y = 0; y < h; ++y) {
            // Here any alpha above zero is solid; the tolerance applies only in
            // GenerateCollisionMasks.
            for (int x = 0; x < w; ++x) masks[i].pixels[size_t(y) * width + x] = (frame->Pixel(x, y) >> 24) > 0;
        }
    }
    masksHeld = true;
}

void CSprite::BuildMask(const SpriteMask* shared, SpriteMask& target, const CBitmap32* frame, int maskKind,
                        uint32_t tolerance) const {
    if (!target.pixels) return;
    // The code below may write only part of the mask, so the rest has to be empty beforehand.
    std::memset(target.pixels, 0, size_t(target.size));
    if (maskKind == kMaskPrecise) {
        if (frame && frame->IsValid()) {
            const int w = std::min(width, frame->GetWidth());
            const int h = std::min(height, frame->GetHeight());
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    target.pixels[size_t(y) * width + x] = AlphaWord(frame->Pixel(x, y)) > tolerance;
                }
            }
        }
    } else {
        // The box was clamped to the image when it was set by hand; an automatic or older box is
        // clamped here so the mask is never written outside.
        const int left = std::max(bbox.left, 0), top = std::max(bbox.top, 0);
        const int right = std::min(bbox.right, width - 1), bottom = std::min(bbox.bottom, height - 1);
        // Centre and radii come from the unclamped box, so a shape that sticks out of the image is
        // cut off rather than squeezed.
        const int cx = (bbox.left + bbox.right) / 2, cy = (bbox.top + bbox.bottom) / 2;
        // The extra half pixel keeps the outermost pixels of the middle row: for a box from 0 to
        // 10, cx is 5 and rx 5.5, so column 10 gives 5 / 5.5 = 0.91 and is solid.
        const float rx = float(cx - bbox.left) + 0.5f, ry = float(cy - bbox.top) + 0.5f;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                bool solid = false;
                if (maskKind == kMaskRectangle) {
                    solid = true;
                } else if (maskKind == kMaskEllipse) {
                    if (rx > 0.0f && ry > 0.0f) {
                        float ex = float(x - cx) / rx, ey = float(y - cy) / ry;
                        solid = ex * ex + ey * ey < 1.0f;
                    }
                } else if (maskKind == kMaskDiamond) {
                    // The two distances are added, not squared. In a box from 0 to 10 both ways,
                    // pixel (8, 8) gives 0.55 + 0.55 = 1.09 and is empty, while the ellipse has it
                    // solid with 0.6.
                    solid = std::fabs(float(y - cy) / ry) + std::fabs(float(x - cx) / rx) < 1.0f;
                }
                target.pixels[size_t(y) * width + x] = solid;
            }
        }
    }
    // Adds the solid pixels of the other mask and never clears one; the smaller size bounds the
    // loop for both.
    if (shared && shared->pixels) {
        const int32_t count = std::min(shared->size, target.size);
        for (int32_t i = 0; i < count; ++i) {
            if (shared->pixels[i]) target.pixels[i] = 1;
        }
    }
}

// Returns 1 when masks were made and 0 for other kinds of sprite or for frames from the game data.
// The box is settled before the masks are drawn, because all shapes but the precise one read it.
int CSprite::GenerateCollisionMasks(bool separate, int boxMode, SpriteRect box, int maskKind, uint32_t tolerance) {
    if (kind != kSpriteBitmap) return 0;
    FreeMasks();
    // A sprite from the game data keeps its packed masks; they are unpacked again on the next test.
    if (HasForeignFrameEntries()) return 0;

    masks.resize(frameCount > 0 ? frameCount : 0);
    for (SpriteMask& mask : masks) mask = AllocateMask(width, height);
    masksHeld = true;

    // Gives null for a missing or invalid bitmap, so callers need a single check.
    auto frameBitmap = [this](int i) -> const CBitmap32* {
        const CBitmap32* frame = i < static_cast<int>(bitmaps.size()) ? bitmaps[i] : nullptr;
        return frame && frame->IsValid() ? frame : nullptr;
    };

    if (boxMode == kBBoxFullImage) {
        bbox = {0, 0, width - 1, height - 1};
    } else if (boxMode == kBBoxManual) {
        // The inner max keeps the upper limit from falling to -1 for an empty image, since
        // std::clamp requires low <= high. On a width of 32, a box from -5 to 40 becomes 0 to 31.
        auto clamp = [](int value, int high) { return std::clamp(value, 0, std::max(high, 0)); };
        bbox = {clamp(box.left, width - 1), clamp(box.top, height - 1), clamp(box.right, width - 1),
                clamp(box.bottom, height - 1)};
    } else if (boxMode == kBBoxAutomatic) {
        // Starts inside out, so the first visible pixel sets all four edges. If left is still
        // INT32_MAX afterwards, no pixel was above the tolerance and the box becomes the default
        // one.
        SpriteRect found{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int i = 0; i < frameCount; ++i) {
            const CBitmap32* frame = frameBitmap(i);
            if (!frame) continue;
            for (int y = 0; y < frame->GetHeight(); ++y) {
                for (int x = 0; x < frame->GetWidth(); ++x) {
                    if (AlphaWord(frame->Pixel(x, y)) <= tolerance) continue;
                    found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x),
                             std::max(found.bottom, y)};
                }
            }
        }
        bbox = found.left == INT32_MAX ? SpriteRect{} : found;

        // Owned entries are trimmed to the visible pixels of their frames.
        if (ownsFrameEntries) {
            for (int i = 0; i < frameCount && i < static_cast<int>(frameEntries.size()); ++i) {
                TexturePageEntry* entry = frameEntries[i];
                const CBitmap32* frame = frameBitmap(i);
                if (!entry || !frame) continue;
                BitmapBounds visible = frame->GetOpaqueBounds();
                // A frame with nothing visible has inverted bounds, which would give sizes of zero
                // or less; it gets one pixel instead.
                if (visible.left > visible.right || visible.top > visible.bottom) {
                    entry->tw = entry->th = 1;
                    entry->xoffset = entry->yoffset = 0;
                    continue;
                }
                // Bounds are inclusive: visible columns 3 to 12 move x by 3, set xoffset to 3 and
                // give a width of 12 - 3 + 1 = 10. The offset keeps the margin that was cut away.
                entry->x = static_cast<int16_t>(entry->x + visible.left);
                entry->y = static_cast<int16_t>(entry->y + visible.top);
                entry->xoffset = static_cast<int16_t>(visible.left);
                entry->yoffset = static_cast<int16_t>(visible.top);
                entry->w = entry->tw = static_cast<int16_t>(visible.right - visible.left + 1);
                entry->h = entry->th = static_cast<int16_t>(visible.bottom - visible.top + 1);
            }
        }
    }

    for (int i = 0; i < static_cast<int>(masks.size()); ++i) {
        const SpriteMask* shared = (separate || i == 0) ? nullptr : &masks[0];
        BuildMask(shared, masks[i], frameBitmap(i), maskKind, tolerance);
    }
    separateMasks = separate;
    return 1;
}

// --- box --------------------------------------------------------------------------------------

void CSprite::ComputeRadius() { radius = Sprite_ComputeRadius(width, height, xOrigin, yOrigin); }

void CSprite::ComputeBoundingBox() {
    // Done before the early returns, because the radius depends on size and origin and not on the
    // box mode.
    ComputeRadius();
    if (bboxMode == kBBoxManual) return;
    if (!transparent || bboxMode == kBBoxFullImage) {
        bbox = {0, 0, width - 1, height - 1};
        return;
    }
    if (frameCount <= 0) {
        bbox = {};
        return;
    }
    if (kind != kSpriteBitmap) return;  // vector bounds come from the vector data
    // The visible bounds are read from bitmaps, so a sprite that only has textures needs them made
    // first.
    if (bitmaps.empty()) CreateBitmapsFromTextures();
    bool any = false;
    // Starts inside out, so that the first frame shrinks or widens every edge to its own bounds
    // and later frames extend them.
    SpriteRect box{width - 1, height - 1, 0, 0};
    for (const CBitmap32* frame : bitmaps) {
        if (!frame) continue;
        any = true;
        BitmapBounds visible = frame->GetOpaqueBounds();
        box = {std::min(box.left, visible.left), std::min(box.top, visible.top), std::max(box.right, visible.right),
               std::max(box.bottom, visible.bottom)};
    }
    // With no bitmap to look at, the previous box stays.
    if (any) bbox = box;
}

void CSprite::SetBoundingBox(SpriteRect box) {
    // Takes effect only in manual mode, so the mode must be set before the box. The values are not
    // clamped here.
    if (bboxMode == kBBoxManual) bbox = box;
}

void CSprite::SetBoundingBoxMode(int mode) {
    // The range check relies on automatic being the lowest mode and manual the highest. A change
    // to manual keeps the current box, since ComputeBoundingBox leaves it alone.
    if (mode < kBBoxAutomatic || mode > kBBoxManual || mode == bboxMode) return;
    bboxMode = mode;
    ComputeBoundingBox();
}

void CSprite::SetPrecise(bool flag) {
    if (flag == precise) return;
    precise = flag;
    // Runs for both directions of the change: switching off frees the masks and makes no new ones.
    if (kind == kSpriteBitmap) CreateMasksFromBitmaps();
}

// --- precise tests ------------------------------------------------------------------------------

bool CSprite::CollisionSprite(int frame1, const SpriteRect& box1, int x1, int y1, float xscale1, float yscale1,
                              float angle1, CSprite* other, int frame2, const SpriteRect& box2, int x2, int y2,
                              float xscale2, float yscale2, float angle2) {
    if (!other || frameCount <= 0 || other->frameCount <= 0) return false;
    // A zero scale has no inverse, and the reciprocals below would be infinite.
    if (xscale1 == 0.0f || yscale1 == 0.0f || xscale2 == 0.0f || yscale2 == 0.0f) return false;
    UnpackMasks();
    // Both sprites must be unpacked before the SolidPixels are built. If other is this same
    // sprite, the second call does nothing.
    other->UnpackMasks();
    SpriteRect area;
    if (!Overlap(box1, box2, area)) return false;
    const SolidPixels solid1(*this, frame1), solid2(*other, frame2);

    // The common unscaled case stays in integers, free of rounding.
    if (xscale1 == 1.0f && yscale1 == 1.0f && xscale2 == 1.0f && yscale2 == 1.0f && angle1 == 0.0f && angle2 == 0.0f) {
        for (int i = area.left; i <= area.right; ++i) {
            for (int j = area.top; j <= area.bottom; ++j) {
                // With x1 = 100 and an origin of 4, room column 103 is image column 4 + 3 = 7.
                if (solid1.At(xOrigin + (i - x1), yOrigin + (j - y1)) &&
                    solid2.At(other->xOrigin + (i - x2), other->yOrigin + (j - y2))) {
                    return true;
                }
            }
        }
        return false;
    }

    // A mirrored axis takes the instance position one pixel less, so the mirrored image covers the
    // same room pixels as the unmirrored one.
    const float px1 = float(xscale1 < 0.0f ? x1 - 1 : x1), py1 = float(yscale1 < 0.0f ? y1 - 1 : y1);
    const float px2 = float(xscale2 < 0.0f ? x2 - 1 : x2), py2 = float(yscale2 < 0.0f ? y2 - 1 : y2);
    // Mirrored example: scale -1 at position 100 with origin 0 gives px1 = 99, so room column 99
    // maps to image column 0 and 98 to column 1.
    const float ix1 = 1.0f / xscale1, iy1 = 1.0f / yscale1, ix2 = 1.0f / xscale2, iy2 = 1.0f / yscale2;

    if (angle1 == 0.0f && angle2 == 0.0f) {
        for (int i = area.left; i <= area.right; ++i) {
            for (int j = area.top; j <= area.bottom; ++j) {
                // At scale 2, a room pixel 5 to the right of the position gives 2.5 and so falls
                // in image column 2.
                float u1 = std::floor((float(i) - px1) * ix1 + float(xOrigin));
                float v1 = std::floor((float(j) - py1) * iy1 + float(yOrigin));
                if (!solid1.At(u1, v1)) continue;
                float u2 = std::floor((float(i) - px2) * ix2 + float(other->xOrigin));
                float v2 = std::floor((float(j) - py2) * iy2 + float(other->yOrigin));
                if (solid2.At(u2, v2)) return true;
            }
        }
        return false;
    }

    // Built with scale 1 because only sine, cosine and origin are used from them; the scale enters
    // through the reciprocals.
    const InverseTransform t1(*this, 1.0f, 1.0f, angle1), t2(*other, 1.0f, 1.0f, angle2);
    for (int i = area.left; i <= area.right; ++i) {
        for (int j = area.top; j <= area.bottom; ++j) {
            float dx1 = float(i) - px1, dy1 = float(j) - py1;
            float u1 = (dy1 * t1.s + dx1 * t1.c) * ix1 + t1.xo;
            float v1 = (dy1 * t1.c - dx1 * t1.s) * iy1 + t1.yo;
            if (!solid1.At(u1, v1)) continue;
            float dx2 = float(i) - px2, dy2 = float(j) - py2;
            float u2 = (dy2 * t2.s + dx2 * t2.c) * ix2 + t2.xo;
            float v2 = (dy2 * t2.c - dx2 * t2.s) * iy2 + t2.yo;
            if (solid2.At(u2, v2)) return true;
        }
    }
    return false;
}

bool CSprite::CollisionPoint(int frame, const SpriteRect&, int x, int y, float xscale, float yscale, float angle,
                             int px, int py) {
    UnpackMasks();
    if (frameCount <= 0) return false;
    // Without masks the answer is a hit wherever the point lies, and the box is not looked at here
    // either, so a box test has to be made by the caller.
    if (!masksHeld) return true;
    const SolidPixels solid(*this, frame);
    // Half a pixel is added to aim at the middle of the room pixel: at scale 2, offset 3 gives 3.5
    // / 2 = 1.75, column 1. It also makes mirroring work without a shifted position: at scale -1,
    // offset -1 becomes -0.5, then 0.5, column 0.
    const float dx = float(px) - (float(x) - 0.5f), dy = float(py) - (float(y) - 0.5f);
    if (std::fabs(angle) < kNoAngle) return solid.At(dx / xscale + float(xOrigin), dy / yscale + float(yOrigin));
    const InverseTransform t(*this, xscale, yscale, angle);
    return solid.At(t.U(dx, dy), t.V(dx, dy));
}

bool CSprite::CollisionRectangle(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale,
                                 float angle, SpriteRect rect) {
    UnpackMasks();
    if (frameCount <= 0) return false;
    // Returns before the overlap check, so for a sprite without masks neither box nor rectangle is
    // compared.
    if (!masksHeld) return true;
    SpriteRect area;
    if (!Overlap(box, rect, area)) return false;
    const SolidPixels solid(*this, frame);
    // Unscaled and unturned pixels map one to one, so integers do and the transform is not
    // evaluated.
    const bool plain = xscale == 1.0f && yscale == 1.0f && std::fabs(angle) < kNoAngle;
    const InverseTransform t(*this, xscale, yscale, angle);
    for (int i = area.left; i <= area.right; ++i) {
        for (int j = area.top; j <= area.bottom; ++j) {
            if (plain) {
                if (solid.At((i - x) + xOrigin, (j - y) + yOrigin)) return true;
            } else {
                // The same half-pixel shift as in CollisionPoint, so both tests agree on which
                // image pixel a room pixel shows.
                float dx = float(i) - (float(x) - 0.5f), dy = float(j) - (float(y) - 0.5f);
                if (solid.At(t.U(dx, dy), t.V(dx, dy))) return true;
            }
        }
    }
    return false;
}

bool CSprite::CollisionEllipse(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale, float angle,
                               SpriteRect ellipse) {
    UnpackMasks();
    if (frameCount <= 0) return false;
    if (!masksHeld) return true;
    SpriteRect area;
    if (!Overlap(box, ellipse, area)) return false;
    // Integer halves: from 0 to 10 the centre is 5 and the radius 5.
    const int cx = (ellipse.left + ellipse.right) / 2, rx = (ellipse.right - ellipse.left) / 2;
    const int cy = (ellipse.top + ellipse.bottom) / 2, ry = (ellipse.bottom - ellipse.top) / 2;
    const SolidPixels solid(*this, frame);
    const bool plain = xscale == 1.0f && yscale == 1.0f && std::fabs(angle) < kNoAngle;
    const InverseTransform t(*this, xscale, yscale, angle);
    for (int i = area.left; i <= area.right; ++i) {
        for (int j = area.top; j <= area.bottom; ++j) {
            float ey = float(j - cy) / float(ry), ex = float(i - cx) / float(rx);
            // Negated so that NaN is skipped too. A radius of 0 gives 0 / 0 at the centre and
            // infinity beside it, so such an ellipse hits nothing.
            if (!(ey * ey + ex * ex <= 1.0f)) continue;
            if (plain) {
                if (solid.At((i - x) + xOrigin, (j - y) + yOrigin)) return true;
            } else {
                float dx = float(i) - (float(x) - 0.5f), dy = float(j) - (float(y) - 0.5f);
                if (solid.At(t.U(dx, dy), t.V(dx, dy))) return true;
            }
        }
    }
    return false;
}

bool CSprite::CollisionLine(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale, float angle,
                            int lx1, int ly1, int lx2, int ly2) {
    if (lx1 == lx2 || ly1 == ly2) {
        return CollisionRectangle(frame, box, x, y, xscale, yscale, angle,
                                  {lx1, std::min(ly1, ly2), lx2, std::max(ly1, ly2)});
    }
    UnpackMasks();
    if (frameCount <= 0) return false;
    if (!masksHeld) return true;
    const SolidPixels solid(*this, frame);
    const InverseTransform t(*this, xscale, yscale, angle);
    // Maps one point of the line into the image the way the other tests do.
    auto hit = [&](float sx, float sy) {
        float dx = sx - (float(x) - 0.5f), dy = sy - (float(y) - 0.5f);
        return solid.At(t.U(dx, dy), t.V(dx, dy));
    };
    // Steps along the longer axis, so that neighbouring steps are at most one pixel apart on the
    // other axis and no gap appears. The divisor of the slope is then never zero.
    if (std::abs(ly2 - ly1) <= std::abs(lx2 - lx1)) {
        if (lx1 > lx2) {
            // Both coordinates are swapped together, which keeps the same line but lets the loop
            // count upwards.
            std::swap(lx1, lx2);
            std::swap(ly1, ly2);
        }
        const float slope = float(ly2 - ly1) / float(lx2 - lx1);
        // Only the stepped axis is clipped to the box; on the other, the mask decides. The height
        // is still measured from lx1, so clipping does not shift the line: from (0, 0) to (10, 5),
        // column 4 gives row 2.
        for (int sx = std::max(lx1, box.left); sx <= std::min(lx2, box.right); ++sx) {
            if (hit(float(sx), float(sx - lx1) * slope + float(ly1))) return true;
        }
    } else {
        if (ly1 > ly2) {
            std::swap(lx1, lx2);
            std::swap(ly1, ly2);
        }
        // The steep case with the axes exchanged: from (0, 0) to (5, 10), row 4 gives column 2.
        const float slope = float(lx2 - lx1) / float(ly2 - ly1);
        for (int sy = std::max(ly1, box.top); sy <= std::min(ly2, box.bottom); ++sy) {
            if (hit(float(sy - ly1) * slope + float(lx1), float(sy))) return true;
        }
    }
    return false;
}

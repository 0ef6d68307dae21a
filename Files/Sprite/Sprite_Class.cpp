/*
 * Holds a sprite's life cycle and the two forms its frames can take. Game-data frames are entries
 * borrowed from the texture-page table, found through entryOffsets; run-time frames are owned
 * bitmaps, from which textures and then owned whole-image entries are made, in that order. The
 * ownsFrameEntries flag tells the two apart and decides whether entries are deleted or merely
 * forgotten. Frame getters hide the difference from callers.
 */
#include "Files/Sprite/Sprite_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Graphics/TextureTable.h"
#include "Files/Image/Bitmap.h"
#include "Files/Image/Bitmap32.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Support/Support_Math.h"
#include "Platform/MemoryManager.h"

namespace {

// A frame number taken modulo the count and made non-negative.
int WrapFrame(int frame, int count) {
    // The remainder takes the sign of the frame: with 4 frames, -1 gives -1 and becomes 3, while 5
    // gives 1. The count must not be 0.
    int wrapped = frame % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

}  // namespace

// Measures all four corners because the origin may lie anywhere, even outside the image. A 3 x 4
// image with its origin at 0, 0 has distances 0, 3, 4 and 5, so the radius is 5.
int32_t Sprite_ComputeRadius(int width, int height, int xOrigin, int yOrigin) {
    const double w = width, h = height, xo = xOrigin, yo = yOrigin;
    const double corners[4] = {
        std::sqrt(xo * xo + yo * yo),
        std::sqrt((w - xo) * (w - xo) + yo * yo),
        std::sqrt((h - yo) * (h - yo) + xo * xo),
        std::sqrt((w - xo) * (w - xo) + (h - yo) * (h - yo)),
    };
    int32_t radius = 0;
    for (double distance : corners) {
        int32_t rounded = Math_CoordinateCeil(distance);
        if (rounded > radius) radius = rounded;
    }
    return radius;
}

CSprite::CSprite() { Clear(); }

CSprite::~CSprite() { Clear(); }

// Borrowed entries belong to the texture-page table, so only their pointers are dropped.
void CSprite::FreeOwnedFrameEntries() {
    if (ownsFrameEntries) {
        for (TexturePageEntry* entry : frameEntries) delete entry;
        ownsFrameEntries = false;
    }
    frameEntries.clear();
}

// Can be called again: entries still null are looked up once more. An offset of 0 keeps its null
// slot, so later frames keep their numbers. Owned entries were not made from offsets and are left
// alone.
void CSprite::ResolveFrameEntries() {
    if (ownsFrameEntries) return;
    frameEntries.resize(entryOffsets.size(), nullptr);
    for (size_t i = 0; i < entryOffsets.size(); ++i) {
        if (!frameEntries[i] && entryOffsets[i] != 0) frameEntries[i] = TexturePage_AtFileOffset(entryOffsets[i]);
    }
}

void CSprite::Clear() {
    FreeVectorData();
    delete skeleton;
    skeleton = nullptr;
    FreeOwnedFrameEntries();
    entryOffsets.clear();
    for (CBitmap32* bitmap : bitmaps) delete bitmap;
    // Must come before textures is emptied, since the ids to release are read from it.
    FreeTextures();
    bitmaps.clear();
    textures.clear();
    frameCount = 0;
    bbox = {};
    width = height = 1;
    transparent = true;
    smooth = false;
    preload = true;
    bboxMode = kBBoxAutomatic;
    precise = true;
    xOrigin = yOrigin = 0;
    FreeMasks();
    name = nullptr;
    index = 0;
    kind = kSpriteBitmap;
}

// Wraps by the number of entries, not by frameCount, and can still return null for a slot whose
// entry was not found.
const TexturePageEntry* CSprite::GetFrameEntry(int frame) const {
    if (frameEntries.empty()) return nullptr;
    return frameEntries[WrapFrame(frame, static_cast<int>(frameEntries.size()))];
}

SpriteFrameTexture CSprite::GetFrameTexture(int frame) const {
    SpriteFrameTexture texture;
    if (kind == kSpriteVector || frameCount <= 0) return texture;
    // The wrapped frame is checked against the list as well, because the list can be shorter than
    // frameCount; a frame beyond it gives an invalid texture.
    int wrapped = WrapFrame(frame, frameCount);
    if (HasFrameEntries()) {
        if (wrapped < static_cast<int>(frameEntries.size())) texture.entry = frameEntries[wrapped];
    } else if (wrapped < static_cast<int>(textures.size())) {
        texture.textureId = textures[wrapped];
    }
    return texture;
}

// Unlike the texture getters, this does not wrap: a frame out of range gives null. The caller owns
// the returned bitmap.
TBitmap* CSprite::GetFrameBitmap(int frame) const {
    if (kind != kSpriteBitmap || bitmaps.empty()) return nullptr;
    if (frame < 0 || frame >= static_cast<int>(bitmaps.size()) || !bitmaps[frame]) return nullptr;
    return bitmaps[frame]->CreateTBitmap();
}

SpriteRect CSprite::GetFrameRect(int frame) const {
    SpriteRect rect;
    if (frame < 0 || frame >= frameCount) return rect;
    if (HasFrameEntries()) {
        const TexturePageEntry* entry = frame < static_cast<int>(frameEntries.size()) ? frameEntries[frame] : nullptr;
        if (entry) rect = {entry->xoffset, entry->yoffset, entry->xoffset + entry->w, entry->yoffset + entry->h};
        return rect;
    }
    if (frame < static_cast<int>(bitmaps.size()) && bitmaps[frame]) {
        BitmapBounds bounds = bitmaps[frame]->GetOpaqueBounds();
        rect = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    }
    return rect;
}

// Reads each frame back from its texture page into a full-size bitmap. It stops at the first frame
// that cannot be read and returns false, with the frames before it already converted.
bool CSprite::CreateBitmapsFromTextures() {
    if (kind != kSpriteBitmap) return false;
    if (!bitmaps.empty()) {
        delete bitmaps[0];
        bitmaps[0] = nullptr;
    }
    bitmaps.resize(frameCount > 0 ? frameCount : 0, nullptr);
    for (int i = 0; i < frameCount; ++i) {
        const TexturePageEntry* entry = GetFrameEntry(i);
        if (!entry || entry->w == 0 || entry->h == 0) return false;
        uint32_t* pixels = SpriteTexture_ReadPixels(entry->texture, entry->x, entry->y, entry->w, entry->h);
        if (!pixels) return false;
        // Sizes and offsets are divided by the page's scale to match the stored pixels. With tw 64
        // and w 32 the scale is 2, so bw 128 gives a bitmap 64 wide and xoffset 16 puts the pixels
        // at column 8.
        const int scale = SpriteEntry_ScaleFactor(*entry);
        const int fullWidth = entry->bw / scale;
        const int fullHeight = entry->bh / scale;
        auto* frameBitmap = new CBitmap32(fullWidth, fullHeight, 0);
        if (frameBitmap->IsValid()) {
            uint32_t* target = frameBitmap->GetPixels();
            // The page stores only part of the frame, so the margin around it has to be
            // transparent.
            std::memset(target, 0, size_t(frameBitmap->GetSize()));
            const int left = entry->xoffset / scale;
            const int top = entry->yoffset / scale;
            // Rows that would fall outside the frame are cut, so a damaged entry never writes past it.
            for (int row = 0; row < entry->h && top + row < fullHeight; ++row) {
                int columns = entry->w;
                // With left 8, 60 stored columns and a frame 64 wide, 56 columns are copied.
                if (left + columns > fullWidth) columns = fullWidth - left;
                if (columns <= 0) break;
                std::memcpy(target + size_t(top + row) * fullWidth + left, pixels + size_t(row) * entry->w,
                            size_t(columns) * 4);
            }
        }
        delete bitmaps[i];
        bitmaps[i] = frameBitmap;
        MemoryManager::Free(pixels);
    }
    return true;
}

void CSprite::FreeTextures() {
    for (int32_t& id : textures) {
        if (id >= 0) GR_Texture_Free(id);
        // Marking the slot empty keeps a second call from freeing the same id again.
        id = -1;
    }
}

void CSprite::CreateTextures() {
    FreeTextures();
    // Frames borrowed from texture pages already have their texture there.
    if (HasForeignFrameEntries()) return;
    // One slot a frame that has a bitmap: a skeleton's frame count is the largest int, but its
    // frames come from its atlas pages.
    const size_t frames = std::min(bitmaps.size(), static_cast<size_t>(std::max(frameCount, 0)));
    textures.assign(frames, -1);
    for (size_t i = 0; i < frames; ++i) {
        textures[i] = SpriteTexture_Create(bitmaps[i]);
        if (preload && textures[i] >= 0) SpriteTexture_Prefetch(textures[i]);
    }
}

void CSprite::BuildTexturePageEntries() {
    // Checked first, because the rebuild below would otherwise drop the borrowed entries.
    if (HasForeignFrameEntries()) return;
    FreeOwnedFrameEntries();
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        // A missing bitmap still gets an entry, of size zero, so that entry and frame numbers
        // agree.
        auto* entry = new TexturePageEntry{};
        if (bitmaps[i]) {
            const auto w = static_cast<int16_t>(bitmaps[i]->GetWidth());
            const auto h = static_cast<int16_t>(bitmaps[i]->GetHeight());
            // Stored, target and full sizes are equal, which makes the scale factor 1, and the
            // offsets stay 0.
            entry->w = entry->tw = entry->bw = w;
            entry->h = entry->th = entry->bh = h;
        }
        // Copies the id as it is now, so entries must be built again after the textures are
        // remade.
        entry->texture = static_cast<int16_t>(i < textures.size() ? textures[i] : -1);
        frameEntries.push_back(entry);
    }
    ownsFrameEntries = true;
    runtimeEntryCount = static_cast<int32_t>(frameEntries.size());
}

// Sprites made from images while the game runs: decoding files and downloads into frames,
// splitting strips, grabbing, adding and merging frames, copying sprites.

#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/File/LoadSave.h"
#include "Files/Image/Bitmap.h"
#include "Files/Image/Bitmap32.h"
#include "Files/Image/Image.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Support/Support_Various.h"
#include "Platform/MemoryManager.h"

namespace {

// The size is tested first, so a short or empty buffer is never read past its end. The same holds
// for the two checks below.
bool IsJpeg(const uint8_t* bytes, int size) {
    return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}
// Four characters are enough to cover both GIF87a and GIF89a.
bool IsGif(const uint8_t* bytes, int size) { return size >= 4 && std::memcmp(bytes, "GIF8", 4) == 0; }
bool IsPng(const uint8_t* bytes, int size) { return size >= 4 && std::memcmp(bytes, "\x89PNG", 4) == 0; }

}  // namespace

bool CSprite::LoadFromFile(const char* fileName, int frames, bool isPrecise, bool isTransparent, bool isSmooth, int xo,
                           int yo, bool keepAlpha) {
    // A skeleton description (".json", with its ".atlas" beside it) makes a skeleton sprite; one
    // that does not load is read as an image.
    const size_t length = fileName ? std::strlen(fileName) : 0;
    // The length check keeps the pointer from going before the start of the name. For "hero.json",
    // length 9, the comparison starts at index 4. A null name has length 0 and skips this branch.
    if (length > 4 && Text_CompareAsciiNoCase(fileName + length - 5, ".json") == 0) {
        auto* loaded = new CSkeletonSprite();
        // The skeleton is loaded into its own object before the sprite is cleared, so a failed
        // attempt leaves the sprite as it was for the image path below.
        if (loaded->LoadFromFile(fileName) && loaded->IsValid()) {
            // Name and index identify the sprite, so they are saved and put back around Clear.
            const char* keptName = name;
            const int32_t keptIndex = index;
            Clear();
            name = keptName;
            index = keptIndex;
            // The sprite takes over the pointer here; on failure it is deleted below instead. Of
            // the parameters, only the origin is used for a skeleton.
            skeleton = loaded;
            kind = kSpriteSkeleton;
            frameCount = kSkeletonFrameCount;
            xOrigin = xo;
            yOrigin = yo;
            return true;
        }
        delete loaded;
    }
    std::string bytes;
    // A save file takes precedence over a bundled file of the same name. If it exists but can't be
    // read, the load fails and the bundle is not tried.
    if (LoadSave_SaveFileExists(fileName)) {
        if (!LoadSave_LoadSaveFile(fileName, bytes)) return false;
    } else if (!LoadSave_LoadBundleFile(fileName, bytes)) {
        return false;
    }
    return LoadFromEncoded(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), frames,
                           isPrecise, isTransparent, isSmooth, xo, yo, keepAlpha, false);
}

// Picks the decoder by the leading bytes, not by a file extension. A JPEG or GIF that fails to
// load is not refused at once but goes on to the PNG step, where requirePngSignature decides
// whether data without a PNG signature may still be tried.
bool CSprite::LoadFromEncoded(const uint8_t* bytes, int size, int frames, bool isPrecise, bool isTransparent,
                              bool isSmooth, int xo, int yo, bool keepAlpha, bool requirePngSignature) {
    if (IsJpeg(bytes, size) &&
        LoadFromJPEG(bytes, size, frames, isPrecise, isTransparent, isSmooth, xo, yo, keepAlpha)) {
        return true;
    }
    if (IsGif(bytes, size) && LoadFromGIF(bytes, size, frames, isPrecise, isTransparent, isSmooth, xo, yo, keepAlpha)) {
        return true;
    }
    if (requirePngSignature && !IsPng(bytes, size)) return false;
    return LoadFromPNG(bytes, size, frames, isPrecise, isTransparent, isSmooth, xo, yo, keepAlpha);
}

bool CSprite::LoadFromJPEG(const uint8_t* bytes, int size, int frames, bool isPrecise, bool isTransparent,
                           bool isSmooth, int xo, int yo, bool keepAlpha) {
    int w = 0, h = 0;
    uint8_t* pixels = Image_DecodeJPEG(bytes, size, &w, &h);
    if (!pixels) return false;
    BitmapLoader* loader = BitmapLoader_Create(pixels, w, h);
    // The decoded pixels are released before the loader is used, so the loader must not depend on
    // this buffer afterwards. LoadFromGIF follows the same order.
    MemoryManager::Free(pixels);
    if (!loader) return false;
    bool loaded = LoadFromImageLoader(loader, frames, isPrecise, isTransparent, isSmooth, xo, yo, keepAlpha);
    delete loader;
    return loaded;
}

bool CSprite::LoadFromGIF(const uint8_t* bytes, int size, int frames, bool isPrecise, bool isTransparent, bool isSmooth,
                          int xo, int yo, bool keepAlpha) {
    int w = 0, h = 0;
    uint8_t* pixels = Image_DecodeGIF(bytes, size, &w, &h);
    if (!pixels) return false;
    BitmapLoader* loader = BitmapLoader_Create(pixels, w, h);
    MemoryManager::Free(pixels);
    if (!loader) return false;
    bool loaded = LoadFromImageLoader(loader, frames, isPrecise, isTransparent, isSmooth, xo, yo, keepAlpha);
    delete loader;
    return loaded;
}

bool CSprite::LoadFromPNG(const uint8_t* bytes, int size, int frames, bool isPrecise, bool isTransparent, bool isSmooth,
                          int xo, int yo, bool keepAlpha) {
    int w = 0, h = 0;
    uint8_t* pixels = Image_DecodePNG(bytes, size, &w, &h, false);
    BitmapLoader* loader = pixels ? BitmapLoader_Create(pixels, w, h) : nullptr;
    // The PNG decoder's buffer is released through its own call, not MemoryManager::Free. It runs
    // whether or not decoding worked, and only after the loader has been made from the pixels.
    Image_ReleasePNG();
    if (!loader) return false;
    bool loaded = LoadFromImageLoader(loader, frames, isPrecise, isTransparent, isSmooth, xo, yo, keepAlpha);
    delete loader;
    return loaded;
}

bool CSprite::LoadFromImageLoader(IBitmapLoader* loader, int frames, bool isPrecise, bool isTransparent, bool isSmooth,
                                  int xo, int yo, bool keepAlpha) {
    // An animated image brings its own frame count, so frames and keepAlpha matter only for a
    // strip.
    if (loader->IsAnimated()) {
        LoadFromImage(loader, isTransparent, isSmooth);
    } else {
        LoadStrip(loader, isTransparent, isSmooth, frames, keepAlpha);
    }
    // These are set after the load, because both branches call Clear, and before the rebuild,
    // which comes last as it works from the finished frames.
    precise = isPrecise;
    bboxMode = kBBoxAutomatic;
    preload = true;
    xOrigin = xo;
    yOrigin = yo;
    RebuildFromBitmaps();
    return true;
}

void CSprite::LoadFromImage(IBitmapLoader* loader, bool isTransparent, bool isSmooth) {
    Clear();
    transparent = isTransparent;
    smooth = isSmooth;
    frameCount = loader->GetFrameCount();
    for (int i = 0; i < frameCount; ++i) {
        TBitmap* image = loader->CreateBitmap(i);
        // The converted frame goes into bitmaps, while the source image is deleted in each round.
        // The first frame alone sets the sprite's size.
        CBitmap32* frame = CBitmap32::FromAnyImage(image, isTransparent, isSmooth);
        delete image;
        if (i == 0) {
            width = frame->GetWidth();
            height = frame->GetHeight();
        }
        bitmaps.push_back(frame);
    }
}

void CSprite::LoadStrip(IBitmapLoader* loader, bool isTransparent, bool isSmooth, int frames, bool keepAlpha) {
    TBitmap* image = loader->CreateBitmap(0);
    Clear();
    transparent = isTransparent;
    smooth = isSmooth;
    frameCount = frames;
    if (!image) {
        ReleaseConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    // A count of zero or less means one frame; this also keeps the division below from dividing by
    // zero.
    if (frameCount < 1) frameCount = 1;
    // The strip is cut into equal columns by whole-number division. An image 130 wide with 4
    // frames gives width 32, with frames starting at 0, 32, 64 and 96, and the last 2 columns are
    // left out.
    width = image->GetWidth() / frameCount;
    height = image->GetHeight();
    // With keepAlpha both conversions are switched off for the pixels, though the transparent and
    // smooth fields still hold what was asked for.
    CBitmap32* whole = keepAlpha ? CBitmap32::FromImage(image, false, false, true)
                                 : CBitmap32::FromImage(image, isTransparent, isSmooth, false);
    for (int i = 0; i < frameCount; ++i) bitmaps.push_back(new CBitmap32(*whole, i * width, 0, width, height));
    delete whole;
    delete image;
}

// Derives textures, page entries, bounding box and masks from the bitmaps. The callers first set
// the frame count, size and frames. AddFrameFromBitmap and Merge also free the owned page entries
// beforehand, as those belong to the earlier set of frames.
void CSprite::RebuildFromBitmaps() {
    CreateTextures();
    BuildTexturePageEntries();
    ComputeBoundingBox();
    CreateMasksFromBitmaps();
}

// Replaces the sprite's content with a single frame while it keeps its name and index. A null
// image gives a 1x1 size.
void CSprite::CreateFromBitmap(const IBitmap* image, bool isPrecise, bool isTransparent, bool isSmooth, bool isPreload,
                               int xo, int yo, bool keepAlpha) {
    const char* keptName = name;
    const int32_t keptIndex = index;
    Clear();
    name = keptName;
    index = keptIndex;
    frameCount = 1;
    width = image ? image->GetWidth() : 1;
    height = image ? image->GetHeight() : 1;
    transparent = isTransparent;
    smooth = isSmooth;
    preload = isPreload;
    precise = isPrecise;
    bboxMode = kBBoxAutomatic;
    xOrigin = xo;
    yOrigin = yo;
    bitmaps.push_back(keepAlpha ? new CBitmap32(image, false, false)
                                : CBitmap32::FromAnyImage(image, isTransparent, isSmooth));
    RebuildFromBitmaps();
}

void CSprite::AddFrameFromBitmap(const IBitmap* image, bool isTransparent, bool isSmooth, bool keepAlpha) {
    // Frames that live on a texture page of the game data cannot be mixed with new ones.
    if (HasForeignFrameEntries() || !image) return;
    // The first frame decides the size of the sprite; later ones are resized to fit it.
    if (frameCount <= 0) {
        width = image->GetWidth();
        height = image->GetHeight();
    }
    ++frameCount;
    // The vector holds raw pointers, so surplus bitmaps must be deleted before resize drops them.
    // Going from 2 to 3 frames with 4 bitmaps stored, indices 2 and 3 are deleted and slot 2 is
    // left null for the new frame. A shorter list is padded with nulls.
    for (size_t i = frameCount - 1; i < bitmaps.size(); ++i) delete bitmaps[i];
    bitmaps.resize(frameCount, nullptr);
    CBitmap32* frame =
        keepAlpha ? new CBitmap32(image, false, false) : CBitmap32::FromAnyImage(image, isTransparent, isSmooth);
    frame->Resize(width, height);
    bitmaps[frameCount - 1] = frame;
    FreeOwnedFrameEntries();
    RebuildFromBitmaps();
}

void CSprite::Merge(CSprite* source) {
    if (frameCount <= 0) {
        width = source->width;
        height = source->height;
    }
    // Both sprites need bitmaps in memory, because merging copies pixels and not page entries.
    if (bitmaps.empty()) {
        Error_Report("sprite_merge() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (source->bitmaps.empty()) {
        Error_Report("sprite_merge() requires the source sprite to have been duplicated", false);
        return;
    }
    // Only the first frameCount bitmaps are frames; anything past them is dropped first.
    for (size_t i = frameCount; i < bitmaps.size(); ++i) delete bitmaps[i];
    bitmaps.resize(frameCount, nullptr);
    for (const CBitmap32* frame : source->bitmaps) {
        // A missing source frame becomes an empty bitmap of the sprite's size, so the number of
        // frames added still matches the source list.
        auto* copy = frame ? new CBitmap32(*frame) : new CBitmap32();
        copy->Resize(width, height);
        bitmaps.push_back(copy);
    }
    // The count grows by the number of bitmaps copied, not by the source's frameCount: 3 frames
    // merged with 2 bitmaps give 5.
    frameCount += static_cast<int32_t>(source->bitmaps.size());
    FreeOwnedFrameEntries();
    RebuildFromBitmaps();
}

void CSprite::Assign(const CSprite* source) {
    // Assigning a sprite to itself must stop here, as Clear would destroy the source before it is
    // copied. Null and non-bitmap sources also leave this sprite unchanged.
    if (!source || source == this || source->kind != kSpriteBitmap) return;
    Clear();
    width = source->width;
    height = source->height;
    bbox = source->bbox;
    transparent = source->transparent;
    smooth = source->smooth;
    preload = source->preload;
    bboxMode = source->bboxMode;
    precise = source->precise;
    xOrigin = source->xOrigin;
    yOrigin = source->yOrigin;
    frameCount = source->frameCount;
    radius = source->radius;
    if (source->HasForeignFrameEntries()) {
        // Only the pointers are copied, so both sprites refer to the same page entries. Marking
        // them as not owned records that this sprite must not free them.
        frameEntries = source->frameEntries;
        ownsFrameEntries = false;
    }
    // Bitmaps are copied one by one so that each sprite owns its own. Null slots stay null, to
    // keep the frame numbers in line.
    for (const CBitmap32* frame : source->bitmaps) bitmaps.push_back(frame ? new CBitmap32(*frame) : nullptr);
    // The bounding box and radius were copied above, so the steps are called singly here instead
    // of through RebuildFromBitmaps. Entries are built only when none were shared from the source.
    CreateTextures();
    if (!source->HasForeignFrameEntries()) BuildTexturePageEntries();
    CreateMasksFromBitmaps();
}

// Works on bitmaps in memory, so a sprite whose frames live on foreign page entries is refused on
// either side, with an error report.
void CSprite::SetAlphaFromSprite(const CSprite* source) {
    if (!source || source->frameCount <= 0) return;
    if (HasForeignFrameEntries()) {
        Error_Report("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (source->HasForeignFrameEntries()) {
        Error_Report("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated", false);
        return;
    }
    const int sourceFrames = static_cast<int>(source->bitmaps.size());
    if (sourceFrames == 0) return;
    for (int i = 0; i < frameCount && i < static_cast<int>(bitmaps.size()); ++i) {
        // Source frames repeat when there are fewer of them: 5 frames with a 2-frame source take
        // alpha from 0, 1, 0, 1, 0.
        if (bitmaps[i]) bitmaps[i]->SetAlphaFrom(source->bitmaps[i % sourceFrames]);
    }
    // The pixels have changed, so the textures are made again first and the page entries after
    // them, in the same order as in RebuildFromBitmaps.
    CreateTextures();
    BuildTexturePageEntries();
}

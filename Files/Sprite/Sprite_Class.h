#pragma once
// CSprite: an image resource with one or more frames, an origin, a collision box and collision
// masks. Frames of sprites from the game data are texture-page entries used in place; sprites made
// at run time keep one 32-bit bitmap per frame and make textures and whole-texture entries from
// them. The masks (one byte per pixel, 1 solid) answer the precise collision tests.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Graphics/TexturePages.h"

class CBitmap32;
class CInstance;
class IBitmap;
class IBitmapLoader;
class TBitmap;
struct VectorData;
class CSkeletonSprite;
struct VectorItem;
struct VectorDisplayObject;

enum SpriteKind : int32_t {
    kSpriteBitmap = 0,
    kSpriteVector = 1,
    kSpriteSkeleton = 2,
};

enum SpriteBBoxMode : int32_t {
    kBBoxAutomatic = 0,
    kBBoxFullImage = 1,
    kBBoxManual = 2,
};

// Kinds of mask that sprite_collision_mask builds.
enum SpriteMaskKind : int32_t {
    kMaskPrecise = 0,
    kMaskRectangle = 1,
    kMaskEllipse = 2,
    kMaskDiamond = 3,
};

// How many times a texture page scaled an image down (stored-at-scale-1 width / stored width), at
// least 1 so that an odd entry never divides by zero.
inline int SpriteEntry_ScaleFactor(const TexturePageEntry& entry) {
    if (entry.w <= 0) return 1;
    int scale = entry.tw / entry.w;
    return scale < 1 ? 1 : scale;
}

// The frame count of a skeleton sprite.
constexpr int32_t kSkeletonFrameCount = 0x7FFFFFFF;

// Inclusive pixel rectangle.
struct SpriteRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// One collision mask: width x height bytes of the sprite's image, row by row, 1 solid, 0 empty.
struct SpriteMask {
    int32_t size = 0;
    uint8_t* pixels = nullptr;  // owned (memory manager)
};

// The texture of a frame: a page entry for sprites that have frame entries, else a texture id.
struct SpriteFrameTexture {
    const TexturePageEntry* entry = nullptr;
    int32_t textureId = -1;
    bool Valid() const { return entry != nullptr || textureId >= 0; }
};

class CSprite {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Frees frames, textures, owned entries and masks and resets the settings (name, index and
    // kind too); playback speed, radius, packed masks and the collision-kind flags stay.
    void Clear();

    // --- frames -----------------------------------------------------------------------------
    bool HasFrameEntries() const { return !frameEntries.empty(); }
    bool HasForeignFrameEntries() const { return HasFrameEntries() && !ownsFrameEntries; }
    // The entry of a frame (taken modulo the frame count), null when the sprite has none.
    const TexturePageEntry* GetFrameEntry(int frame) const;
    SpriteFrameTexture GetFrameTexture(int frame) const;
    // A new TBitmap copied from the frame's bitmap; null when there is none.
    TBitmap* GetFrameBitmap(int frame) const;
    SpriteRect GetFrameRect(int frame) const;
    bool CreateBitmapsFromTextures();
    void CreateTextures();
    void BuildTexturePageEntries();
    void FreeTextures();
    void FreeOwnedFrameEntries();
    // Game-data sprites: looks the frames' entries up in the texture-page table (which may be read
    // after the sprite chunk); frames already found stay.
    void ResolveFrameEntries();

    // --- collision masks and box (Sprite_Mask.cpp) ------------------------------------------
    void UnpackMasks();
    void FreeMasks();
    void CreateMasksFromBitmaps();
    int GenerateCollisionMasks(bool separate, int boxMode, SpriteRect box, int maskKind, uint32_t tolerance);
    void BuildMask(const SpriteMask* shared, SpriteMask& target, const CBitmap32* frame, int maskKind,
                   uint32_t tolerance) const;
    void ComputeRadius();
    void ComputeBoundingBox();
    void SetBoundingBox(SpriteRect box);
    void SetBoundingBoxMode(int mode);
    void SetPrecise(bool flag);
    // The mask of a frame (modulo the mask count), null while none is held.
    const SpriteMask* MaskForFrame(int frame) const;

    // --- precise tests (positions already whole; room boxes inclusive) ----------------------
    bool CollisionSprite(int frame1, const SpriteRect& box1, int x1, int y1, float xscale1, float yscale1, float angle1,
                         CSprite* other, int frame2, const SpriteRect& box2, int x2, int y2, float xscale2,
                         float yscale2, float angle2);
    bool CollisionPoint(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale, float angle, int px,
                        int py);
    bool CollisionRectangle(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale, float angle,
                            SpriteRect rect);
    bool CollisionEllipse(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale, float angle,
                          SpriteRect ellipse);
    bool CollisionLine(int frame, const SpriteRect& box, int x, int y, float xscale, float yscale, float angle, int lx1,
                       int ly1, int lx2, int ly2);

    // --- loaders (Sprite_Load.cpp) ------------------------------------------------------------
    bool LoadFromFile(const char* fileName, int frameCount, bool precise, bool transparent, bool smooth, int xOrigin,
                      int yOrigin, bool keepAlpha);
    // Decodes by content (JPEG, GIF, else PNG) into the sprite; the result of the last decoder tried.
    bool LoadFromEncoded(const uint8_t* bytes, int size, int frameCount, bool precise, bool transparent, bool smooth,
                         int xOrigin, int yOrigin, bool keepAlpha, bool requirePngSignature);
    bool LoadFromJPEG(const uint8_t* bytes, int size, int frameCount, bool precise, bool transparent, bool smooth,
                      int xOrigin, int yOrigin, bool keepAlpha);
    bool LoadFromGIF(const uint8_t* bytes, int size, int frameCount, bool precise, bool transparent, bool smooth,
                     int xOrigin, int yOrigin, bool keepAlpha);
    bool LoadFromPNG(const uint8_t* bytes, int size, int frameCount, bool precise, bool transparent, bool smooth,
                     int xOrigin, int yOrigin, bool keepAlpha);
    bool LoadFromImageLoader(IBitmapLoader* loader, int frameCount, bool precise, bool transparent, bool smooth,
                             int xOrigin, int yOrigin, bool keepAlpha);
    void LoadFromImage(IBitmapLoader* loader, bool transparent, bool smooth);
    void LoadStrip(IBitmapLoader* loader, bool transparent, bool smooth, int frameCount, bool keepAlpha);
    void CreateFromBitmap(const IBitmap* image, bool precise, bool transparent, bool smooth, bool preload, int xOrigin,
                          int yOrigin, bool keepAlpha);
    void AddFrameFromBitmap(const IBitmap* image, bool transparent, bool smooth, bool keepAlpha);
    void Merge(CSprite* source);
    void Assign(const CSprite* source);
    void SetAlphaFromSprite(const CSprite* source);
    // Textures, entries, box and masks made again from the bitmaps.
    void RebuildFromBitmaps();

    // --- drawing (Sprite_Draw.cpp): bitmap sprites through the texture-page drawing ----------
    // Angles in degrees. A frame number is taken modulo the frame count (negatives wrapped).
    void Draw(float imageIndex, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
              float alpha);
    void DrawSimple(int frame, float x, float y);
    void DrawPart(int frame, float left, float top, float width, float height, float x, float y, float xscale,
                  float yscale, uint32_t colour, float alpha);
    void DrawGeneral(int frame, float left, float top, float width, float height, float x, float y, float xscale,
                     float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
    void DrawStretched(int frame, float x, float y, float width, float height, uint32_t colour, float alpha);
    void DrawTiled(int frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                   float top, float width, float height, uint32_t colour, float alpha);
    void DrawPos(int frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 uint32_t colour, float alpha);
    // --- drawing an instance's sprite (SpriteDraw.cpp) ----------------------------------------
    // Position, scales, angle, blend and alpha from the instance; its image index truncated.
    void DrawInstance(CInstance* instance);
    // At the instance's position less the origin, unscaled, in the current draw colour.
    void DrawInstanceSimple(CInstance* instance);

    // --- vector sprites (Sprite_Vector.cpp, VectorDraw.cpp) ----------------------------------
    // Reads vector data (checked; see VectorData.h) and takes its frames, size, box and masks.
    // False for null or damaged data, which leaves the sprite without vector data.
    bool LoadVectorData(const uint8_t* data, size_t size, int xOrigin, int yOrigin);
    // A ".vls" file from the save area, else the bundle; the sprite becomes a vector sprite.
    bool LoadVectorFile(const char* fileName, int xOrigin, int yOrigin);
    void FreeVectorData();
    const VectorItem* FindVectorItem(int32_t id) const;
    void DrawVector(int frame, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale, float angle,
                    uint32_t colour, float alpha);
    void DrawVectorTiled(int frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                         float top, float width, float height, uint32_t colour, float alpha);
    // True when the point lies in a fill triangle of the shape with that id.
    bool ShapeContainsPoint(int32_t shapeId, float x, float y, float angle, float xscale, float yscale, float px,
                            float py) const;

    // --- fields -------------------------------------------------------------------------------
    std::vector<SpriteMask> masks;                // unpacked masks (held when masksHeld)
    std::vector<CBitmap32*> bitmaps;              // one per frame, owned
    std::vector<int32_t> textures;                // texture ids made from the bitmaps, -1 none
    std::vector<TexturePageEntry*> frameEntries;  // the texture-page table's, or owned (ownsFrameEntries)
    std::vector<uint32_t> entryOffsets;           // game-data sprites: file offsets of the frames' entries
    const uint8_t* packedMasks = nullptr;         // inside the game data
    const char* name = nullptr;                   // owned by the sprite table
    int32_t bboxMode = kBBoxAutomatic;
    SpriteRect bbox;
    int32_t frameCount = 0;
    int32_t width = 1;
    int32_t height = 1;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    int32_t radius = 0;
    int32_t runtimeEntryCount = 0;
    int32_t index = 0;
    int32_t packedMaskCount = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;  // 0 frames per second, 1 frames per game frame
    int32_t kind = kSpriteBitmap;
    bool fromGameData = false;
    bool precise = true;
    bool rotatedRectangle = false;
    bool masksHeld = false;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    bool separateMasks = true;
    bool ownsFrameEntries = false;
    CSkeletonSprite* skeleton = nullptr;  // skeleton sprites, owned
    VectorData* vectorData = nullptr;     // vector sprites, owned
};

// The instance being drawn while Draw_Self draws its sprite (skeleton sprites read it); null
// otherwise.
extern CInstance* Sprite_DrawInstance;
// Joins sprites and the drawing: points the compiled-code drawing entry points (g_DrawServices) at
// the sprite drawing. The sprite area's start-up calls it.
void Sprite_InstallDrawServices();

// The largest distance from the origin to a corner of a width x height image, each distance
// rounded up.
int32_t Sprite_ComputeRadius(int width, int height, int xOrigin, int yOrigin);

#pragma once
// Skeleton sprites on the runner's skeletal-animation runtime (host/skeleton): the sprite's skeleton
// data (CSkeletonSprite), and one posed, animated skeleton per instance or per single draw
// (CSkeletonInstance), which turns the instance's frame position into animation time, raises the
// animation events, answers the skeleton built-ins, draws and takes part in collisions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/skeleton/Skeleton.h"

class CDS_List;
class CInstance;
class CSprite;

// The instance whose skeleton a sprite draw or a collision test uses (Sprite_DrawInstance).
CInstance* Skeleton_CurrentOwner();

// What a sprite's skeleton data owns, shared with every skeleton made from it, so that deleting
// or replacing the sprite leaves those skeletons their bones, attachments and page textures until
// they go too. The last owner frees the data, the clipper, then the atlas with its page textures.
struct SkeletonResources {
    SkeletonResources() = default;
    ~SkeletonResources();
    SkeletonResources(const SkeletonResources&) = delete;
    SkeletonResources& operator=(const SkeletonResources&) = delete;

    host::skeleton::Atlas* atlas = nullptr;
    host::skeleton::SkeletonData* data = nullptr;
    host::skeleton::SkeletonClipping* clipper = nullptr;  // made on the first clipping attachment drawn
    bool premultipliedAlpha = false;
};

class CSkeletonSprite {
public:
    CSkeletonSprite() = default;
    ~CSkeletonSprite() { Free(); }
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    // From "<base>.json" and "<base>.atlas" beside it (save area first, then the bundle); page
    // images are read from the same folder. True when skeleton data was read.
    bool LoadFromFile(const char* jsonPath);
    // Game data records: the description (J bytes) and the atlas (A bytes) stored scrambled, then
    // one page of the given size (versions 0 and 1) or `pages` records of {width, height, byte
    // size, bytes} (version 2). `end` bounds every read.
    bool LoadFromData(const uint8_t* texts, const uint8_t* end, uint32_t jsonLength, uint32_t atlasLength,
                      uint32_t pageBytes, int pageWidth, int pageHeight);
    bool LoadFromDataPages(const uint8_t* texts, const uint8_t* end, uint32_t jsonLength, uint32_t atlasLength,
                           int pages);
    bool IsValid() const { return reader && data && atlas; }
    void Free();
    // The runtime's last error text.
    const std::string& LastError() const { return error; }

    void ListAnimations(CDS_List* list) const;
    void ListBones(CDS_List* list) const;
    void ListSkins(CDS_List* list) const;
    void ListSlots(CDS_List* list) const;
    void ListSlotData(CDS_List* list) const;
    int GetPageCount() const;
    int GetPageTexture(int page) const;

    // --- drawing and hits (SkeletonDraw.cpp) --------------------------------------------------
    void Draw(float frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
    void DrawAnimation(const char* animation, const char* skin, float frame, float x, float y, float xscale,
                       float yscale, float angle, uint32_t colour, float alpha, CInstance* instance);
    void DrawAtTime(const char* animation, const char* skin, float time, float x, float y, float xscale, float yscale,
                    float angle, uint32_t colour, float alpha);
    void DrawCollision(const char* animation, float frame, float x, float y, float xscale, float yscale, float angle);
    void DrawInstanceCopy(class CSkeletonInstance* source, const char* animation, const char* skin, float frame,
                          float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
    void FindSlots(CInstance* instance, const char* animation, const char* skin, float frame, float x, float y,
                   float xscale, float yscale, float angle, float px, float py, CDS_List* list);

    // Runtime objects (valid together); data and atlas are the resources' own.
    bool reader = false;  // the description reader ran and succeeded
    std::shared_ptr<SkeletonResources> resources;
    host::skeleton::SkeletonData* data = nullptr;
    host::skeleton::Atlas* atlas = nullptr;
    std::string error;
};

class CSkeletonInstance {
public:
    explicit CSkeletonInstance(const CSkeletonSprite* sprite);
    ~CSkeletonInstance() { Free(); }
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    void CopyFrom(CSkeletonInstance* other);
    void Free();
    void Pose(float frame, float x, float y, float xscale, float yscale, float angle, CInstance* instance,
              const CSprite* sprite);
    void PoseAtTime(float time, float x, float y, float xscale, float yscale, float angle);
    float GetFrameCount(const CSprite* sprite, int track) const;
    float GetTrackFrame(int track) const;
    void SetTrackFrame(int track, float frame);
    std::string GetAnimationName(int track) const;
    void SetAnimation(const char* name);
    bool SetAnimationOnTrack(const char* name, int track);
    void ClearTrack(int track);
    bool SetMix(const char* from, const char* to, float duration);
    float GetAnimationDuration(const char* name) const;
    int GetAnimationFrames(const char* name) const;
    void SetSkin(const char* name);
    std::string GetSkinName() const;
    bool SetAttachment(const char* slot, const char* attachment, bool customOnly);
    std::string GetAttachmentName(const char* slot) const;
    const char* FindAttachmentName(const char* slot, const char* attachment) const;
    void AddSpriteAttachment(const char* name, const CSprite* sprite, int frame, float xOrigin, float yOrigin,
                             float xscale, float yscale, float angle, uint32_t colour, float alpha);
    bool GetBoneData(const char* bone, int map) const;
    bool GetBoneState(const char* bone, int map) const;
    bool SetBoneData(const char* bone, int map);
    bool SetBoneState(const char* bone, int map);
    uint32_t GetSlotColour(const char* slot) const;
    float GetSlotAlpha(const char* slot) const;
    void SetSlotColour(const char* slot, uint32_t colour);
    void SetSlotAlpha(const char* slot, float alpha);
    void ListSlotData(CDS_List* list) const;
    // Left, top, right, bottom of the bounds after posing; false without bounding polygons.
    bool GetBoundingBox(int32_t* box, float frame, float x, float y, float xscale, float yscale, float angle);
    bool GetMinMax(float* minX, float* minY, float* maxX, float* maxY);
    int GetNumBounds();
    bool GetBounds(int index, std::string* name, int* count, std::vector<float>* points);

    // --- collisions (SkeletonDraw.cpp): pose with the arguments, then test the bounds --------
    bool CollisionPoint(float frame, float x, float y, float xscale, float yscale, float angle, float px, float py);
    bool CollisionLine(float frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                       float x2, float y2);
    bool CollisionRectangle(float frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                            float x2, float y2);
    bool CollisionEllipse(float frame, float x, float y, float xscale, float yscale, float angle, float left, float top,
                          float right, float bottom);
    bool CollisionSkeleton(float frame, float x, float y, float xscale, float yscale, float angle,
                           CSkeletonInstance* other, float otherFrame, float ox, float oy, float oxscale, float oyscale,
                           float oangle);
    bool CollisionSprite(float frame, float x, float y, float xscale, float yscale, float angle, CSprite* sprite,
                         const int32_t* otherBox, float otherFrame, float ox, float oy, float oxscale, float oyscale,
                         float oangle);
    // Draws the posed skeleton with a colour and alpha (SkeletonDraw.cpp).
    void DrawPosed(uint32_t colour, float alpha);
    void DrawBounds();

    float lastFrame = 0;
    int32_t direction = 0;
    bool drawBounds = false;
    bool dirty = false;
    float baseXScale = 1, baseYScale = 1;
    std::vector<std::unique_ptr<host::skeleton::Attachment>> customAttachments;
    std::vector<std::unique_ptr<host::skeleton::Atlas>> customAtlases;
    host::skeleton::Skeleton* skeleton = nullptr;
    host::skeleton::SkeletonBounds* bounds = nullptr;
    const host::skeleton::Animation* currentAnimation = nullptr;
    host::skeleton::AnimationState* state = nullptr;
    host::skeleton::AnimationStateData* stateData = nullptr;
    const host::skeleton::SkeletonData* data = nullptr;
    std::shared_ptr<SkeletonResources> resources;  // keeps data alive past the sprite
    bool busy = false;                             // posing: event code runs
    bool doomed = false;                           // freed while posing; deleted when the pose ends

private:
    void Setup(const host::skeleton::SkeletonData* skeletonData);
    void UpdateBounds();
};

// The skeleton sprite data of a sprite (null unless it is a skeleton sprite with data).
CSkeletonSprite* Skeleton_SpriteData(const CSprite* sprite);
// The instance's skeleton (made on demand for a skeleton sprite), or null.
CSkeletonInstance* Skeleton_OfInstance(CInstance* instance);

// Instance hooks.
void Skeleton_FreeInstanceHook(CInstance* instance);
void* Skeleton_CreateInstanceHook(CInstance* instance);
float Skeleton_AnimationFramesHook(CInstance* instance);
void Skeleton_ScaleFrameHook(CInstance* instance, float factor);
void Skeleton_CopyHook(CInstance* to, CInstance* from);

// Empties the page texture queue (between loads and in resets).
void Skeleton_ResetPageQueue();
// Forgets the shader and values the tint-black uniform was last sent for.
void SkeletonDraw_Reset();

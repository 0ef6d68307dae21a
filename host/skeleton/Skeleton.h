#pragma once
// A small skeletal-animation runtime: texture atlases (pages and regions), skeleton data read from
// a JSON description, skeletons posed from it (bones with y-down world transforms, slots, skins,
// region, mesh, bounding-box and clipping attachments), animation state with tracks, mixing and
// keyed events delivered to a listener, bounding polygons with point and segment tests, and
// clipping of triangles against a clipping polygon. The description and atlas formats are
// documented in README.md beside this file.
//
// Coordinates in the data have y pointing up; world values have y pointing down, so that the
// runner can draw them as they are. Rotations are in degrees.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host::skeleton {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};
// Each component clamped to 0..1.
void Color_Set(Color& color, float r, float g, float b, float a);
void Color_Clamp(Color& color);

// ---- atlas -----------------------------------------------------------------------------------

struct AtlasPage {
    std::string name;
    int width = 0;
    int height = 0;
    int textureId = -1;  // set by the texture callback
};

struct AtlasRegion {
    std::string name;
    int page = 0;  // index into the atlas's pages
    int x = 0, y = 0, width = 0, height = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
    bool rotate = false;
    float offsetX = 0, offsetY = 0;
    int originalWidth = 0, originalHeight = 0;
};

struct Atlas;
// Called once per page, in page order, while the atlas is made: the page's image is at `path`
// (directory + page name). The callback sets the page's texture id and, when it learns them, its
// size. The dispose callback runs for every page when the atlas is disposed.
struct AtlasCallbacks {
    void (*createTexture)(AtlasPage& page, const std::string& path, void* user) = nullptr;
    void (*disposeTexture)(AtlasPage& page, void* user) = nullptr;
    void* user = nullptr;
};

struct Atlas {
    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;
    AtlasCallbacks callbacks;
    const AtlasRegion* FindRegion(const std::string& name) const;
};

// Reads an atlas text. Null with a reason in *error for a malformed text, a region before any page,
// or a page name that is absolute or has a ".." part.
Atlas* Atlas_Create(const char* text, size_t length, const std::string& directory, const AtlasCallbacks& callbacks,
                    std::string* error);
// An atlas of one page and one region built in code (pages get no texture callback).
Atlas* Atlas_CreateSingle(const AtlasPage& page, const AtlasRegion& region);
void Atlas_Dispose(Atlas* atlas);

// ---- data ------------------------------------------------------------------------------------

enum class BlendMode { Normal = 0, Additive = 1, Multiply = 2, Screen = 3 };
enum class AttachmentType { Region, Mesh, BoundingBox, Clipping };

struct Attachment {
    AttachmentType type = AttachmentType::Region;
    std::string name;  // its key in the skin
    std::string path;  // the atlas region's name (regions and meshes)
    Color color;
    // regions: placement in the bone's space
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    float offset[8] = {};  // the four corners after UpdateOffset
    float uvs[8] = {};     // regions: the four corners' texture coordinates
    const Atlas* atlas = nullptr;
    int region = -1;  // index into the atlas's regions, -1 none
    // meshes, bounding boxes and clipping polygons: x, y pairs in the bone's space
    std::vector<float> vertices;
    std::vector<float> regionUVs;  // meshes: 0..1 inside the region
    std::vector<float> meshUVs;    // meshes: texture coordinates on the page
    std::vector<uint16_t> triangles;
    int endSlot = -1;  // clipping: the last slot clipped
    const AtlasPage* Page() const;
};

// A region attachment bound to the atlas region named `path`; null when there is none.
std::unique_ptr<Attachment> Attachment_CreateRegion(const Atlas& atlas, const std::string& name,
                                                    const std::string& path);
// Corner offsets from position, size, scale and rotation.
void RegionAttachment_UpdateOffset(Attachment& region);

struct BoneData {
    int index = 0;
    std::string name;
    int parent = -1;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    Color color;
    bool hasDark = false;
    Color dark{0, 0, 0, 1};
    std::string attachmentName;  // empty: none in the setup pose
    BlendMode blendMode = BlendMode::Normal;
};

struct Skin {
    std::string name;
    std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>> attachments;
};
const Attachment* Skin_GetAttachment(const Skin* skin, int slotIndex, const std::string& name);

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    bool hasString = false;
    std::string stringValue;
};

// Keys of one property, linear between keys (attachment keys step).
struct BoneTimeline {
    enum Kind { Rotate, Translate, Scale } kind = Rotate;
    int bone = 0;
    std::vector<float> times;
    std::vector<float> values;  // one (rotate) or two (translate, scale) per key
};
struct SlotTimeline {
    enum Kind { Attachment, Colour } kind = Attachment;
    int slot = 0;
    std::vector<float> times;
    std::vector<std::string> names;  // attachment keys ("" empties the slot)
    std::vector<Color> colours;
};

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
    std::vector<Event> events;  // by time
};

struct SkeletonData {
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;  // the skin named "default"
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;

    int FindBone(const std::string& name) const;
    int FindSlot(const std::string& name) const;
    const Skin* FindSkin(const std::string& name) const;
    const Animation* FindAnimation(const std::string& name) const;
};

// Reads a description (NUL-terminated JSON). Null with a reason in *error for text that is not
// JSON, nests deeper than 64 levels, names an unknown bone, slot, skin, event or atlas region, or
// holds an index outside its table.
SkeletonData* SkeletonJson_Read(const char* text, const Atlas& atlas, std::string* error);
void SkeletonData_Dispose(SkeletonData* data);

// ---- skeletons -------------------------------------------------------------------------------

struct Bone {
    const BoneData* data = nullptr;
    Bone* parent = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float appliedRotation = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};
float Bone_WorldRotationX(const Bone& bone);
float Bone_WorldRotationY(const Bone& bone);
float Bone_WorldScaleX(const Bone& bone);
float Bone_WorldScaleY(const Bone& bone);

struct Slot {
    const SlotData* data = nullptr;
    Bone* bone = nullptr;
    Color color;
    bool hasDark = false;
    Color dark{0, 0, 0, 1};
    const Attachment* attachment = nullptr;
};

struct Skeleton {
    const SkeletonData* data = nullptr;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<Slot*> drawOrder;
    const Skin* skin = nullptr;
    Color color;
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;  // signs applied to the root
};

// In the setup pose, with the data's default skin not yet set.
Skeleton* Skeleton_Create(const SkeletonData& data);
void Skeleton_Dispose(Skeleton* skeleton);
// False when no skin has that name (nothing changes); null removes the skin.
bool Skeleton_SetSkinByName(Skeleton& skeleton, const char* name);
void Skeleton_SetSlotsToSetupPose(Skeleton& skeleton);
void Skeleton_SetBonesToSetupPose(Skeleton& skeleton);
void Skeleton_UpdateWorldTransform(Skeleton& skeleton);
Bone* Skeleton_FindBone(Skeleton& skeleton, const std::string& name);
Slot* Skeleton_FindSlot(Skeleton& skeleton, const std::string& name);
int Skeleton_FindSlotIndex(const Skeleton& skeleton, const std::string& name);

// World positions: a region's 4 corners (8 floats), or a vertex attachment's vertices (as many
// floats as its vertex list).
void RegionAttachment_ComputeWorldVertices(const Attachment& region, const Bone& bone, float* out);
void VertexAttachment_ComputeWorldVertices(const Attachment& attachment, const Slot& slot, float* out);

// ---- animation state -------------------------------------------------------------------------

struct AnimationStateData {
    const SkeletonData* data = nullptr;
    float defaultMix = 0;
    std::map<std::pair<const Animation*, const Animation*>, float> mixes;
};
// Stores the mix when both animations exist; false otherwise.
bool AnimationStateData_SetMixByName(AnimationStateData& data, const std::string& from, const std::string& to,
                                     float duration);
float AnimationStateData_GetMix(const AnimationStateData& data, const Animation* from, const Animation* to);

struct TrackEntry {
    const Animation* animation = nullptr;
    int trackIndex = 0;
    bool loop = true;
    float trackTime = 0;
    float mixTime = 0;
    float mixDuration = 0;  // 0: the replaced entry is mixed out at the next apply
    // The entry this one replaced, itself perhaps still mixing from the one before it; dropped by
    // the first update after it was applied fully mixed out.
    std::unique_ptr<TrackEntry> mixingFrom;
    bool mixedOut = false;  // applied with the mix complete
};
// The entry's time inside its animation (wrapped when looping, held at the end otherwise).
float TrackEntry_AnimationTime(const TrackEntry& entry);

enum EventType {
    kEventStart = 0,
    kEventInterrupt = 1,
    kEventEnd = 2,
    kEventComplete = 3,
    kEventDispose = 4,
    kEventKeyed = 5
};

struct AnimationState;
using AnimationListener = void (*)(AnimationState* state, int type, TrackEntry* entry, const Event* event);

struct AnimationState {
    AnimationStateData* data = nullptr;
    std::vector<std::unique_ptr<TrackEntry>> tracks;
    float timeScale = 1;
    void* rendererObject = nullptr;
    AnimationListener listener = nullptr;
};

// Tracks a state can hold: a track number from a script beyond this is refused rather than
// growing the track list to it.
constexpr int kMaxTracks = 1024;
// Levels of mixing a track keeps: a track replaced every frame under a long mix drops its oldest.
constexpr int kMaxMixDepth = 16;
// A new entry on the track (tracks grow as needed), track time 0; the entry it replaces (with the
// entries it still mixes from, up to kMaxMixDepth) is mixed out over the state data's mix for the
// pair, and what only the replaced entries key returns to the setup pose over that time. Null for a
// track outside 0..kMaxTracks-1.
TrackEntry* AnimationState_SetAnimation(AnimationState& state, int track, const Animation* animation, bool loop);
void AnimationState_ClearTrack(AnimationState& state, int track);
// Advances every track; keyed events passed on the way reach the listener.
void AnimationState_Update(AnimationState& state, float seconds);
// Applies the tracks, lowest first, to the skeleton's local values and slots.
void AnimationState_Apply(const AnimationState& state, Skeleton& skeleton);

// ---- bounds and clipping ---------------------------------------------------------------------

struct SkeletonBounds {
    std::vector<const Attachment*> boxes;
    std::vector<std::vector<float>> polygons;  // world x, y pairs
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};
void SkeletonBounds_Update(SkeletonBounds& bounds, const Skeleton& skeleton, bool updateBox);
// The bounding box whose polygon contains the point (even-odd rule), or null.
const Attachment* SkeletonBounds_ContainsPoint(const SkeletonBounds& bounds, float x, float y);
// The bounding box whose polygon an edge of the segment crosses, or null.
const Attachment* SkeletonBounds_IntersectsSegment(const SkeletonBounds& bounds, float x1, float y1, float x2,
                                                   float y2);
// Strictly inside a convex polygon of `count` points (either winding): every edge's cross product
// with the point has the same sign and none is zero.
bool Polygon_StrictlyContains(const float* xy, int count, float x, float y);

struct SkeletonClipping {
    const Attachment* clip = nullptr;
    int endSlot = -1;
    std::vector<float> polygon;  // world x, y pairs, counter-clockwise
    std::vector<float> clippedVertices;
    std::vector<float> clippedUVs;
    std::vector<uint16_t> clippedTriangles;
};
void SkeletonClipping_ClipStart(SkeletonClipping& clipping, const Slot& slot, const Attachment& clip);
// Ends clipping after the clip's end slot.
void SkeletonClipping_ClipEnd(SkeletonClipping& clipping, const Slot& slot);
void SkeletonClipping_ClipEnd2(SkeletonClipping& clipping);
bool SkeletonClipping_IsClipping(const SkeletonClipping& clipping);
// Clips the triangles (indices into x, y vertex pairs and their u, v) against the polygon into the
// clipped arrays.
void SkeletonClipping_ClipTriangles(SkeletonClipping& clipping, const float* vertices, const uint16_t* triangles,
                                    int triangleIndexCount, const float* uvs);

}  // namespace host::skeleton

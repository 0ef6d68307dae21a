// One posed, animated skeleton (of an instance, or made for one draw): setup, copying, posing from
// the instance's frame position, the animation events, and the queries of the skeleton built-ins.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Base/FrameState.h"
#include "Files/File/LoadedGame.h"
#include "Files/Base/CurrentRoom.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Math.h"

namespace sk = host::skeleton;

namespace {

// Both constants are subtypes of EVENT_OTHER: Pose performs this one, and StateListener the next.
constexpr int kEventAnimationUpdate = 58;
constexpr int kEventAnimationEvent = 59;

// a − ⌊a ÷ b⌋ × b for b > 0, else a.
float Wrap(float a, float b) { return b > 0 ? a - std::floor(a / b) * b : a; }

// The old model's rate: the room's speed, 30 without a room.
float RoomRate() { return Room_CurrentIndex_Shell() < 0 ? 30.0f : static_cast<float>(Room_SpeedOrDefault()); }

// Frames per second of animation time for frame positions.
float FrameRate(const CSprite* sprite) {
    if (!Game_IsNewerModel()) return RoomRate();
    // Any type but 1 takes playbackSpeed as frames per second; type 1, or no sprite at all, falls
    // through to the game's speed.
    if (sprite && sprite->playbackSpeedType != 1) return sprite->playbackSpeed;
    return static_cast<float>(g_GameSpeed.GetFPS());
}
float WholeFrameRate() {
    if (!Game_IsNewerModel()) return RoomRate();
    return std::trunc(static_cast<float>(g_GameSpeed.GetFPS()));
}

// Gives null for a missing state, an index out of range or a track with nothing on it, so callers
// need a single test.
const sk::TrackEntry* Track(const sk::AnimationState* state, int track) {
    if (!state || track < 0 || track >= static_cast<int>(state->tracks.size())) return nullptr;
    return state->tracks[track].get();
}

// Setup registers this callback on the animation state. Keyed events go on to the instance that
// Skeleton_CurrentOwner names, not to the one passed to Pose; with no such instance they are
// dropped.
void StateListener(sk::AnimationState*, int type, sk::TrackEntry* entry, const sk::Event* event) {
    CInstance* owner = Skeleton_CurrentOwner();
    if (type != sk::kEventKeyed || !event || !owner) return;
    const std::string name = event->data ? event->data->name : "";
    // A string set on the event itself wins over the default held in its data.
    const std::string text = event->hasString ? event->stringValue : (event->data ? event->data->stringValue : "");
    const DsMapPair pairs[] = {{"name", 0, name.c_str()},
                               {"track", double(entry ? entry->trackIndex : 0), nullptr},
                               {"integer", double(event->intValue), nullptr},
                               {"float", double(event->floatValue), nullptr},
                               {"string", 0, text.c_str()}};
    const int32_t map = DsMap_CreateWithPairs(5, pairs);
    // The event code can pose another skeleton and come back in here, so the outer map's handle is
    // kept and put back afterwards.
    const int32_t saved = g_EventDataMap;
    g_EventDataMap = map;
    Instance_PerformEvent(owner, owner, EVENT_OTHER, kEventAnimationEvent);
    {
        // The lock covers the destroy alone; the event code above runs without it.
        DsMutexHold hold;
        DsMap_Destroy(map);
    }
    // If the saved handle equals the one just destroyed, putting it back would leave the global
    // naming a dead map, so it becomes -1.
    g_EventDataMap = saved == map ? -1 : saved;
}

CDS_Map* MapAt(int index) { return DsMap_Find(index); }

// The value of a key of the map read as a number; false when the key is absent.
bool MapNumber(CDS_Map* map, const char* key, float* out) {
    ScriptValue k;
    // The key is freed straight after the lookup, before the test, so the path for an absent key
    // releases it too.
    ScriptValue_InitString(&k, key);
    DsMapEntry* entry = map->FindEntry(k);
    ScriptValue_Free(&k);
    // An absent key leaves *out untouched, which lets the bone setters accept a map holding just
    // some of the keys.
    if (!entry) return false;
    *out = static_cast<float>(ScriptValue_ToReal(entry->value));
    return true;
}

}  // namespace

CInstance* Skeleton_CurrentOwner() { return Sprite_DrawInstance; }

// A null or invalid sprite leaves the object empty, with no skeleton; Skeleton_CopyHook starts
// from that state and fills it with CopyFrom.
CSkeletonInstance::CSkeletonInstance(const CSkeletonSprite* sprite) {
    if (sprite && sprite->IsValid()) {
        resources = sprite->resources;
        Setup(sprite->data);
    }
}

// Builds the skeleton and its animation state without freeing earlier ones, so it must run on a
// new object or after Free. The data needs at least one bone, as bone 0 is read as the root.
void CSkeletonInstance::Setup(const sk::SkeletonData* skeletonData) {
    data = skeletonData;
    if (!data) return;
    skeleton = sk::Skeleton_Create(*data);
    // The root's setup scale is kept apart because Pose overwrites the root's scale and must
    // multiply the caller's scale by the original value.
    baseXScale = skeleton->bones[0].scaleX;
    baseYScale = skeleton->bones[0].scaleY;
    stateData = new sk::AnimationStateData();
    stateData->data = data;
    state = new sk::AnimationState();
    state->data = stateData;
    state->rendererObject = this;
    state->listener = StateListener;
    // The first animation starts looping on track 0. Without animations currentAnimation stays
    // null, and Pose then places the skeleton without advancing any time.
    if (!data->animations.empty()) {
        currentAnimation = data->animations.front().get();
        sk::AnimationState_SetAnimation(*state, 0, currentAnimation, true);
        lastFrame = 0;
    }
    // The skin is chosen before the slots are reset, so that the setup attachments are looked up
    // in it. SetSkin and CopyFrom keep the same order.
    if (data->defaultSkin) sk::Skeleton_SetSkinByName(*skeleton, data->defaultSkin->name.c_str());
    sk::Skeleton_SetSlotsToSetupPose(*skeleton);
    bounds = new sk::SkeletonBounds();
}

void CSkeletonInstance::Free() {
    // The state goes before stateData, which it points to, and the skeleton before the custom
    // attachments, which its slots may point to. The null skeleton left behind makes the other
    // methods return early.
    delete state;
    state = nullptr;
    delete stateData;
    stateData = nullptr;
    delete bounds;
    bounds = nullptr;
    sk::Skeleton_Dispose(skeleton);
    skeleton = nullptr;
    customAttachments.clear();
    customAtlases.clear();
    currentAnimation = nullptr;
}

// Builds a separate skeleton from the same data and replays the source's choices by name, so that
// no pointer leads into the source's own objects. Of the tracks, the animation on track 0 is
// carried over.
void CSkeletonInstance::CopyFrom(CSkeletonInstance* other) {
    Free();
    resources = other->resources;
    Setup(other->data);
    if (!skeleton || !other->skeleton) return;
    const std::string animation = other->GetAnimationName(0);
    if (const sk::Animation* found = data->FindAnimation(animation)) {
        currentAnimation = found;
        sk::AnimationState_SetAnimation(*state, 0, found, true);
        lastFrame = 0;
    }
    if (other->skeleton->skin) {
        sk::Skeleton_SetSkinByName(*skeleton, other->skeleton->skin->name.c_str());
    }
    sk::Skeleton_SetSlotsToSetupPose(*skeleton);
    // Entry i of customAttachments belongs with entry i of customAtlases. Both are duplicated, and
    // the new attachment is pointed at the new atlas, since the source may be freed first.
    for (size_t i = 0; i < other->customAttachments.size(); ++i) {
        const sk::Atlas& source = *other->customAtlases[i];
        auto atlas = std::unique_ptr<sk::Atlas>(sk::Atlas_CreateSingle(source.pages[0], source.regions[0]));
        auto copy = std::make_unique<sk::Attachment>(*other->customAttachments[i]);
        copy->atlas = atlas.get();
        customAttachments.push_back(std::move(copy));
        customAtlases.push_back(std::move(atlas));
    }
    // This comes after the custom attachments are copied, because SetAttachment finds them by name
    // in this object's own list.
    for (size_t i = 0; i < data->slots.size(); ++i) {
        const sk::Attachment* shown = other->skeleton->slots[i].attachment;
        if (shown) SetAttachment(data->slots[i].name.c_str(), shown->name.c_str(), false);
    }
    stateData->mixes = other->stateData->mixes;
    drawBounds = other->drawBounds;
    const sk::Bone& root = other->skeleton->bones[0];
    skeleton->x = -other->skeleton->x;
    // The root stores the negated angle, so negating it again gives Pose the angle it expects. The
    // null instance means no update event is performed for the copy.
    Pose(other->lastFrame, other->skeleton->x, other->skeleton->y, root.scaleX, root.scaleY, -root.rotation, nullptr,
         nullptr);
    // With the direction cleared, the next Pose does not take a smaller frame for a forward loop
    // because of the move made just above.
    direction = 0;
    dirty = false;
}

float CSkeletonInstance::GetFrameCount(const CSprite* sprite, int track) const {
    const sk::TrackEntry* entry = Track(state, track);
    if (!entry || !entry->animation) return 0;
    return entry->animation->duration * FrameRate(sprite);
}

float CSkeletonInstance::GetTrackFrame(int track) const {
    const sk::TrackEntry* entry = Track(state, track);
    const float f = WholeFrameRate();
    if (!entry || !entry->animation || f <= 0) return 0;
    // Track time keeps growing over the loops, so it is wrapped to the animation's length: 2.5
    // seconds of a 2 second animation at 60 frames per second is frame 150, which becomes 30.
    return Wrap(entry->trackTime * f, entry->animation->duration * f);
}

void CSkeletonInstance::SetTrackFrame(int track, float frame) {
    const sk::TrackEntry* entry = Track(state, track);
    const float f = WholeFrameRate();
    if (!entry || !entry->animation || f <= 0) return;
    // The reverse of GetTrackFrame: frame 150 of a 120 frame animation at 60 per second wraps to
    // 30 and is stored as 0.5 seconds. A negative frame counts back from the end, so -10 becomes
    // 110.
    state->tracks[track]->trackTime = Wrap(frame, entry->animation->duration * f) / f;
    // The frame and position given to Pose may be the same as before; the flag makes it apply the
    // new track time anyway.
    dirty = true;
}

std::string CSkeletonInstance::GetAnimationName(int track) const {
    const sk::TrackEntry* entry = Track(state, track);
    return entry && entry->animation ? entry->animation->name : "";
}

void CSkeletonInstance::SetAnimation(const char* name) {
    if (!state || !data) return;
    // A null name picks the first animation. An unknown name leaves the current one playing.
    const sk::Animation* animation =
        name ? data->FindAnimation(name) : (data->animations.empty() ? nullptr : data->animations.front().get());
    if (!animation) return;
    sk::AnimationState_SetAnimation(*state, 0, animation, true);
    lastFrame = 0;
    currentAnimation = animation;
}

bool CSkeletonInstance::SetAnimationOnTrack(const char* name, int track) {
    if (!state || !data || track < 0) return false;
    const sk::Animation* animation =
        name ? data->FindAnimation(name) : (data->animations.empty() ? nullptr : data->animations.front().get());
    if (!animation) return false;
    if (!sk::AnimationState_SetAnimation(*state, track, animation, true)) return false;
    // Pose works out its time step from track 0, so lastFrame and currentAnimation follow that
    // track and no other. Higher tracks are advanced by the same step.
    if (track == 0) {
        lastFrame = 0;
        currentAnimation = animation;
    }
    return true;
}

void CSkeletonInstance::ClearTrack(int track) {
    if (state && track >= 0 && track < static_cast<int>(state->tracks.size()))
        sk::AnimationState_ClearTrack(*state, track);
}

bool CSkeletonInstance::SetMix(const char* from, const char* to, float duration) {
    if (!stateData || !from || !to) return false;
    return sk::AnimationStateData_SetMixByName(*stateData, from, to, duration);
}

float CSkeletonInstance::GetAnimationDuration(const char* name) const {
    const sk::Animation* animation = data && name ? data->FindAnimation(name) : nullptr;
    if (!animation) {
        if (data) ReleaseConsole->Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    return animation->duration;
}

int CSkeletonInstance::GetAnimationFrames(const char* name) const {
    const sk::Animation* animation = data && name ? data->FindAnimation(name) : nullptr;
    if (!animation) {
        if (data) ReleaseConsole->Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    // Adding a half before cutting off the fraction rounds to the nearest frame: 1.25 seconds at
    // 30 per second is 37.5, which gives 38.
    return Math_CoordinateTrunc(WholeFrameRate() * animation->duration + 0.5);
}

void CSkeletonInstance::SetSkin(const char* name) {
    if (!skeleton) return;
    // A null name goes back to the default skin, or keeps the present one if the data has none. An
    // unknown name is passed on as it is.
    if (name) {
        sk::Skeleton_SetSkinByName(*skeleton, name);
    } else if (data->defaultSkin) {
        sk::Skeleton_SetSkinByName(*skeleton, data->defaultSkin->name.c_str());
    }
    // Resetting the slots also replaces attachments chosen through SetAttachment, so those must be
    // set again after a change of skin.
    sk::Skeleton_SetSlotsToSetupPose(*skeleton);
}

std::string CSkeletonInstance::GetSkinName() const { return skeleton && skeleton->skin ? skeleton->skin->name : ""; }

// The result tells whether the slot exists, not whether the attachment was found. A null
// attachment empties the slot.
bool CSkeletonInstance::SetAttachment(const char* slotName, const char* attachment, bool customOnly) {
    if (!skeleton || !slotName) return false;
    const int index = sk::Skeleton_FindSlotIndex(*skeleton, slotName);
    if (index < 0) return false;
    sk::Slot& slot = skeleton->slots[index];
    if (!attachment) {
        slot.attachment = nullptr;
        return true;
    }
    const sk::Attachment* found = nullptr;
    // The search order is the current skin, the other skins in data order, then the custom
    // attachments. A custom attachment that shares its name with one of the slot's skin
    // attachments is therefore reached through customOnly.
    if (!customOnly) {
        found = sk::Skin_GetAttachment(skeleton->skin, index, attachment);
        for (size_t i = 0; !found && i < data->skins.size(); ++i) {
            if (data->skins[i].get() != skeleton->skin)
                found = sk::Skin_GetAttachment(data->skins[i].get(), index, attachment);
        }
    }
    for (size_t i = 0; !found && i < customAttachments.size(); ++i) {
        if (customAttachments[i]->name == attachment) found = customAttachments[i].get();
    }
    // When nothing matched, the slot keeps what it shows and the caller still gets true.
    if (found) slot.attachment = found;
    return true;
}

std::string CSkeletonInstance::GetAttachmentName(const char* slotName) const {
    if (!skeleton || !slotName) return "";
    const int index = sk::Skeleton_FindSlotIndex(*skeleton, slotName);
    if (index < 0 || !skeleton->slots[index].attachment) return "";
    return skeleton->slots[index].attachment->name;
}

// The pointer returned is the caller's own argument, so it lives as long as that string does.
// Skins are searched for this slot, but custom attachments match by name for any slot.
const char* CSkeletonInstance::FindAttachmentName(const char* slotName, const char* attachment) const {
    if (!skeleton || !slotName || !attachment) return nullptr;
    const int index = sk::Skeleton_FindSlotIndex(*skeleton, slotName);
    if (index < 0) return nullptr;
    for (const auto& skin : data->skins) {
        if (sk::Skin_GetAttachment(skin.get(), index, attachment)) return attachment;
    }
    for (const auto& custom : customAttachments) {
        if (custom->name == attachment) return attachment;
    }
    return nullptr;
}

// Wraps one sprite frame in an atlas with a single region and stores it under the given name. No
// slot shows it until SetAttachment picks it. When a name is added twice, the earlier attachment
// is found first.
void CSkeletonInstance::AddSpriteAttachment(const char* name, const CSprite* sprite, int frame, float xOrigin,
                                            float yOrigin, float xscale, float yscale, float angle, uint32_t colour,
                                            float alpha) {
    if (!skeleton || !sprite || !name) return;
    const char* spriteName = sprite->name ? sprite->name : "";
    if (!sprite->HasFrameEntries() || sprite->frameCount <= 0) {
        ReleaseConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return;
    }
    // Frames past the end wrap round: frame 5 of a 4 frame sprite uses entry 1.
    const TexturePageEntry* entry = sprite->GetFrameEntry(frame % sprite->frameCount);
    if (!entry) {
        ReleaseConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return;
    }
    // A cropped frame gets a warning and is still added, with its cropped size.
    if (entry->w != entry->bw || entry->h != entry->bh) {
        ReleaseConsole->Output("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n",
                               spriteName);
    }
    const TextureD3D* texture = GR_Texture_Get(entry->texture);
    // A texture that is missing or has no size counts as 1 wide, so the divisions below never
    // divide by zero. The height is treated the same way.
    const int textureWidth = texture && texture->width > 0 ? texture->width : 1;
    const int textureHeight = texture && texture->height > 0 ? texture->height : 1;
    sk::AtlasPage page;
    page.name = spriteName;
    page.textureId = entry->texture;
    page.width = textureWidth;
    page.height = textureHeight;
    sk::AtlasRegion region;
    region.name = name;
    region.x = entry->x;
    region.y = entry->y;
    region.width = region.originalWidth = entry->w;
    region.height = region.originalHeight = entry->h;
    // Texture coordinates are fractions of the page: x 64 and width 32 on a page 256 wide give u
    // 0.25 and u2 0.375.
    region.u = float(entry->x) / textureWidth;
    region.v = float(entry->y) / textureHeight;
    region.u2 = float(entry->x + entry->w) / textureWidth;
    region.v2 = float(entry->y + entry->h) / textureHeight;
    auto atlas = std::unique_ptr<sk::Atlas>(sk::Atlas_CreateSingle(page, region));
    std::unique_ptr<sk::Attachment> attachment = sk::Attachment_CreateRegion(*atlas, name, name);
    // Nothing has been stored yet, so on failure the atlas is released by its unique_ptr and the
    // two lists stay in step.
    if (!attachment) return;
    attachment->width = entry->w;
    attachment->height = entry->h;
    attachment->x = xOrigin - entry->xoffset;
    attachment->y = yOrigin - entry->yoffset;
    attachment->scaleX = xscale;
    attachment->scaleY = yscale;
    attachment->rotation = angle;
    // Colours hold red in the low byte and blue in the third, so 0x8000FF is red 1, green 0 and
    // blue 128/255.
    attachment->color = {(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f,
                         alpha};
    // The corner offsets are worked out from the size, position, scale and rotation, so this must
    // follow the assignments above.
    sk::RegionAttachment_UpdateOffset(*attachment);
    // Both lists grow together to keep their indexes paired. Moving the unique_ptr leaves the
    // atlas at the same address, so the attachment's pointer to it stays valid.
    customAttachments.push_back(std::move(attachment));
    customAtlases.push_back(std::move(atlas));
}

// Reports the setup values from the shared data, not the current pose, for which there is
// GetBoneState.
bool CSkeletonInstance::GetBoneData(const char* boneName, int mapIndex) const {
    if (!skeleton || !boneName) return false;
    DsMutexHold hold;
    const int index = data->FindBone(boneName);
    CDS_Map* map = MapAt(mapIndex);
    if (index < 0 || !map) return false;
    const sk::BoneData& bone = data->bones[index];
    // The map is cleared once the bone and the map are both known to exist, so a failed call
    // leaves its contents alone.
    map->Clear();
    map->AddKeyValue("length", bone.length, nullptr);
    map->AddKeyValue("x", bone.x, nullptr);
    map->AddKeyValue("y", bone.y, nullptr);
    map->AddKeyValue("angle", bone.rotation, nullptr);
    map->AddKeyValue("xscale", bone.scaleX, nullptr);
    map->AddKeyValue("yscale", bone.scaleY, nullptr);
    // A root bone gets an empty parent name here, whereas GetBoneState leaves the key out.
    map->AddKeyValue("parent", 0, bone.parent >= 0 ? data->bones[bone.parent].name.c_str() : "");
    return true;
}

bool CSkeletonInstance::GetBoneState(const char* boneName, int mapIndex) const {
    if (!skeleton || !boneName) return false;
    DsMutexHold hold;
    const int index = data->FindBone(boneName);
    CDS_Map* map = MapAt(mapIndex);
    if (index < 0 || !map) return false;
    const sk::Bone& bone = skeleton->bones[index];
    map->Clear();
    map->AddKeyValue("x", bone.x, nullptr);
    map->AddKeyValue("y", bone.y, nullptr);
    map->AddKeyValue("angle", bone.rotation, nullptr);
    map->AddKeyValue("xscale", bone.scaleX, nullptr);
    map->AddKeyValue("yscale", bone.scaleY, nullptr);
    // World values date from the last world transform update. After SetBoneState the local values
    // above change at once, but these stay as they were until UpdateBounds runs.
    map->AddKeyValue("worldX", bone.worldX, nullptr);
    map->AddKeyValue("worldY", bone.worldY, nullptr);
    map->AddKeyValue("worldAngleX", sk::Bone_WorldRotationX(bone), nullptr);
    map->AddKeyValue("worldAngleY", sk::Bone_WorldRotationY(bone), nullptr);
    map->AddKeyValue("worldScaleX", sk::Bone_WorldScaleX(bone), nullptr);
    map->AddKeyValue("worldScaleY", sk::Bone_WorldScaleY(bone), nullptr);
    map->AddKeyValue("appliedAngle", bone.appliedRotation, nullptr);
    if (bone.parent) map->AddKeyValue("parent", 0, bone.parent->data->name.c_str());
    return true;
}

bool CSkeletonInstance::SetBoneData(const char* boneName, int mapIndex) {
    if (!skeleton || !boneName) return false;
    DsMutexHold hold;
    const int index = data->FindBone(boneName);
    CDS_Map* map = MapAt(mapIndex);
    if (index < 0 || !map) return false;
    // Setup values belong to the data that every skeleton of the sprite shares.
    auto& bone = const_cast<sk::BoneData&>(data->bones[index]);
    // Keys missing from the map leave their field unchanged, so a map holding just "x" moves the
    // bone along one axis. The parent is not read back.
    MapNumber(map, "length", &bone.length);
    MapNumber(map, "x", &bone.x);
    MapNumber(map, "y", &bone.y);
    MapNumber(map, "angle", &bone.rotation);
    MapNumber(map, "xscale", &bone.scaleX);
    MapNumber(map, "yscale", &bone.scaleY);
    return true;
}

// Writes the local pose without updating the world transform. The next Pose that applies an
// animation can overwrite these values, and it sets the root's scale and rotation itself, so the
// animation update event is the place where changes last until the draw.
bool CSkeletonInstance::SetBoneState(const char* boneName, int mapIndex) {
    if (!skeleton || !boneName) return false;
    DsMutexHold hold;
    sk::Bone* bone = sk::Skeleton_FindBone(*skeleton, boneName);
    CDS_Map* map = MapAt(mapIndex);
    if (!bone || !map) return false;
    MapNumber(map, "x", &bone->x);
    MapNumber(map, "y", &bone->y);
    MapNumber(map, "angle", &bone->rotation);
    MapNumber(map, "xscale", &bone->scaleX);
    MapNumber(map, "yscale", &bone->scaleY);
    return true;
}

uint32_t CSkeletonInstance::GetSlotColour(const char* slotName) const {
    if (!skeleton || !slotName) return 0xFFFFFFFFu;
    const int index = sk::Skeleton_FindSlotIndex(*skeleton, slotName);
    if (index < 0) return 0xFFFFFFFFu;
    sk::Color c = skeleton->slots[index].color;
    // The clamp works on a copy, so the slot keeps its own values. It also keeps the products
    // below within a byte; they are cut off, not rounded, so 0.5 becomes 127.
    sk::Color_Clamp(c);
    // The top byte is a constant 0xFF; the slot's real alpha comes from GetSlotAlpha.
    return 0xFF000000u | uint32_t(c.b * 255) << 16 | uint32_t(c.g * 255) << 8 | uint32_t(c.r * 255);
}

float CSkeletonInstance::GetSlotAlpha(const char* slotName) const {
    if (!skeleton || !slotName) return 1;
    const int index = sk::Skeleton_FindSlotIndex(*skeleton, slotName);
    return index < 0 ? 1 : skeleton->slots[index].color.a;
}

void CSkeletonInstance::SetSlotColour(const char* slotName, uint32_t colour) {
    if (!skeleton || !slotName) return;
    const int index = sk::Skeleton_FindSlotIndex(*skeleton, slotName);
    if (index < 0) return;
    sk::Color& c = skeleton->slots[index].color;
    // The slot's alpha is passed back in, so changing the colour does not alter the transparency.
    // SetSlotAlpha does the reverse.
    sk::Color_Set(c, (colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f, c.a);
}

void CSkeletonInstance::SetSlotAlpha(const char* slotName, float alpha) {
    if (!skeleton || !slotName) return;
    const int index = sk::Skeleton_FindSlotIndex(*skeleton, slotName);
    if (index < 0) return;
    sk::Color& c = skeleton->slots[index].color;
    sk::Color_Set(c, c.r, c.g, c.b, alpha);
}

void CSkeletonInstance::ListSlotData(CDS_List* list) const {
    if (!skeleton || !list) return;
    for (const sk::Slot& slot : skeleton->slots) {
        const std::string attachment = slot.attachment ? slot.attachment->name : "(none)";
        const DsMapPair pairs[] = {{"name", 0, slot.data->name.c_str()},
                                   {"bone", 0, slot.bone->data->name.c_str()},
                                   {"attachment", 0, attachment.c_str()}};
        // The list receives the map's handle as a number. Nothing here destroys these maps, so
        // they outlive the call and are the caller's to destroy.
        list->Add(ScriptValue::Real(DsMap_CreateWithPairs(3, pairs)));
    }
}

void CSkeletonInstance::UpdateBounds() {
    // Bounds are computed from the bones' world transforms, so those must be brought up to date
    // first. Callers make sure that skeleton and bounds exist.
    sk::Skeleton_UpdateWorldTransform(*skeleton);
    sk::SkeletonBounds_Update(*bounds, *skeleton, true);
}

// This really poses the skeleton at the given frame and place, and with a current owner it also
// performs the animation update event. It is not a plain query.
bool CSkeletonInstance::GetBoundingBox(int32_t* box, float frame, float x, float y, float xscale, float yscale,
                                       float angle) {
    if (!skeleton || !bounds) return false;
    Pose(frame, x, y, xscale, yscale, angle, Skeleton_CurrentOwner(), nullptr);
    if (bounds->polygons.empty()) return false;
    // Adding a half before truncating rounds the edge: 12.6 becomes 13.1 and then 13.
    box[0] = Math_CoordinateTrunc(bounds->minX + 0.5);
    box[1] = Math_CoordinateTrunc(bounds->minY + 0.5);
    box[2] = Math_CoordinateTrunc(bounds->maxX + 0.5);
    box[3] = Math_CoordinateTrunc(bounds->maxY + 0.5);
    return true;
}

bool CSkeletonInstance::GetMinMax(float* minX, float* minY, float* maxX, float* maxY) {
    if (!skeleton || !bounds) return false;
    // Reads the pose as it stands, without moving the animation, but picks up bone changes made
    // since the last Pose. The results are unrounded.
    UpdateBounds();
    if (bounds->polygons.empty()) return false;
    *minX = bounds->minX;
    *minY = bounds->minY;
    *maxX = bounds->maxX;
    *maxY = bounds->maxY;
    return true;
}

int CSkeletonInstance::GetNumBounds() {
    if (!skeleton || !bounds) return 0;
    UpdateBounds();
    return static_cast<int>(bounds->polygons.size());
}

bool CSkeletonInstance::GetBounds(int index, std::string* name, int* count, std::vector<float>* points) {
    if (!skeleton || !bounds) return false;
    UpdateBounds();
    // Names and polygons share one index. The points are flat x, y pairs, so a box with 8 numbers
    // has a count of 4.
    if (index < 0 || index >= static_cast<int>(bounds->polygons.size())) return false;
    *name = bounds->boxes[index]->name;
    *points = bounds->polygons[index];
    *count = static_cast<int>(points->size() / 2);
    return true;
}

void CSkeletonInstance::Pose(float frame, float x, float y, float xscale, float yscale, float angle,
                             CInstance* instance, const CSprite* sprite) {
    if (!skeleton) return;
    // The root bone takes the size of the scale and the skeleton its sign. With a base scale of 1,
    // an xscale of -2 gives the root 2 and the skeleton -1, so mirroring applies to the whole
    // figure.
    const float bx = baseXScale * xscale, by = baseYScale * yscale;
    const float sx = std::fabs(bx), sy = std::fabs(by);
    const float signX = bx < 0 ? -1.0f : 1.0f, signY = by < 0 ? -1.0f : 1.0f;
    sk::Bone& root = skeleton->bones[0];
    // Compares with the values the previous Pose stored. The angle is negated because the root
    // holds it that way.
    const bool unchanged = !dirty && frame == lastFrame && x == skeleton->x && y == skeleton->y && sx == root.scaleX &&
                           sy == root.scaleY && signX == skeleton->scaleX && signY == skeleton->scaleY &&
                           -angle == root.rotation;
    // With an instance, an unchanged pose still goes on, since the update event has to run and the
    // bounds have to follow whatever it changes.
    if (unchanged && !instance) return;
    // Event code run from here may free this skeleton (the instance changes sprite): the free is
    // then put off until the pose is over.
    busy = true;
    // When this returns true the object has been deleted, so the caller must return at once
    // without touching a member. Skeleton_FreeInstanceHook sets doomed while busy is true.
    auto gone = [this]() {
        if (!doomed) return false;
        delete this;
        return true;
    };
    if (!unchanged) {
        if (!sprite && instance) sprite = Sprite_Data(instance->spriteIndex);
        const float n = GetFrameCount(sprite, 0);
        // A length of 0 would break the division below, so time stands still and the present track
        // time is applied.
        if (n > 0 && currentAnimation) {
            float b = Wrap(frame, n);
            const float a = Wrap(lastFrame, n);
            // The direction is the sign of a move shorter than half the animation. A longer jump
            // says nothing about direction and gives 0.
            const int newDirection = std::fabs(b - a) < n / 2 ? (b > a ? 1 : (b < a ? -1 : 0)) : 0;
            // Moving forward and landing on a smaller frame means the animation has looped. With
            // 60 frames, going from 58 to 2 makes b 62 and the step 4 instead of -56.
            if (direction > 0 && b < a) b += n;
            direction = newDirection;
            // A drop of nearly the whole length counts as a loop even with no known direction:
            // from 59 to 0 out of 60 gives a step of 1. Other backward moves give a negative step.
            const float step = ((a - b >= n - 1) ? b + n : b) - a;
            // The state is moved by a difference in time, so all tracks advance together: 4 of 60
            // frames in a 2 second animation is about 0.13 seconds. Listeners may run event code,
            // hence the check that follows.
            sk::AnimationState_Update(*state, step / n * currentAnimation->duration);
            if (gone()) return;
        }
        // Applying comes before the root's scale and rotation are set below, so the caller's
        // values win over any the animation keys on the root.
        sk::AnimationState_Apply(*state, *skeleton);
        // The frame is stored as given and wrapped on the next call, so the unchanged test
        // compares like with like.
        lastFrame = frame;
        skeleton->x = x;
        skeleton->y = y;
        skeleton->scaleX = signX;
        skeleton->scaleY = signY;
        root.scaleX = sx;
        root.scaleY = sy;
        root.rotation = -angle;
        dirty = false;
    }
    // The event runs after the animation is applied and before the world transform is computed, so
    // bones changed in it through SetBoneState show up in the bounds and world values of this same
    // pose.
    if (instance) Instance_PerformEvent(instance, instance, EVENT_OTHER, kEventAnimationUpdate);
    if (gone()) return;
    busy = false;
    UpdateBounds();
}

void CSkeletonInstance::PoseAtTime(float time, float x, float y, float xscale, float yscale, float angle) {
    // Without an animation that has a length there is nothing to divide by, so the skeleton is
    // placed at frame 0.
    if (!skeleton || !currentAnimation || currentAnimation->duration <= 0) {
        Pose(0, x, y, xscale, yscale, angle, nullptr, nullptr);
        return;
    }
    // Pose also gets no sprite and no instance below, so it computes the same frame count and the
    // frame maps back to the intended time.
    const float frames = GetFrameCount(nullptr, 0);
    // Time is rounded to the nearest whole frame: 0.51 seconds of a 2 second, 60 frame animation
    // is 15.3, which gives frame 15.
    const float frame = std::trunc(time / currentAnimation->duration * frames + 0.5f);
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
}

// ---- instance hooks --------------------------------------------------------------------------

CSkeletonInstance* Skeleton_OfInstance(CInstance* instance) {
    // Goes through the instance's accessor, while the free, frame count, scale and copy hooks
    // below read the skeleton field directly.
    return instance ? static_cast<CSkeletonInstance*>(instance->GetSkeletonInstance()) : nullptr;
}

void Skeleton_FreeInstanceHook(CInstance* instance) {
    auto* skeleton = static_cast<CSkeletonInstance*>(instance->skeleton);
    // The field is cleared first, so the instance no longer refers to the skeleton, whether it is
    // deleted now or later.
    instance->skeleton = nullptr;
    if (skeleton && skeleton->busy) {
        // Pose is still running on this object further up the call stack. It sees the mark after
        // the event code returns and does the delete itself.
        skeleton->doomed = true;
    } else {
        delete skeleton;
    }
}

void* Skeleton_CreateInstanceHook(CInstance* instance) {
    CSkeletonSprite* sprite = Skeleton_SpriteData(Sprite_Data(instance->spriteIndex));
    // A sprite without valid skeleton data gives null. Otherwise the new object is returned for
    // the caller to store, as the instance's field is not set here.
    if (!sprite || !sprite->IsValid()) return nullptr;
    return new CSkeletonInstance(sprite);
}

float Skeleton_AnimationFramesHook(CInstance* instance) {
    auto* skeleton = static_cast<CSkeletonInstance*>(instance->skeleton);
    return skeleton ? skeleton->GetFrameCount(Sprite_Data(instance->spriteIndex), 0) : 0.0f;
}

void Skeleton_ScaleFrameHook(CInstance* instance, float factor) {
    if (auto* skeleton = static_cast<CSkeletonInstance*>(instance->skeleton)) {
        // Pose measures its next step from lastFrame, so it must be scaled along with the frame
        // positions. The fraction is dropped: 25 times 0.5 becomes 12. Track times are left alone.
        skeleton->lastFrame = std::trunc(skeleton->lastFrame * factor);
    }
}

void Skeleton_CopyHook(CInstance* to, CInstance* from) {
    auto* source = static_cast<CSkeletonInstance*>(from->skeleton);
    if (!source) return;
    // The copy starts empty and takes its data from the source skeleton, so the sprite index of
    // the target instance plays no part.
    auto* copy = new CSkeletonInstance(nullptr);
    copy->CopyFrom(source);
    to->skeleton = copy;
}

// Skeletons: bones and their world transforms, slots, skins and attachment geometry.

#include <cmath>

#include "host/skeleton/Skeleton.h"

namespace host::skeleton {

namespace {

// Multiplying by this turns degrees into radians and dividing turns radians back: 90 * kDegrees is
// about 1.5708.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

}  // namespace

// Builds a quad for the atlas region found under path, or returns null when there is none. The
// attachment keeps a pointer to the atlas, so the atlas must outlive it.
std::unique_ptr<Attachment> Attachment_CreateRegion(const Atlas& atlas, const std::string& name,
                                                    const std::string& path) {
    const AtlasRegion* region = atlas.FindRegion(path);
    if (!region) return nullptr;
    auto attachment = std::make_unique<Attachment>();
    attachment->type = AttachmentType::Region;
    attachment->name = name;
    attachment->path = path;
    attachment->atlas = &atlas;
    // The subtraction yields an index only because FindRegion points into atlas.regions.
    attachment->region = static_cast<int>(region - atlas.regions.data());
    attachment->width = static_cast<float>(region->originalWidth);
    attachment->height = static_cast<float>(region->originalHeight);
    // Corners bottom-left, top-left, top-right, bottom-right (y up) and their page coordinates.
    const float bl[2] = {region->u, region->v2}, tl[2] = {region->u, region->v}, tr[2] = {region->u2, region->v},
                br[2] = {region->u2, region->v2};
    const float* order[4] = {bl, tl, tr, br};
    // A rotated region lies turned on its page, so each corner takes the page coordinates of the
    // next one: bottom-left reads tl, bottom-right reads bl. The corner positions themselves stay
    // as they are.
    if (region->rotate) {
        order[0] = tl;
        order[1] = tr;
        order[2] = br;
        order[3] = bl;
    }
    for (int i = 0; i < 4; ++i) {
        attachment->uvs[2 * i] = order[i][0];
        attachment->uvs[2 * i + 1] = order[i][1];
    }
    RegionAttachment_UpdateOffset(*attachment);
    return attachment;
}

// Scales, then rotates, then shifts the corners into bone space. Call it again after changing
// size, scale, rotation or position, because RegionAttachment_ComputeWorldVertices reads only
// offset. An unrotated 16 x 16 region at unit scale with y = 8 spans x -8 to 8 and y 0 to 16.
void RegionAttachment_UpdateOffset(Attachment& region) {
    const float halfW = region.width * region.scaleX / 2, halfH = region.height * region.scaleY / 2;
    const float c = std::cos(region.rotation * kDegrees), s = std::sin(region.rotation * kDegrees);
    const float corners[4][2] = {{-halfW, -halfH}, {-halfW, halfH}, {halfW, halfH}, {halfW, -halfH}};
    for (int i = 0; i < 4; ++i) {
        region.offset[2 * i] = corners[i][0] * c - corners[i][1] * s + region.x;
        region.offset[2 * i + 1] = corners[i][0] * s + corners[i][1] * c + region.y;
    }
}

// A null skin simply finds nothing, which lets callers pass an unset one. The slot index is part
// of the key, so one name can stand for different attachments in different slots. The skin keeps
// ownership of the result.
const Attachment* Skin_GetAttachment(const Skin* skin, int slotIndex, const std::string& name) {
    if (!skin) return nullptr;
    auto found = skin->attachments.find({slotIndex, name});
    return found == skin->attachments.end() ? nullptr : found->second.get();
}

// The column (a, c) is the bone's x axis in the world and (b, d) its y axis. Since world y turns
// down, a root rotated by 30 degrees at unit scale gives -30 here.
float Bone_WorldRotationX(const Bone& bone) { return std::atan2(bone.c, bone.a) / kDegrees; }
float Bone_WorldRotationY(const Bone& bone) { return std::atan2(bone.d, bone.b) / kDegrees; }
// The length of an axis column is never negative, so a mirrored bone with scale -1 still reports
// 1.
float Bone_WorldScaleX(const Bone& bone) { return std::sqrt(bone.a * bone.a + bone.c * bone.c); }
float Bone_WorldScaleY(const Bone& bone) { return std::sqrt(bone.b * bone.b + bone.d * bone.d); }

// The caller owns the result and ends it with Skeleton_Dispose. Bones and slots point into data,
// which must live longer.
Skeleton* Skeleton_Create(const SkeletonData& data) {
    auto* skeleton = new Skeleton();
    skeleton->data = &data;
    // The vector gets its full size before any address is taken; growing it later would leave the
    // parent and slot bone pointers dangling.
    skeleton->bones.resize(data.bones.size());
    for (size_t i = 0; i < data.bones.size(); ++i) {
        Bone& bone = skeleton->bones[i];
        bone.data = &data.bones[i];
        bone.parent = data.bones[i].parent >= 0 ? &skeleton->bones[data.bones[i].parent] : nullptr;
    }
    skeleton->slots.resize(data.slots.size());
    for (size_t i = 0; i < data.slots.size(); ++i) {
        skeleton->slots[i].data = &data.slots[i];
        skeleton->slots[i].bone = &skeleton->bones[data.slots[i].bone];
    }
    // The world transforms are computed from the local pose, so the bones must be set up first.
    Skeleton_SetBonesToSetupPose(*skeleton);
    Skeleton_SetSlotsToSetupPose(*skeleton);
    Skeleton_UpdateWorldTransform(*skeleton);
    return skeleton;
}

void Skeleton_Dispose(Skeleton* skeleton) { delete skeleton; }

// A null name takes the skin off and succeeds, leaving the slots' attachments alone. An unknown
// name returns false and changes nothing.
bool Skeleton_SetSkinByName(Skeleton& skeleton, const char* name) {
    const Skin* skin = nullptr;
    if (name) {
        skin = skeleton.data->FindSkin(name);
        if (!skin) return false;
    }
    if (skin && skin != skeleton.skin) {
        // Slots keep what they show under the new skin's attachment of the same name; without an
        // old skin, slots take their setup attachment from the new one.
        for (size_t i = 0; i < skeleton.slots.size(); ++i) {
            Slot& slot = skeleton.slots[i];
            const std::string& key =
                skeleton.skin ? (slot.attachment ? slot.attachment->name : std::string()) : slot.data->attachmentName;
            if (key.empty()) continue;
            // A slot whose name the new skin lacks keeps the attachment it had.
            if (const Attachment* attachment = Skin_GetAttachment(skin, static_cast<int>(i), key)) {
                slot.attachment = attachment;
            }
        }
    }
    // Assigned last, because the loop still has to know whether there was an old skin.
    skeleton.skin = skin;
    return true;
}

// Restores colours, attachments and draw order from the data. An attachment is looked up in the
// current skin first and then in the default skin; a slot without a setup name ends up empty.
void Skeleton_SetSlotsToSetupPose(Skeleton& skeleton) {
    skeleton.drawOrder.clear();
    for (size_t i = 0; i < skeleton.slots.size(); ++i) {
        Slot& slot = skeleton.slots[i];
        slot.color = slot.data->color;
        slot.hasDark = slot.data->hasDark;
        slot.dark = slot.data->dark;
        slot.attachment = nullptr;
        if (!slot.data->attachmentName.empty()) {
            const int index = static_cast<int>(i);
            slot.attachment = Skin_GetAttachment(skeleton.skin, index, slot.data->attachmentName);
            if (!slot.attachment)
                slot.attachment = Skin_GetAttachment(skeleton.data->defaultSkin, index, slot.data->attachmentName);
        }
        skeleton.drawOrder.push_back(&slot);
    }
}

// Resets local values only; the world transforms stay as they were until
// Skeleton_UpdateWorldTransform runs.
void Skeleton_SetBonesToSetupPose(Skeleton& skeleton) {
    for (Bone& bone : skeleton.bones) {
        bone.x = bone.data->x;
        bone.y = bone.data->y;
        bone.rotation = bone.data->rotation;
        bone.scaleX = bone.data->scaleX;
        bone.scaleY = bone.data->scaleY;
    }
}

void Skeleton_UpdateWorldTransform(Skeleton& skeleton) {
    // Parents come before their children in the data.
    for (Bone& bone : skeleton.bones) {
        // The local matrix is rotation times scale: scaleX stretches its first column and scaleY
        // its second.
        const float r = bone.rotation * kDegrees, c = std::cos(r), s = std::sin(r);
        const float la = c * bone.scaleX, lb = -s * bone.scaleY, lc = s * bone.scaleX, ld = c * bone.scaleY;
        bone.appliedRotation = bone.rotation;
        if (!bone.parent) {
            // The root carries the skeleton's signs and position; y turns down here.
            const float sx = skeleton.scaleX, sy = -skeleton.scaleY;
            // Flipping the second row here is enough, since children inherit it through their
            // parent's matrix. With the skeleton at y 50 and scaleY 1, a root bone at y 10 lands
            // at 40.
            bone.a = la * sx;
            bone.b = lb * sx;
            bone.c = lc * sy;
            bone.d = ld * sy;
            bone.worldX = bone.x * sx + skeleton.x;
            bone.worldY = bone.y * sy + skeleton.y;
            continue;
        }
        const Bone& p = *bone.parent;
        // Parent matrix times local matrix; the parent must already hold this pass's values.
        bone.a = p.a * la + p.b * lc;
        bone.b = p.a * lb + p.b * ld;
        bone.c = p.c * la + p.d * lc;
        bone.d = p.c * lb + p.d * ld;
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
    }
}

Bone* Skeleton_FindBone(Skeleton& skeleton, const std::string& name) {
    const int index = skeleton.data->FindBone(name);
    return index < 0 ? nullptr : &skeleton.bones[index];
}

Slot* Skeleton_FindSlot(Skeleton& skeleton, const std::string& name) {
    const int index = skeleton.data->FindSlot(name);
    return index < 0 ? nullptr : &skeleton.slots[index];
}

int Skeleton_FindSlotIndex(const Skeleton& skeleton, const std::string& name) { return skeleton.data->FindSlot(name); }

// Writes eight floats, x and y for each corner in the order of uvs. The bone's world transform
// must be up to date.
void RegionAttachment_ComputeWorldVertices(const Attachment& region, const Bone& bone, float* out) {
    for (int i = 0; i < 4; ++i) {
        const float x = region.offset[2 * i], y = region.offset[2 * i + 1];
        out[2 * i] = bone.a * x + bone.b * y + bone.worldX;
        out[2 * i + 1] = bone.c * x + bone.d * y + bone.worldY;
    }
}

void VertexAttachment_ComputeWorldVertices(const Attachment& attachment, const Slot& slot, float* out) {
    const Bone& bone = *slot.bone;
    // The bound i + 1 < size stops on an empty list and skips an odd last number. The caller's
    // buffer needs as many floats as there are vertex numbers.
    for (size_t i = 0; i + 1 < attachment.vertices.size(); i += 2) {
        const float x = attachment.vertices[i], y = attachment.vertices[i + 1];
        out[i] = bone.a * x + bone.b * y + bone.worldX;
        out[i + 1] = bone.c * x + bone.d * y + bone.worldY;
    }
}

}  // namespace host::skeleton

/*
 * Points the function pointers in g_InstanceHooks at the sprite table lookups below and at the
 * skeleton code, so instance code reaches sprites only once the install function has run.
 */
#include "Files/Sprite/SpriteInstanceHooks.h"

#include "Files/Object/Instance.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

// Returns -1 for an index without a sprite, which keeps it apart from a sprite that has 0 frames.
int32_t SpriteFrameCount(int32_t sprite) {
    const CSprite* data = Sprite_Data(sprite);
    return data ? data->frameCount : -1;
}

// An index without a sprite counts as not a skeleton.
bool SpriteIsSkeleton(int32_t sprite) {
    const CSprite* data = Sprite_Data(sprite);
    return data && data->kind == kSpriteSkeleton;
}

}  // namespace

void Sprite_InstallInstanceHooks() {
    g_InstanceHooks.freeSkeleton = Skeleton_FreeInstanceHook;
    g_InstanceHooks.spriteFrameCount = SpriteFrameCount;
    g_InstanceHooks.spriteIsSkeleton = SpriteIsSkeleton;
    g_InstanceHooks.createSkeleton = Skeleton_CreateInstanceHook;
    g_InstanceHooks.skeletonAnimationFrames = Skeleton_AnimationFramesHook;
    g_InstanceHooks.scaleSkeletonFrame = Skeleton_ScaleFrameHook;
    g_InstanceHooks.copySkeleton = Skeleton_CopyHook;
}

double Sprite_ImageIndexOf(CInstance* instance) { return instance ? instance->GetImageIndex() : 0.0; }

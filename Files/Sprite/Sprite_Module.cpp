/*
 * Packs the sprite area into one constant record: a loader for the SPRT chunk, the install step,
 * the reset and a list of hook slots. The tables and Install sit in the unnamed namespace, so
 * other files reach them through the record.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/RunHooks.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Image/Image.h"
#include "Files/Object/Instance.h"
#include "Files/Sprite/SpriteInstanceHooks.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Module.h"

namespace {

void Install(const StartOptions&) {
    Sprite_InstallDrawServices();
    Sprite_InstallInstanceHooks();
}

const ChunkRow kChunks[] = {{"SPRT", Sprite_Load}};
const HookSlot kHooks[] = {
    AREA_HOOK(g_DrawServices.spriteExists),
    AREA_HOOK(g_DrawServices.spriteDraw),
    AREA_HOOK(g_DrawServices.spriteDrawSimple),
    AREA_HOOK(g_DrawServices.spriteDrawPart),
    AREA_HOOK(g_DrawServices.setDrawInstance),
    AREA_HOOK(g_TextureGroupSkeletonAtlas),
    AREA_HOOK(g_InstanceHooks.freeSkeleton),
    AREA_HOOK(g_InstanceHooks.spriteFrameCount),
    AREA_HOOK(g_InstanceHooks.spriteIsSkeleton),
    AREA_HOOK(g_InstanceHooks.createSkeleton),
    AREA_HOOK(g_InstanceHooks.skeletonAnimationFrames),
    AREA_HOOK(g_InstanceHooks.scaleSkeletonFrame),
    AREA_HOOK(g_InstanceHooks.copySkeleton),
};

}  // namespace

// The values go in by position, so their order must follow AreaModule's own; Sprite_Reset comes
// from Sprite_Reset.cpp and the rest from above.
const AreaModule Sprite_Module = {"Sprite", kChunks, Install, Sprite_Reset, kHooks};

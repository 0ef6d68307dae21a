// Drawing an instance's sprite: the room's instance drawers call these for instances without a
// draw event of their own.

#include "Files/Object/Instance.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

// The instance's image index truncated toward zero, wrapped into the frame count.
int InstanceFrame(CInstance* instance, int frameCount) {
    const int frame = static_cast<int>(instance->GetImageIndex()) % frameCount;
    return frame < 0 ? frame + frameCount : frame;
}

}  // namespace

void CSprite::DrawInstance(CInstance* instance) {
    if (!instance || frameCount <= 0) return;
    if (kind == kSpriteSkeleton) {
        // The instance's skeleton is the one in use while its skeleton sprite draws.
        CInstance* const previous = Sprite_DrawInstance;
        Sprite_DrawInstance = instance;
        Draw(instance->GetImageIndex(), instance->x, instance->y, instance->imageXScale, instance->imageYScale,
             instance->imageAngle, instance->imageBlend, instance->imageAlpha);
        Sprite_DrawInstance = previous;
        return;
    }
    Draw(static_cast<float>(InstanceFrame(instance, frameCount)), instance->x, instance->y, instance->imageXScale,
         instance->imageYScale, instance->imageAngle, instance->imageBlend, instance->imageAlpha);
}

void CSprite::DrawInstanceSimple(CInstance* instance) {
    if (!instance || frameCount <= 0) return;
    if (kind == kSpriteSkeleton) {
        CInstance* const previous = Sprite_DrawInstance;
        Sprite_DrawInstance = instance;
        Draw(instance->GetImageIndex(), instance->x, instance->y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f);
        Sprite_DrawInstance = previous;
        return;
    }
    DrawSimple(InstanceFrame(instance, frameCount), instance->x, instance->y);
}

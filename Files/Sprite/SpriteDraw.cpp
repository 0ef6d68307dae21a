// Drawing an instance's sprite: the room's instance drawers call these for instances without a
// draw event of their own.

#include "Files/Object/Instance.h"
#include "Files/Sprite/Sprite_Class.h"

namespace {

// The instance's image index truncated toward zero, wrapped into the frame count.
int InstanceFrame(CInstance* instance, int frameCount) {
    const int frame = static_cast<int>(instance->GetImageIndex()) % frameCount;
    return frame < 0 ? frame + frameCount : frame;
}

}  // namespace

void CSprite::DrawInstance(CInstance* instance) {
    if (!instance || frameCount <= 0) return;
    // The instance's skeleton is the one in use while its skeleton sprite draws.
    CInstance* const previous = Sprite_DrawInstance;
    if (kind == kSpriteSkeleton) Sprite_DrawInstance = instance;
    Draw(static_cast<float>(InstanceFrame(instance, frameCount)), instance->x, instance->y, instance->imageXScale,
         instance->imageYScale, instance->imageAngle, instance->imageBlend, instance->imageAlpha);
    if (kind == kSpriteSkeleton) Sprite_DrawInstance = previous;
}

void CSprite::DrawInstanceSimple(CInstance* instance) {
    if (!instance || frameCount <= 0) return;
    DrawSimple(InstanceFrame(instance, frameCount), instance->x, instance->y);
}

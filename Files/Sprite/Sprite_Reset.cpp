// The sprite services and image settings of a fresh program. Sprites belong to the sprite table and
// are freed by its owner.
#include "Files/Image/BitmapTexture.h"
#include "Files/Image/Image.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/VectorDraw.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/Sprite/Sprite_Module.h"

void Sprite_Reset() {
    SpriteServices_Reset();
    RESTORE_START_UP(g_TextureDeviceUpload);
    RESTORE_START_UP(g_TextureGlobalScale);
    RESTORE_START_UP(Sprite_DrawInstance);
    VectorDraw_ResetShapes();
    Skeleton_ResetPageQueue();
    SkeletonDraw_Reset();
}

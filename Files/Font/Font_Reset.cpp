// The text draw state and the font services of a fresh program.
#include "Files/Font/FontServices.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"

void Font_Reset() {
    FontServices_Reset();
    RESTORE_START_UP(g_FontSprites);
    RESTORE_START_UP(g_TextDrawState);
    Text_Reset();
}

// The text draw state, the default font and the font services of a fresh program.
#include "Files/Font/FontServices.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Base/AreaModule.h"
#include "Platform/StartUpValue.h"
#include "Files/Font/Font_Module.h"

void Font_Reset() {
    FontServices_Reset();
    RESTORE_START_UP(g_FontSprites);
    RESTORE_START_UP(g_TextDrawState);
    // The default font goes too: it is made on first use, its page a texture of the case that made it.
    Text_Shutdown();
}

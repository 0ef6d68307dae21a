// The text state and the default font of a fresh program.
#include "Files/Font/Text_Layout.h"
#include "Files/Base/AreaModule.h"
#include "Files/Font/Font_Module.h"

void Font_Reset() {
    // The default font goes too: it is made on first use, its page a texture of the case that made it.
    Text_Shutdown();
}

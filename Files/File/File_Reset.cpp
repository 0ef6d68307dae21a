// The file whitelists of a fresh program.
#include "Files/File/FileWhitelist.h"
#include "Files/Base/AreaModule.h"
#include "Files/File/File_Module.h"

void File_Reset() {
    g_FileReadWhitelist = FileWhitelist{};
    g_FileWriteWhitelist = FileWhitelist{};
}

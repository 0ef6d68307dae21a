#include "Files/File/Function_File.h"

void Function_File_Init() {
    Function_FileBinary_Register();
    Function_FileText_Register();
    Function_FileLegacy_Register();
    Function_FileSystem_Register();
    Function_Ini_Register();
    Function_FileArchive_Register();
}

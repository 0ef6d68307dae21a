/*
 * Registers the group's tables in turn; moving or inserting a call shifts the index of every
 * built-in registered after it.
 */
#include "Files/File/Function_File.h"

#include "Files/DataStructures/Function_Ds.h"
#include "Files/Function/Function_CSV.h"

void Function_File_Init() {
    Function_FileBinary_Register();
    Function_FileText_Register();
    Function_FileLegacy_Register();
    Function_FileSystem_Register();
    Function_Ini_Register();
    Function_Json_Register();
    Function_FileArchive_Register();
    Function_LoadCsv_Register();
}

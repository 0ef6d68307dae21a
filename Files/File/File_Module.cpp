/*
 * Ties the File area into the program: installing it hands streams their file reader, then
 * prepares the temporary folder and the text and binary handle tables that the built-ins use.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/File/BinaryFile.h"
#include "Files/File/FileSystem.h"
#include "Files/File/LoadSave.h"
#include "Files/File/TextFile.h"
#include "Files/Support/Support_Stream.h"
#include "Files/File/File_Module.h"

namespace {

void Install(const StartOptions&) {
    CStream_SetFileReader(LoadSave_LoadFoundFile);
    File_InitTempDirectory();
    File_InitTextTable();
    File_InitBinaryTable();
}

}  // namespace

const AreaModule File_Module = {"File", {}, Install, File_Reset, {}, &File_Constants};

/*
 * Connects the extension area to the program: routes the EXTN chunk to its loader and supplies the
 * install, reset and constants.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Extension/Extension_Main.h"
#include "Files/Extension/Extension_Module.h"

namespace {

void Install(const StartOptions&) { Extension_Install(); }

const ChunkRow kChunks[] = {{"EXTN", Extension_Load}};
}  // namespace

const AreaModule Extension_Module = {"Extension", kChunks, Install, Extension_Reset, {}, &Extension_Constants};

/*
 * Ties the path area into the program by naming its chunk loader, its start-up and reset functions
 * and its script variables in one module record.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Path/InstancePath_Variables.h"
#include "Files/Path/Path_Main.h"
#include "Files/Path/Path_Table.h"
#include "Files/Path/Path_Module.h"

namespace {

void Install(const StartOptions&) { Path_Init(); }

const ChunkRow kChunks[] = {{"PATH", Path_Load}};
const BuiltinVariableTable* const kVariables[] = {&Path_Variables};

}  // namespace

const AreaModule Path_Module = {"Path", kChunks, Install, Path_Reset, {}, nullptr, kVariables};

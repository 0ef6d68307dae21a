#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Path/Path_Main.h"
#include "Files/Path/Path_Table.h"

namespace {

void Install(const StartOptions&) { Path_Init(); }

const ChunkRow kChunks[] = {{"PATH", Path_Load}};

}  // namespace

const AreaModule Path_Module = {"Path", kChunks, Install, Path_Reset, {}};

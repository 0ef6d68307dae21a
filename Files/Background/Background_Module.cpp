#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Background/Background.h"
#include "Files/Base/RunHooks.h"
#include "Files/Background/Background_Module.h"

namespace {

void Install(const StartOptions&) { Background_Init(); }

const ChunkRow kChunks[] = {{"BGND", Background_Load}};

}  // namespace

// The backgrounds have no reset of their own.
const AreaModule Background_Module = {"Background", kChunks, Install, nullptr, {}};

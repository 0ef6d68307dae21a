#include "Files/Graphics_API/WinMetro/VertexBuilderM.h"

#include "Files/Graphics/GPUState.h"

// No vertices are queued yet: a flush only forwards the state changes.
void VertexBuilder_Flush() { StateManager_ApplyChanges(); }

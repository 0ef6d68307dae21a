#include "Files/Base/AreaModule.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics/Function_Gif.h"
#include "Files/Function/Function_Module.h"

namespace {

// The action built-ins' particle system, the interaction built-ins' dialog caption and splash
// settings and the GIF recordings, as a fresh program has them.
void Function_Reset() {
    Action_Reset();
    Interaction_Reset();
    Gif_FreeAll();
}

}  // namespace

// The built-in functions' area: its constants and the state a few of its built-ins keep.
const AreaModule Function_Module = {"Function", {}, nullptr, Function_Reset, {}, &Function_Constants};

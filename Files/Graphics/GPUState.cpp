#include "Files/Graphics/GPUState.h"

#include "Files/Graphics/Graphics_FrontEnd.h"

void StateManager_Reset() {
    StateManager_ResetStates();
    GR_ResetRememberedSettings();
}

// The manager holds its defaults from the start of the program.
static const bool s_stateManagerReady = (StateManager_Reset(), true);

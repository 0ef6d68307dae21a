#pragma once
// The GPU state manager (Files/Graphics_API/Device/RenderStates.h) and its reset, which also puts the
// front end's remembered settings back.

#include "Files/Graphics_API/Device/RenderStates.h"

void StateManager_Reset();

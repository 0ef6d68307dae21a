#pragma once
// The ordered table of the runner's areas. Start-up installs every area's chunk receivers and hooks
// by walking it, and Runner_ResetAll resets the areas in its order.

#include <span>

#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"

// Every area's record, the areas that own game state first: freeing a table may still call into
// the services of an area reset after it.
std::span<const AreaModule* const> Runner_Modules();

// Resets start-up's own state (Files/Runner/Modules.cpp).
void Runner_Reset();

// The facts of the command line that the areas' installs act on.
StartOptions Runner_StartOptions();

// Sets every area's chunk receivers, then runs every area's install, in table order.
void Runner_InstallModules(const StartOptions& options);

// Adds every area's constant rows, in table order, that exist under the flags in force (the engine
// model, the store build).
void Runner_RegisterConstants(bool newerModel, bool steam);

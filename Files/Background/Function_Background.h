#pragma once
// The background built-ins (background_* and the tileset texture queries).

// Registers them in the resource group.
void Background_RegisterBuiltins();

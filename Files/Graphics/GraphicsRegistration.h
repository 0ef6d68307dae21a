#pragma once
// The "Graphic.." group of built-ins: 325 names in a fixed order (the order fixes their positions
// in the function table). Names spelled with color and colour are two records with one body.

#include "Files/Code/Code_Function.h"

// Registers the group; called once at start-up after "Math.." and before "Action..". Also installs
// the sprite and surface drawing services (GraphicsDraw_InstallServices).
void Function_Graphics_Register();

// Points the front end, the compiled-code entry points, the texture table and the sprite code at
// the sprite drawing and the surfaces. Safe to call more than once.
void GraphicsDraw_InstallServices();

// The body of the group's names whose owners have not landed yet (background and tile resources,
// skeletal animation): it does nothing and leaves the result undefined. Each owner replaces its
// names with Function_Replace.
void F_GraphicsNotAvailable(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

#pragma once
// The object model's global "resource" object: the name of every asset of the loaded game, each
// holding its index, made once the game's chunks are read and before any script runs.

// Names every asset on the global object's "resource" (nothing without a global object).
void JS_CreateResourceObject();

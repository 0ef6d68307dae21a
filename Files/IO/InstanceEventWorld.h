#pragma once
// The instance world as the input events see it (keyboard, mouse and gesture events): the
// per-event object lists, the instances of each listed object, their stamps and hover state, and
// the dispatcher.

// Registers the world with the input side; the input module does at start-up, and a test world
// that runs input events without the start-up calls it itself.
void InstanceEventWorld_Register();

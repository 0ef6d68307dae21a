#pragma once
// The instance world as the input events see it (keyboard, mouse and gesture events): the
// per-event object lists, the instances of each listed object, their stamps and hover state, and
// the dispatcher.

// Registers the world with the input side.
void InstanceEventWorld_Register();

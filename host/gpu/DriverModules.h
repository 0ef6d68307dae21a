#pragma once
// Inside host/gpu only: keeps the GL driver's libraries loaded until the process ends. The loader
// of the GL implementation opens the driver (and what it needs) when a display is initialised and
// closes it again when the display is terminated; a driver unloaded that way takes its symbols
// with it, so what it keeps for the life of the process could no longer be told apart from the
// runner's own by a leak checker, and every new context would load it all again.

namespace host::gpu {

// Marks every shared library loaded now as never to be unloaded. Called while a GL context is
// current, when the driver is certain to be among them.
void KeepLoadedModulesResident();

}  // namespace host::gpu

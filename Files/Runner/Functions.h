#pragma once
// The built-in function groups, registered in a fixed order that fixes the function table's
// numbering. Each subsystem adds its registration to its group in Functions.cpp.

// Registers every group once per game life, each announced on the debug console, then "Fini".
void Function_RegisterAll();
// The built-ins registered before the groups (the camera and view built-ins of pre-start): the
// groups register once per game life on top of them.
void Function_MarkPreStartCount();

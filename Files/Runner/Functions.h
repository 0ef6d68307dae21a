#pragma once
// The built-in function groups, registered in a fixed order that fixes the function table's
// numbering. Each subsystem adds its registration to its group in Functions.cpp.

// Registers every group once per game life, each announced on the debug console, then "Fini".
void Function_RegisterAll();

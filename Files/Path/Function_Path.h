#pragma once
// The path built-ins of the "Resource.." group: creating, inspecting and editing paths.

// Registers path_add ... path_shift.
void Function_Path_Register();

#pragma once
// The timeline built-ins of the "Resource.." group.

// Registers timeline_add ... timeline_moment_clear.
void Function_TimeLine_Register();

#pragma once
// The string tables that string operands index: the game data file's, and the one of the code
// block the debugger sent (set while that block runs).

#include <cstdint>
#include <vector>

// The text of entry index, or null for an index outside the table or an empty entry.
const char* VM_GameString(int32_t index);
const char* VM_DebugString(int32_t index);
struct RefString;
// A reference (the caller's) of a record holding the game table's entry index, shared with every
// other push of that entry; null where VM_GameString gives null.
RefString* VM_GameStringRecord(int32_t index);
// Take and give back one reference of a string record for a value of the running thread; for a
// record of the game table's entries, from and to the references the thread's entry holds, so
// that no count other threads share changes.
void VM_ShareString(RefString* record);
void VM_ReleaseString(RefString* record);  // null allowed, as for VM_ShareString
// The table a test or the debugger's code block brings; an empty table ends the override.
void VM_SetGameStrings(std::vector<const char*> texts);
void VM_SetDebugStrings(std::vector<const char*> texts);
void VM_ResetStrings();

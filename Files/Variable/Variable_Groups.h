#pragma once
// Accessors of the built-in variables by name, one lookup per group file. The registration in
// Variable_GlobalGroup.cpp and Variable_InstanceGroup.cpp keeps the fixed order of the ids and asks
// each group for the getter and setter of a name; a name no group answers stays a placeholder.

#include <string>

#include "Files/Code/RuntimeHooks.h"

// Score, lives, health and captions, game facts and folders, dates, frame rates, the cursor.
bool Variable_GameAccessors(const char* name, BuiltinGetter* getter, BuiltinSetter* setter);
// The phy_ variables of the instance group.
bool Variable_PhysicsAccessors(const char* name, BuiltinGetter* getter, BuiltinSetter* setter);

// The working directory: computed once per game life from the game file's path (the folder up to
// and including its last separator), printed on the debug console; empty without a separator.
void Variable_InitWorkingDirectory(const std::string& gameFile);
void Variable_FreeWorkingDirectory();
const std::string& Variable_WorkingDirectory();

// A folder as the directory variables give it: with a separator at its end.
std::string Variable_DirectoryValue(const std::string& folder);

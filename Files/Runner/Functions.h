#pragma once
// The built-in function groups, registered in a fixed order that fixes the function table's
// numbering. Each group is a list of the binding files' tables (Functions.cpp).

#include <span>

#include "Files/Code/Code_Function.h"

// Which engine model a table of a group belongs to.
enum class BuiltinModel { Any, Legacy, Newer };

struct BuiltinGroupEntry {
    const BuiltinTable* table;
    BuiltinModel model = BuiltinModel::Any;
};

struct BuiltinGroup {
    const char* line;  // announced on the debug console before the group registers
    std::span<const BuiltinGroupEntry> tables;
    // Unchecked bodies of some of the group's names, for release mode (Function_SetUncheckedVariants).
    const BuiltinTable* uncheckedVariants = nullptr;
    // Work the group does after registering its tables (loading what its built-ins read).
    void (*step)() = nullptr;
    // Runs once the group's tables are in, with the model they were registered for.
    void (*registered)(bool newerModel) = nullptr;
    // Runs before the group registers (Steam starts before its built-ins are entered).
    void (*start)() = nullptr;
    // False for a group that registers without a console line of its own.
    bool announced = true;
};

// Every group, in registration order.
std::span<const BuiltinGroup> Function_Groups();
bool Function_EntryApplies(const BuiltinGroupEntry& entry, bool newerModel);

// Registers the tables of one group (by its console line) that belong to the model, then its
// unchecked variants, then runs its step; prints nothing. False when no group has that line.
bool Function_RegisterGroup(const char* line, bool newerModel);

// Registers every group once per game life, each announced on the debug console, then "Fini".
void Function_RegisterAll();
// The built-ins registered before the groups (the camera and view built-ins of pre-start): the
// groups register once per game life on top of them.
void Function_MarkPreStartCount();

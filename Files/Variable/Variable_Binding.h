#pragma once
// Binding a compiled game's record (Files/Code/GameLink.h) to the variables before the data file's
// chunks are read: the name tables, the built-in variables' ids and the global object.

#include <cstddef>
#include <cstdint>

struct CompiledGameLink;

// fileGlobalCount and fileInstanceCount come from the data file's variable chunk (used when the
// record gives none). False when the record names a call-stack head other than the runner's (error
// says why).
bool GameLink_BindNames(CompiledGameLink* link, int32_t fileGlobalCount, int32_t fileInstanceCount, char* error,
                        size_t errorSize);

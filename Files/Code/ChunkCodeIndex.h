#pragma once
// The check of the code indices that game-file chunks give (event code, timeline moments, room
// and instance creation code) against the function records of the bound game link.

#include <cstdint>

#include "Files/Code/GameLink.h"

class ChunkReader;

// Checks a code index that the chunk gives against the kind of function record its place calls
// for (`place` names the place, for example "the creation code of room 3"). A mismatch fails the
// chunk: running a script as code, or code as a script, would call it through the wrong shape.
bool GameFile_CheckCodeIndex(ChunkReader& chunk, int32_t codeIndex, CompiledKind kind, const char* place);

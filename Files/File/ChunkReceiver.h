#pragma once
// What an area needs to receive its chunks of the game data file: the reader and the header values
// the load pass scans first. The chunk walk and the table of receivers are the load pass's own
// (Files/Run/GameFileChunks.h); the check of the code indices a chunk gives stands with the game
// link (Files/Code/ChunkCodeIndex.h).

#include <cstdint>

#include "Files/File/GameFileReader.h"

// What receivers need from the general header before the load pass reaches their chunk.
struct GameFileInfo {
    int bytecodeVersion = 0;  // byte 1 of the last "GEN8", "GEN7" or "GENL" chunk
    bool newerModel = false;  // model version at header offset 44 is 2 or more
};

// A receiver reads its chunk through the reader. Returning false, or leaving the reader failed,
// marks the chunk as damaged, which fails the load. A chunk that is sound but refused (an options
// chunk of another version) is not damaged: its receiver returns true.
using ChunkReceiver = bool (*)(ChunkReader& chunk, const GameFileInfo& info);

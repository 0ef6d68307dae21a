#pragma once
// The chunk walk of the game data file and the table of chunk receivers.
//
// Each subsystem that owns a chunk registers its receiver here; the load pass hands every
// non-empty chunk to the receiver of its tag, in file order. A tag with no receiver is an unknown
// chunk and fails the load. Chunks whose owner is not built yet have a receiver that checks what
// can be checked and accepts them.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "Files/Base/AreaModule.h"
#include "Files/Code/GameLink.h"
#include "Files/Run/GameFileReader.h"

// What receivers need from the general header before the load pass reaches their chunk.
struct GameFileInfo {
    int bytecodeVersion = 0;  // byte 1 of the last "GEN8", "GEN7" or "GENL" chunk
    bool newerModel = false;  // model version at header offset 44 is 2 or more
};

// A receiver reads its chunk through the reader. Returning false, or leaving the reader failed,
// marks the chunk as damaged, which fails the load. A chunk that is sound but refused (an options
// chunk of another version) is not damaged: its receiver returns true.
using ChunkReceiver = bool (*)(ChunkReader& chunk, const GameFileInfo& info);

// Checks a code index that the chunk gives against the kind of function record its place calls
// for (`place` names the place, for example "the creation code of room 3"). A mismatch fails the
// chunk: running a script as code, or code as a script, would call it through the wrong shape.
bool GameFile_CheckCodeIndex(ChunkReader& chunk, int32_t codeIndex, CompiledKind kind, const char* place);

// The FORM length must equal the file size less the 8 header bytes. A file too short to hold the
// header, or with another length, returns false with the reason in `problem`.
bool GameFile_CheckForm(const GameFileBlock& block, std::string* problem);

// Visits every chunk in file order (the FORM length is not consulted). A chunk header or data that
// runs past the end of the file returns false with the reason in `problem`; a false from the
// visitor stops the walk and returns false.
bool GameFile_ForEachChunk(const GameFileBlock& block, const std::function<bool(const GameChunk&)>& visit,
                           std::string* problem);

// The header values of the last general header chunk of a sound file (defaults when none).
GameFileInfo GameFile_ScanInfo(const GameFileBlock& block);

// The receiver table. Setting a receiver replaces the one of that tag; a null receiver removes the
// tag, which then counts as unknown. Reset restores the defaults.
void GameFile_SetReceiver(uint32_t tag, ChunkReceiver receiver);
ChunkReceiver GameFile_Receiver(uint32_t tag);
void GameFile_ResetReceivers();
// Sets the receiver of every row (an area's chunk rows).
void GameFile_InstallChunks(std::span<const ChunkRow> rows);

// The chunk pass of the load: checks the FORM length (a wrong length prints why on the release
// console and fails the load), then for each chunk prints
// "Process Chunk: %s   %d\n" on the debug console and hands a non-empty chunk to its receiver. An
// unknown tag prints "unknown Chunk %s:%d\n" on the release console and the pass goes on; a damaged
// chunk prints "Damaged Chunk %s: %s\n". Returns false when the file or any chunk failed.
bool GameFile_ProcessChunks(const GameFileBlock& block, const GameFileInfo& info);

// The load as the runner does it: the chunk pass with the header values scanned first, and on
// failure "Failed to load the game\n" on the release console.
bool GameFile_LoadChunks(const GameFileBlock& block);

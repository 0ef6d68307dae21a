#pragma once
// The table of chunk receivers and the load pass over the game data file's chunks.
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
#include "Files/File/ChunkReceiver.h"
#include "Files/File/GameFileReader.h"

// The FORM framing (GameFile_CheckForm, GameFile_ForEachChunk): Files/File/GameFileReader.h.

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

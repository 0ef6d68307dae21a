#pragma once
// The runner's start-up and shutdown around one game data file, in-process and without a graphics
// device (textures are not made), for the harnesses of data files and saved games.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Once per process: a headless run with its save area in a temporary folder.
void FuzzWorld_Init();
// Pre-start, the header pass, the load pass and the preparation of what was loaded. False when the
// runner would have refused the file.
bool FuzzWorld_LoadGame(const uint8_t* data, size_t size);
// Enters the first room, as the main loop's start does.
void FuzzWorld_StartGame();
// Every module freed in the runner's order, ready for the next game.
void FuzzWorld_FreeGame();
// A small game (sprites, objects, a room with instances, paths, a timeline, options, languages)
// written by the data-file tool.
std::vector<uint8_t> FuzzWorld_SeedGame();
// A game written by the data-file tool from its description; a description the tool refuses ends
// the process, since a harness without its seed cannot run.
std::vector<uint8_t> FuzzWorld_BuildGame(const std::string& description);
// The same game in the older header and code layouts.
std::vector<uint8_t> FuzzWorld_SeedOlderGame();

#pragma once
// The data-file tool's library: build a game data file from a JSON description, and print a file's
// chunks with their entries. Tests use it to make small files in memory.

#include <cstdint>
#include <string>
#include <vector>

#include "Files/File/GameFileReader.h"

// Builds the file described by a JSON text. On a fault returns false with `error` naming the
// place in the description ("chunks[1] (OPTN): unknown key \"colour\"").
bool GameData_Build(const std::string& descriptionJson, std::vector<uint8_t>& file, std::string& error);
// The same, with the files that go beside the data file: name and bytes. The audio groups' files
// have their own names; a name that starts with "." (the debug data file, ".vldebug") replaces the
// data file's extension.
struct GameDataSideFile {
    std::string name;
    std::vector<uint8_t> bytes;
};
bool GameData_Build(const std::string& descriptionJson, std::vector<uint8_t>& file,
                    std::vector<GameDataSideFile>& sideFiles, std::string& error);

// Prints every chunk with its tag and length and, for the chunks it knows, their entries. Returns
// false when the file or a chunk is damaged (the text then says where).
bool GameData_Dump(const GameFileBlock& file, std::string& text);

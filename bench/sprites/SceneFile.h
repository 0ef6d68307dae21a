#pragma once
// The game file bench-sprites runs: the test game's benchmark description (which starts in the
// sprite scene) with the scene's room, the window and the moving sprite resized, built into a data
// file with the data-file tool's library.

#include <string>

struct SceneSize {
    int roomWidth = 1280, roomHeight = 720;
    int spriteSide = 16;
};

// Reads the description, resizes the scene and writes the game file to `gameFile`. On failure
// returns false with `error` saying why.
bool SceneFile_Write(const std::string& descriptionFile, const SceneSize& size, const std::string& gameFile,
                     std::string& error);

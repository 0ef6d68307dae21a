#pragma once
// The run-wide game values as the built-in variables read and write them. The room flow
// (Files/Run/RoomFlow.h) defines them and resets them at every game start.

#include <cstdint>

// Run-wide values of the legacy score, lives and health and the cursor (reset at every game start,
// written into saved games). The transition kind is the room requests' g_TransitionKind.
struct GameRunValues {
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100;
    bool showScore = true;
    bool showScoreSet = false;  // written by the show_score setter
    bool showLives = false;
    bool showHealth = false;
    char* captionScore = nullptr;  // owned; null: no caption
    char* captionLives = nullptr;
    char* captionHealth = nullptr;
    int32_t cursorSprite = -1;
};
extern GameRunValues g_GameValues;
// The initial values and captions ("Score: '", "Lives: ", "Health: ").
void GameValues_Init();
void GameValues_Free();
// Replaces a caption; null leaves no caption.
void GameValues_SetCaption(char** caption, const char* text);

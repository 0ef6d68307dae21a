#pragma once
// The high-score table: the ten best scores of the game with a name each, kept in "hiscore.dat" in
// the save area. It is loaded when the built-ins are registered and written at shutdown only when
// an insertion changed it. The script built-ins over it belong to the interaction group.
//
// File (integers 32-bit little-endian): "HISC", the file's total length, then ten entries of
// {name length n, n bytes of UTF-8, 0xF0 bytes up to the next multiple of 4, score}.

#include <cstdint>
#include <string>
#include <vector>

constexpr int kHighScoreEntries = 10;
constexpr int32_t kHighScoreMaxName = 256;

struct HighScoreSettings {
    std::string caption = "Top Ten Players";
    std::string defaultName = "<nobody>";
    std::string closeText = "press <Escape> to close";
    std::string fontName = "Times New Roman";
    int32_t fontSize = 12;
    int32_t background = -1;
    bool border = true;
    int32_t colours[3] = {0xF0FBFF, 0xFF, 0};
};
extern HighScoreSettings g_HighScoreSettings;

// Inserts below every entry whose score is not lower; nothing when no entry is lower.
void HighScore_Add(const char* name, int32_t score);
// Every entry gets the default name and 0; the changed flag stays as it was.
void HighScore_Clear();
// Positions 1..10; none (null) outside them or for an entry without a name.
const char* HighScore_GetName(int position);
int32_t HighScore_GetValue(int position);  // 0 outside 1..10
bool HighScore_Changed();
// Showing the table in a window does nothing on this platform.
void HighScore_Show();

// Reads "hiscore.dat" from the save area over the table (the "HighScore.." registration step).
void HighScore_Load();
// Writes it when the table changed (a shutdown step).
void HighScore_Save();
// A file that is missing, foreign, or whose total length or any field runs past its real end
// leaves the table as it was. The changed flag is cleared either way.
void HighScore_LoadFile(const std::string& path);
// The file's bytes for the table as it is.
std::vector<uint8_t> HighScore_Encode();
// Writes beside the old file and renames it into place: a failed write keeps the old scores.
void HighScore_WriteFile(const std::string& path);

// The table of pre-start: cleared, with the default texts, unchanged.
void HighScore_Reset();

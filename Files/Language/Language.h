#pragma once
// The game's language tables: text ids and, per language, its name, region and one text per id.
// Texts stay inside the game data file. The first language is current once a table is loaded.

#include "Files/Language/GameFileLanguage.h"

extern LanguageTables g_Languages;

// Takes over the parsed tables of a "LANG" chunk (no language or no entry: empty tables and
// current language -1).
void Language_Load(LanguageTables&& tables);
// Empties the tables (a new game life).
void Language_Free();

int Language_Count();
int Language_EntryCount();
int Language_Current();
// The text of entry `entry` in language `language`, or null outside the tables.
const char* Language_Text(int language, int entry);

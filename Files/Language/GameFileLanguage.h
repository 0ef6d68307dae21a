#pragma once
// The language chunk ("LANG") as plain values: text ids and, per language, one text per id.

#include <vector>

#include "Files/File/GameFileReader.h"

struct LanguageTables {
    struct Language {
        const char* name = nullptr;  // texts point into the file; null when absent
        const char* region = nullptr;
        std::vector<const char*> texts;  // one per entry id, in entry order
    };
    std::vector<const char*> entryIds;
    std::vector<Language> languages;
    int currentLanguage = -1;  // 0 once a table with a language and an entry is read
};

// A chunk with no language or no entry gives empty tables and no current language. Fails (through
// the reader) when the tables or a text lie outside the chunk or the file.
bool Language_Parse(ChunkReader& chunk, LanguageTables& out);

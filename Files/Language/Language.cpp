/*
 * Holds the one set of language tables in use and answers bounds-checked lookups in it;
 * Language_Load replaces it whole and Language_Free empties it.
 */
#include "Files/Language/Language.h"

LanguageTables g_Languages;

void Language_Load(LanguageTables&& tables) {
    g_Languages = std::move(tables);
    if (g_Languages.languages.empty() || g_Languages.entryIds.empty()) {
        g_Languages = LanguageTables{};
        g_Languages.currentLanguage = -1;
        return;
    }
    g_Languages.currentLanguage = 0;
}

// The default tables also set the current language back to -1.
void Language_Free() { g_Languages = LanguageTables{}; }

int Language_Count() { return static_cast<int>(g_Languages.languages.size()); }
int Language_EntryCount() { return static_cast<int>(g_Languages.entryIds.size()); }
int Language_Current() { return g_Languages.currentLanguage; }

const char* Language_Text(int language, int entry) {
    if (language < 0 || language >= Language_Count() || entry < 0 || entry >= Language_EntryCount()) return nullptr;
    const auto& texts = g_Languages.languages[language].texts;
    // A language may hold fewer texts than there are entry ids.
    return entry < static_cast<int>(texts.size()) ? texts[entry] : nullptr;
}

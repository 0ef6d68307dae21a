/*
 * Reads the language chunk into plain tables: two counts, the entry ids, then one fixed-size
 * record per language. The counts are checked against the chunk before anything is reserved.
 */
#include "Files/Language/GameFileLanguage.h"

bool Language_Parse(ChunkReader& chunk, LanguageTables& out) {
    out = LanguageTables{};
    int32_t languages = chunk.I32(4);
    int32_t entries = chunk.I32(8);
    if (chunk.Failed()) return false;
    if (languages < 1 || entries < 1) return true;

    const uint32_t L = static_cast<uint32_t>(languages);
    const uint32_t E = static_cast<uint32_t>(entries);
    if (!chunk.CheckCount(12, E, 4, "entry ids")) return false;
    // With 3 entries and 2 languages the records start at 24 and take 20 bytes each, so the second
    // is at 44 and its texts at 52.
    const uint32_t recordsAt = 12 + 4 * E;
    // Each language record is its name, its region and one text per entry.
    const uint64_t recordSize = (static_cast<uint64_t>(E) + 2) * 4;
    // The size is compared in 64 bits first, since a huge entry count would be cut short by the
    // cast to 32 bits.
    if (recordSize > chunk.Length() ||
        !chunk.CheckCount(recordsAt, L, static_cast<uint32_t>(recordSize), "language records")) {
        chunk.Fail("%u language records of %u entries do not fit in the chunk (%u bytes)", L, E, chunk.Length());
        return false;
    }
    out.entryIds.reserve(E);
    for (uint32_t e = 0; e < E; ++e) out.entryIds.push_back(chunk.Text(chunk.U32(12 + 4 * e)));
    out.languages.resize(L);
    for (uint32_t l = 0; l < L; ++l) {
        uint32_t at = recordsAt + l * static_cast<uint32_t>(recordSize);
        LanguageTables::Language& language = out.languages[l];
        language.name = chunk.Text(chunk.U32(at));
        language.region = chunk.Text(chunk.U32(at + 4));
        language.texts.reserve(E);
        for (uint32_t e = 0; e < E; ++e) language.texts.push_back(chunk.Text(chunk.U32(at + 8 + 4 * e)));
    }
    out.currentLanguage = 0;
    // A text that fails to read shows up only here, so out may be partly filled when the result is
    // false.
    return !chunk.Failed();
}

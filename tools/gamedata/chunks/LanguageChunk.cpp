// "LANG": text ids and, for each language, its name, region and one text per id.

#include "Files/Language/GameFileLanguage.h"
#include "tools/gamedata/ChunkModule.h"

namespace {

// Writes and dumps the language tables. The chunk starts with the language and id counts, followed
// by the ids, and then each language adds its name, region and texts. Texts carry no id of their
// own: they belong to the ids by position, so the order of "texts" must follow "entries".
void Write(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    const std::vector<std::string> ids = entry.Strings("entries");
    auto languages = entry.Objects("languages");
    blob.U32(entry.Word("unused", 0));
    blob.U32(static_cast<uint32_t>(languages.size()));
    blob.U32(static_cast<uint32_t>(ids.size()));
    for (const std::string& id : ids) blob.TextRef(id);
    for (auto& language : languages) {
        if (!language) entry.Fail("\"languages\" must hold objects");
        blob.TextRef(language->RequiredString("name"));
        // A missing region is passed on as a null pointer, and its field is still written.
        auto region = language->OptionalString("region");
        blob.OptionalTextRef(region ? &*region : nullptr);
        auto texts = language->OptionalStrings("texts");
        // The id count is the only length stored, so one text too few or too many would shift the
        // languages after it.
        if (texts.size() != ids.size()) language->Fail("needs one text per entry id");
        for (auto& text : texts) blob.OptionalTextRef(text ? &*text : nullptr);
        language->Finish();
    }
    entry.Finish();
}

bool Dump(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    LanguageTables tables;
    if (!Language_Parse(chunk, tables)) return false;
    out.Line("languages %zu entries %zu", tables.languages.size(), tables.entryIds.size());
    for (size_t e = 0; e < tables.entryIds.size(); ++e)
        out.Line("entry %zu %s", e, DumpText::Quote(tables.entryIds[e]).c_str());
    for (const auto& language : tables.languages) {
        out.Line("language %s region %s", DumpText::Quote(language.name).c_str(),
                 DumpText::Quote(language.region).c_str());
        // Texts are printed without a number; the nth line belongs to entry n of the list above.
        for (const char* text : language.texts) out.Line("  %s", DumpText::Quote(text).c_str());
    }
    return true;
}

}  // namespace

extern const ChunkModule kLanguageModule = {{"LANG", nullptr}, Write, Dump};

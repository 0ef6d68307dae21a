#include <json-c/json.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <optional>

#include "Files/Run/GameFileCode.h"
#include "tools/gamedata/ChunkModule.h"
#include "tools/gamedata/GameData.h"

namespace {

using JsonPtr = std::unique_ptr<json_object, decltype(&json_object_put)>;

JsonPtr ParseJson(const std::string& text) {
    json_tokener* tokener = json_tokener_new();
    json_object* root = json_tokener_parse_ex(tokener, text.c_str(), static_cast<int>(text.size()) + 1);
    json_tokener_error status = json_tokener_get_error(tokener);
    std::string where = "at byte " + std::to_string(json_tokener_get_parse_end(tokener));
    json_tokener_free(tokener);
    if (status != json_tokener_success || root == nullptr) {
        if (root) json_object_put(root);
        throw BuildError(std::string("the description is not valid JSON (") + json_tokener_error_desc(status) + " " +
                         where + ")");
    }
    return JsonPtr(root, json_object_put);
}

// A chunk that the description gives as bytes: any tag, for files a writer module does not make
// (and for damaged files in tests).
void WriteRaw(DescObject& entry, ChunkBlob& blob) {
    if (entry.Has("hex")) {
        std::string hex = entry.String("hex", "");
        std::string digits;
        for (char c : hex) {
            if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
        }
        if (digits.size() % 2) entry.Fail("\"hex\" needs two digits per byte");
        for (size_t i = 0; i < digits.size(); i += 2) {
            if (!std::isxdigit(static_cast<unsigned char>(digits[i])) ||
                !std::isxdigit(static_cast<unsigned char>(digits[i + 1]))) {
                entry.Fail("\"hex\" holds a character that is not a hex digit");
            }
            blob.U8(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
        }
    }
    for (uint32_t word : entry.Words("words")) blob.U32(word);
    entry.Finish();
}

std::string EntryName(size_t i, const std::string& tag) { return "chunks[" + std::to_string(i) + "] (" + tag + ")"; }

bool IsRaw(const DescObject& entry) { return entry.Has("hex") || entry.Has("words"); }

// The chunks whose entries make the tables that indices point into.
struct IndexedChunk {
    const char* tag;
    const char* list;  // the key of the chunk's entries
    IndexTable table;
    const char* singular;
    const char* plural;
};
constexpr IndexedChunk kIndexedChunks[] = {
    {"SPRT", "sprites", IndexTable::Sprite, "sprite", "sprites"},
    {"OBJT", "objects", IndexTable::Object, "object", "objects"},
    {"ROOM", "rooms", IndexTable::Room, "room", "rooms"},
    {"CODE", "entries", IndexTable::Code, "code entry", "code entries"},
    {"TPAG", "entries", IndexTable::TexturePage, "texture-page entry", "texture-page entries"},
};

// Every index the description gave names an entry of its table, or none (-1). A table the
// description does not describe is not checked: the file may take it from elsewhere (compiled
// code's function table stands in for code entries), or a test may write it as raw bytes.
void CheckIndices(const IndexReferences& references, const std::optional<size_t> (&sizes)[std::size(kIndexedChunks)]) {
    for (const IndexReference& reference : references) {
        for (size_t k = 0; k < std::size(kIndexedChunks); ++k) {
            const IndexedChunk& chunk = kIndexedChunks[k];
            if (chunk.table != reference.table || !sizes[k] || reference.index == -1) continue;
            if (reference.index >= 0 && static_cast<size_t>(reference.index) < *sizes[k]) continue;
            throw BuildError(reference.place + ": " + chunk.singular + " " + std::to_string(reference.index) +
                             " is not in the file, which holds " + std::to_string(*sizes[k]) + " " +
                             (*sizes[k] == 1 ? chunk.singular : chunk.plural));
        }
    }
}

std::vector<uint8_t> Build(const std::string& text, std::vector<GameDataSideFile>& sideFiles) {
    JsonPtr root = ParseJson(text);
    IndexReferences references;
    DescObject description(root.get(), "description", &references);
    auto entries = description.Objects("chunks");
    auto groupFiles = description.Objects("audio_group_files");
    description.Finish();
    sideFiles.clear();
    for (size_t i = 0; i < groupFiles.size(); ++i) {
        if (!groupFiles[i]) throw BuildError("audio_group_files[" + std::to_string(i) + "]: expected an object");
        DescObject entry = groupFiles[i]->Renamed("audio_group_files[" + std::to_string(i) + "]");
        AudioGroupFile written = AudioGroupFile_Write(entry);
        sideFiles.push_back(GameDataSideFile{written.name, std::move(written.bytes)});
    }

    FormWriter writer;
    BuildContext context;
    context.writer = &writer;

    // Name each entry for messages, and take the layout versions from the last general header.
    std::vector<std::string> tags;
    std::optional<size_t> tableSizes[std::size(kIndexedChunks)];
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i]) throw BuildError("chunks[" + std::to_string(i) + "]: expected an object");
        DescObject probe = *entries[i];
        std::string tag = probe.RequiredString("tag");
        if (tag.size() != 4) probe.Fail("\"tag\" must have four characters");
        tags.push_back(tag);
        for (size_t k = 0; k < std::size(kIndexedChunks); ++k) {
            if (tag == kIndexedChunks[k].tag && !IsRaw(probe))
                tableSizes[k] = probe.Objects(kIndexedChunks[k].list).size();
        }
        if ((tag == "GEN8" || tag == "GEN7" || tag == "GENL") && !IsRaw(probe)) {
            context.bytecodeVersion = static_cast<int>(probe.Int("bytecode_version", 17));
            context.newerModel = probe.Word("model_version", 2) >= 2;
        }
        // Variables the description declares keep their kind and id in assembled code.
        if (tag == "VARI" && !IsRaw(probe)) {
            for (auto& variable : probe.Renamed(EntryName(i, tag)).Objects("variables")) {
                if (!variable) continue;
                const int32_t kind = static_cast<int32_t>(variable->Int("kind", -1));
                const int64_t given = variable->Int("id", -1);
                // A game variable's id is its slot in the runner's name tables, which refuse one past
                // the limit; other ids are written as given.
                if ((kind == -1 || kind == -5) && given >= kVariableCountLimit) {
                    variable->Fail("variable id " + std::to_string(given) + " is past " +
                                   std::to_string(kVariableCountLimit - 1) + ", the runner's limit");
                }
                const int32_t id = static_cast<int32_t>(given);
                context.assembled.declared[variable->String("name", "")] = {kind, id};
                if (kind == -1 && id >= 0)
                    context.assembled.nextInstance = std::max(context.assembled.nextInstance, id + 1);
                if (kind == -5 && id >= 0)
                    context.assembled.nextGlobal = std::max(context.assembled.nextGlobal, id + 1);
            }
        }
    }
    // The string table's own strings first.
    for (size_t i = 0; i < entries.size(); ++i) {
        const ChunkModule* module = ChunkModule_Find(tags[i]);
        if (module && module->early && !IsRaw(*entries[i])) {
            DescObject entry = entries[i]->Renamed(EntryName(i, tags[i]));
            entry.String("tag", "");
            ChunkBlob unused;
            module->write(entry, unused, context);
        }
    }

    for (size_t i = 0; i < entries.size(); ++i) {
        DescObject entry = entries[i]->Renamed(EntryName(i, tags[i]));
        entry.String("tag", "");
        const ChunkModule* module = ChunkModule_Find(tags[i]);
        if (IsRaw(entry)) {
            WriteRaw(entry, writer.AddChunk(tags[i]));
        } else if (module && module->early) {
            writer.AddStringTable();
        } else if (module) {
            module->write(entry, writer.AddChunk(tags[i]), context);
        } else {
            entry.Fail("no writer knows the chunk " + tags[i] + "; give its bytes with \"hex\" or \"words\"");
        }
    }
    // A texture-page entry is reached through its label, which only a described TPAG chunk defines.
    for (size_t k = 0; k < std::size(kIndexedChunks); ++k) {
        if (kIndexedChunks[k].table == IndexTable::TexturePage && !tableSizes[k]) tableSizes[k] = 0;
    }
    CheckIndices(references, tableSizes);
    CodeChunks_AddMissing(context);
    GeneralHeader_FinishLastInstanceId(context);
    std::vector<uint8_t> file = writer.Build();
    // Source texts and line tables go into the debug data file beside the data file.
    bool debugData = false;
    for (const AsmDebugUnit& unit : context.debugUnits) debugData = debugData || unit.present;
    if (debugData) sideFiles.push_back(GameDataSideFile{".vldebug", Asm_DebugFile(context.debugUnits)});
    return file;
}

}  // namespace

bool GameData_Build(const std::string& descriptionJson, std::vector<uint8_t>& file, std::string& error) {
    std::vector<GameDataSideFile> unused;
    return GameData_Build(descriptionJson, file, unused, error);
}

bool GameData_Build(const std::string& descriptionJson, std::vector<uint8_t>& file,
                    std::vector<GameDataSideFile>& sideFiles, std::string& error) {
    try {
        file = Build(descriptionJson, sideFiles);
        return true;
    } catch (const BuildError& fault) {
        error = fault.what();
        return false;
    }
}

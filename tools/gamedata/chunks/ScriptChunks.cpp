// "SCPT" (scripts: a name and a code index each), "GLOB" and "ZDEN" (lists of code indices: the
// game's initialisation scripts and its game-end scripts).

#include "Files/Run/GameFileCode.h"
#include "tools/gamedata/ChunkModule.h"

namespace {

// Writes the offset words first and the records second. A null script becomes a 0 word and keeps
// its index, so the scripts after it do not move.
void WriteScripts(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    auto scripts = entry.Objects("scripts");
    blob.U32(static_cast<uint32_t>(scripts.size()));
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (scripts[i]) {
            blob.Ref(AtLabel("SCPT#" + std::to_string(i)));
        } else {
            blob.U32(0);
        }
    }
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (!scripts[i]) continue;
        // Uses the position in the full list, as the reference above does; counting only the
        // scripts present would break the match after the first null.
        blob.Label("SCPT#" + std::to_string(i));
        blob.TextRef(scripts[i]->RequiredString("name"));
        blob.I32(static_cast<int32_t>(scripts[i]->RequiredIndex("code_index", IndexTable::Code)));
        scripts[i]->Finish();
    }
    entry.Finish();
}

// Prints one line per slot, absent ones included, so the numbers on the left are script indices.
bool DumpScripts(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    std::vector<ScriptEntry> scripts;
    if (!Scripts_Parse(chunk, scripts)) return false;
    out.Line("scripts %zu", scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (scripts[i].present) {
            out.Line("%zu %s code_index %d", i, DumpText::Quote(scripts[i].name).c_str(), scripts[i].codeIndex);
        } else {
            out.Line("%zu (none)", i);
        }
    }
    return true;
}

// The indices are stored inline after the count, with no records to point to, so this chunk needs
// neither labels nor offsets.
void WriteCodeIndices(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    const std::vector<int64_t> indices = entry.Indices("code_indices", IndexTable::Code);
    blob.U32(static_cast<uint32_t>(indices.size()));
    for (int64_t index : indices) blob.I32(static_cast<int32_t>(index));
    entry.Finish();
}

bool DumpCodeIndices(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    std::vector<int32_t> indices;
    if (!CodeIndexList_Parse(chunk, indices)) return false;
    std::string list;
    // Each index brings its own leading space, so 4 and 7 print as "code_indices 2: 4 7" and an
    // empty list as "code_indices 0:".
    for (int32_t index : indices) list += " " + std::to_string(index);
    out.Line("code_indices %zu:%s", indices.size(), list.c_str());
    return true;
}

// The string table's own strings come first, in the description's order: bytecode refers to them
// by index. Every other text of the file follows them.
void WriteStrings(DescObject& entry, ChunkBlob&, BuildContext& context) {
    // The strings go to the writer shared through the context, not to this chunk's blob, which
    // stays untouched here. The order of these calls sets the indices, so sorting or removing
    // duplicates beforehand would break the bytecode's references.
    for (const std::string& text : entry.Strings("strings")) context.writer->AddTableString(text);
    entry.Finish();
}

// Numbers the strings from 0 in table order, so a line can be matched to an index.
bool DumpStrings(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    std::vector<const char*> strings;
    if (!Strings_Parse(chunk, strings)) return false;
    out.Line("strings %zu", strings.size());
    for (size_t i = 0; i < strings.size(); ++i) out.Line("%zu %s", i, DumpText::Quote(strings[i]).c_str());
    return true;
}

}  // namespace

extern const ChunkModule kScriptsModule = {{"SCPT", nullptr}, WriteScripts, DumpScripts};
// One module serves both tags because their contents have the same form; a change to either
// function affects both chunks.
extern const ChunkModule kCodeIndexListModule = {{"GLOB", "ZDEN", nullptr}, WriteCodeIndices, DumpCodeIndices};
extern const ChunkModule kStringsModule = {{"STRG", nullptr}, WriteStrings, DumpStrings, true};

/*
 * Walks the chunks of a game data file and passes their contents to receivers kept in one table
 * for the whole process. The table begins with the defaults, and an area's own receivers have to
 * be set before the load, because each is looked up when its chunk comes up. A load goes over the
 * file twice: first for the header values that receivers are given, then for the chunks
 * themselves. A bad chunk is noted and the walk goes on, so one load can report several faults.
 */
#include "Files/Code/GameLink.h"
#include "Files/Run/GameFileChunks.h"

#include <cstdio>
#include <cstring>
#include <cstring>
#include <unordered_map>

#include "Files/Base/Console.h"
#include "Files/Run/GameFileCode.h"
#include "Files/File/GameFileHeader.h"
#include "Files/Language/GameFileLanguage.h"
#include "Files/Option/GameFileOptions.h"
#include "Platform/MemoryManager.h"

namespace {

// Builds the value from single bytes, lowest first, so neither alignment nor the host's byte order
// matters: "ABCD" gives 0x44434241. The casts come before the shifts because a byte of 0x80 or
// more shifted by 24 would not fit a signed int.
uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Until a chunk's owner registers its loader, these receivers check the chunk's own structure
// (so a damaged file fails now rather than when the loader lands) and keep nothing.
bool AcceptChunk(ChunkReader&, const GameFileInfo&) { return true; }

bool CheckHeader(ChunkReader& chunk, const GameFileInfo&) {
    GameHeader header;
    return GameHeader_Parse(chunk, header);
}

// The parser needs the file's bytecode version, which reaches it through the info that
// GameFile_ScanInfo gathered.
bool CheckOptions(ChunkReader& chunk, const GameFileInfo& info) {
    OptionsChunk options;
    return Options_Parse(chunk, info.bytecodeVersion, options);
}

bool CheckLanguages(ChunkReader& chunk, const GameFileInfo&) {
    LanguageTables tables;
    return Language_Parse(chunk, tables);
}

bool CheckScripts(ChunkReader& chunk, const GameFileInfo&) {
    std::vector<ScriptEntry> scripts;
    return Scripts_Parse(chunk, scripts);
}

// Serves both GLOB and ZDEN, which are read as the same kind of list.
bool CheckCodeIndexList(ChunkReader& chunk, const GameFileInfo&) {
    std::vector<int32_t> indices;
    return CodeIndexList_Parse(chunk, indices);
}

bool CheckStrings(ChunkReader& chunk, const GameFileInfo&) {
    std::vector<const char*> strings;
    return Strings_Parse(chunk, strings);
}

bool CheckCode(ChunkReader& chunk, const GameFileInfo& info) {
    std::vector<CodeEntry> entries;
    return Code_Parse(chunk, info.bytecodeVersion, entries);
}

bool CheckVariables(ChunkReader& chunk, const GameFileInfo& info) {
    VariableRefs refs;
    return Variables_Parse(chunk, info.bytecodeVersion, refs);
}

bool CheckFunctions(ChunkReader& chunk, const GameFileInfo& info) {
    FunctionRefs refs;
    return Functions_Parse(chunk, info.bytecodeVersion, refs);
}

// Builds a fresh table on each call, so a reset owes nothing to earlier registrations.
std::unordered_map<uint32_t, ChunkReceiver> DefaultReceivers() {
    std::unordered_map<uint32_t, ChunkReceiver> table;
    for (uint32_t tag : {ChunkTag("GEN8"), ChunkTag("GEN7"), ChunkTag("GENL")}) table[tag] = CheckHeader;
    table[ChunkTag("OPTN")] = CheckOptions;
    table[ChunkTag("LANG")] = CheckLanguages;
    table[ChunkTag("SCPT")] = CheckScripts;
    table[ChunkTag("GLOB")] = CheckCodeIndexList;
    table[ChunkTag("ZDEN")] = CheckCodeIndexList;
    table[ChunkTag("STRG")] = CheckStrings;
    table[ChunkTag("CODE")] = CheckCode;
    table[ChunkTag("VARI")] = CheckVariables;
    table[ChunkTag("FUNC")] = CheckFunctions;
    // Owned by other subsystems, or read by no pass at all.
    for (const char* tag : {"EXTN", "SOND", "AGRP", "AUDO", "SPRT", "BGND", "PATH", "SHDR", "FONT", "TMLN", "OBJT",
                            "ROOM", "TGIN", "EMBI", "TXTR", "TPAG", "DAFL", "HELP", "RASP", "PSPS", "STAT"}) {
        // The tag is a pointer here, so its four bytes are loaded directly; the key must equal the
        // tag value the walk reports, or the chunk would count as unknown.
        table[LoadU32(reinterpret_cast<const uint8_t*>(tag))] = AcceptChunk;
    }
    return table;
}

// Built on first use, so a registration made during static initialisation finds the table ready
// whatever the order of the source files.
std::unordered_map<uint32_t, ChunkReceiver>& Receivers() {
    static std::unordered_map<uint32_t, ChunkReceiver> table = DefaultReceivers();
    return table;
}

}  // namespace

GameFileInfo GameFile_ScanInfo(const GameFileBlock& block) {
    GameFileInfo info;
    // The defaults are returned without a message, since GameFile_ProcessChunks makes the same
    // check and prints the reason.
    if (!GameFile_CheckForm(block, nullptr)) return info;
    // The load pass reports framing faults itself; here the walk only stops at one.
    GameFile_ForEachChunk(
        block,
        [&](const GameChunk& chunk) {
            // An empty header chunk is skipped, as the passes skip it: it changes no setting.
            if (chunk.length == 0) return true;
            if (chunk.tag == ChunkTag("GEN8") || chunk.tag == ChunkTag("GEN7") || chunk.tag == ChunkTag("GENL")) {
                // A header of a single byte leaves the version as it was, while the model below is
                // set again by every non-empty header.
                if (chunk.length >= 2) info.bytecodeVersion = chunk.Data()[1];
                // The word occupies bytes 44 to 47, so a header of 47 bytes can't hold it and
                // counts as the older model.
                info.newerModel = chunk.length >= 48 && LoadU32(chunk.Data() + 44) >= 2;
            }
            // Going on to the end lets a later header override an earlier one.
            return true;
        },
        nullptr);
    return info;
}

void GameFile_SetReceiver(uint32_t tag, ChunkReceiver receiver) {
    if (receiver) {
        Receivers()[tag] = receiver;
    } else {
        Receivers().erase(tag);
    }
}

ChunkReceiver GameFile_Receiver(uint32_t tag) {
    // Uses find because indexing would add an empty entry for a tag that is only being asked
    // about.
    auto found = Receivers().find(tag);
    return found == Receivers().end() ? nullptr : found->second;
}

void GameFile_ResetReceivers() { Receivers() = DefaultReceivers(); }

// Rows are applied in order: a repeated tag keeps its last receiver, and a null one removes the
// tag. Each tag must have four readable bytes.
void GameFile_InstallChunks(std::span<const ChunkRow> rows) {
    for (const ChunkRow& row : rows)
        GameFile_SetReceiver(LoadU32(reinterpret_cast<const uint8_t*>(row.tag)), row.receive);
}

bool GameFile_ProcessChunks(const GameFileBlock& block, const GameFileInfo& info) {
    std::string problem;
    if (!GameFile_CheckForm(block, &problem)) {
        // The tag only explains the refusal: a file that does not even begin with it (a game's
        // description passed in its place, say) is no data file at all.
        if (block.Size() >= 4 && std::memcmp(block.Data(), "FORM", 4) != 0) {
            ReleaseConsole->Output("The file is not a game data file (it does not begin with FORM)\n");
        } else {
            ReleaseConsole->Output("The game file is damaged: %s\n", problem.c_str());
        }
        // Nothing has been handed out at this point, unlike a framing fault met during the walk
        // below, when earlier chunks may already have reached their receivers.
        return false;
    }
    // Records refused or unknown chunks apart from the walk's own result, because the callback
    // returns true even for those to keep the walk going.
    bool sound = true;
    bool framed = GameFile_ForEachChunk(
        block,
        [&](const GameChunk& chunk) {
            std::string tag = ChunkTag_Text(chunk.tag);
            DebugConsole->Output("Process Chunk: %s   %d\n", tag.c_str(), static_cast<int>(chunk.length));
            // An empty chunk holds nothing to read, whatever its tag.
            if (chunk.length == 0) return true;
            ChunkReceiver receiver = GameFile_Receiver(chunk.tag);
            if (receiver == nullptr) {
                ReleaseConsole->Output("unknown Chunk %s:%d\n", tag.c_str(), static_cast<int>(chunk.tag));
                sound = false;
                return true;
            }
            MemoryManager::BeginTag(tag.c_str());
            ChunkReader reader(chunk);
            // A receiver can return true although a read ran out of data, so the reader's own
            // state is checked as well.
            bool accepted = receiver(reader, info) && !reader.Failed();
            // Closed before the outcome is looked at, so the memory tag is ended for refused
            // chunks too.
            MemoryManager::EndTag();
            if (!accepted) {
                ReleaseConsole->Output("Damaged Chunk %s: %s\n", tag.c_str(),
                                       reader.Problem().empty() ? "its loader refused it" : reader.Problem().c_str());
                sound = false;
            }
            return true;
        },
        &problem);
    if (!framed) ReleaseConsole->Output("The game file is damaged: %s\n", problem.c_str());
    return framed && sound;
}

bool GameFile_LoadChunks(const GameFileBlock& block) {
    // The scan is complete before the first receiver runs, so chunks that come before the header
    // also get its values.
    if (GameFile_ProcessChunks(block, GameFile_ScanInfo(block))) return true;
    ReleaseConsole->Output("Failed to load the game\n");
    return false;
}

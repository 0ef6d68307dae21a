#pragma once
// One module per chunk kind: how a description entry becomes the chunk's bytes, and how the
// chunk's entries are printed. A new chunk kind is one file under chunks/ that defines its
// ChunkModule, plus one line in ChunkModules.cpp.

#include <cstdarg>
#include <string>
#include <vector>

#include "Files/File/ChunkReceiver.h"
#include "Files/File/GameFileReader.h"
#include "tools/gamedata/Assembler.h"
#include "tools/gamedata/Description.h"
#include "tools/gamedata/FormWriter.h"

// What writers share while one file is built.
struct BuildContext {
    FormWriter* writer = nullptr;
    int bytecodeVersion = 17;  // of the description's general header; selects the older layouts
    bool newerModel = true;
    // Page images that the TPAG writer packed its placeholder images into (PNG files); the TXTR
    // writer puts them first in its page list.
    std::vector<std::vector<uint8_t>> packedTexturePages;
    bool texturePagesWritten = false;
    // What assembled code entries refer to, for the variable and function chunks; and the debug
    // data (source texts, line tables) of every code index, for the ".vldebug" file.
    AsmReferences assembled;
    std::vector<AsmDebugUnit> debugUnits;
    bool codeWritten = false;
    bool variablesWritten = false;
    bool functionsWritten = false;
    // The header's last instance id follows the ids the rooms numbered their instances with,
    // unless the description gives it: the header may come before the rooms, so it is set last.
    ChunkBlob* headerBlob = nullptr;
    uint32_t headerLastInstanceIdAt = 0;
    int32_t lastRoomInstanceId = 100000;
};

// Sets the header's last instance id from the rooms (after every chunk is written).
void GeneralHeader_FinishLastInstanceId(BuildContext& context);

// Writes the variable and function chunks that assembled code needs when the description has
// none (after every other chunk).
void CodeChunks_AddMissing(BuildContext& context);

// Collects the dump's text, one indented line at a time.
class DumpText {
public:
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A text as the dump shows it: quoted with escapes, or null.
    static std::string Quote(const char* text);
    std::string& Text() { return m_text; }

private:
    std::string m_text;
};

struct ChunkModule {
    const char* tags[4];  // the tags it handles, null-terminated
    // Writes the chunk from its description entry (which it must Finish). The entry's "tag" key is
    // already read.
    void (*write)(DescObject& entry, ChunkBlob& blob, BuildContext& context);
    // Prints the chunk's entries; a false return, or a failed reader, marks the chunk as damaged.
    bool (*dump)(ChunkReader& chunk, const GameFileInfo& info, DumpText& out);
    // Runs before every other writer (the string table, whose first indices are fixed).
    bool early = false;
};

const ChunkModule* ChunkModule_Find(const std::string& tag);

// A file written beside the data file: an audio group's "audiogroup%d.dat" from its description
// {"group", "entries" (as AUDO's)}.
struct AudioGroupFile {
    std::string name;
    std::vector<uint8_t> bytes;
};
AudioGroupFile AudioGroupFile_Write(DescObject& entry);

/*
 * Walks a data file's chunks twice: the first pass only picks up the version fields that decide
 * how other chunks are laid out, the second prints a line for each chunk and lets the matching
 * module print its entries. Two passes are needed because a chunk may stand before the general
 * header it depends on. Faults are written into the text and remembered in a flag, so one bad
 * chunk does not hide those after it.
 */
#include "Files/Run/GameFileChunks.h"
#include "tools/gamedata/ChunkModule.h"
#include "tools/gamedata/GameData.h"

bool GameData_Dump(const GameFileBlock& file, std::string& text) {
    bool sound = true;
    std::string problem;
    if (file.Size() >= 8) {
        const uint8_t* p = file.Data() + 4;
        // The top byte is made unsigned before the shift, since 0x80 or more moved up 24 bits does
        // not fit an int.
        uint32_t length = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        text += "FORM length " + std::to_string(length) + ", file " + std::to_string(file.Size()) + " bytes\n";
    }
    if (!GameFile_CheckForm(file, &problem)) {
        text += "damaged: " + problem + "\n";
        sound = false;
        // Below 8 bytes there is no complete tag and length, so there is nothing to walk.
        if (file.Size() < 8) return false;
    }
    // Walk the chunks even when the FORM length is wrong: the dump is how a broken file is read.
    const GameFileInfo info = [&] {
        GameFileInfo scanned;
        GameFile_ForEachChunk(
            file,
            [&](const GameChunk& chunk) {
                if (chunk.tag == ChunkTag("GEN8") || chunk.tag == ChunkTag("GEN7") || chunk.tag == ChunkTag("GENL")) {
                    if (chunk.length >= 2) scanned.bytecodeVersion = chunk.Data()[1];
                    // The model version at offset 44 selects the page-record layout of TXTR.
                    if (chunk.length >= 48) {
                        const uint8_t* m = chunk.Data() + 44;
                        scanned.newerModel = (m[0] | m[1] << 8 | m[2] << 16 | static_cast<uint32_t>(m[3]) << 24) >= 2;
                    }
                }
                return true;
            },
            nullptr);
        return scanned;
    }();
    bool framed = GameFile_ForEachChunk(
        file,
        [&](const GameChunk& chunk) {
            const std::string tag = ChunkTag_Text(chunk.tag);
            text += tag + " length " + std::to_string(chunk.length) + " at " + std::to_string(chunk.offset) + "\n";
            if (chunk.length != 0 && GameFile_Receiver(chunk.tag) == nullptr) {
                text += "  unknown chunk: the runner refuses the file\n";
                sound = false;
                // Returning true keeps the walk going.
                return true;
            }
            const ChunkModule* module = ChunkModule_Find(tag);
            if (module == nullptr || chunk.length == 0) return true;
            DumpText lines;
            ChunkReader reader(chunk);
            // A reader can have failed although the module returned true, so both are asked.
            bool read = module->dump(reader, info, lines) && !reader.Failed();
            text += lines.Text();
            if (!read) {
                text +=
                    "  damaged: " + (reader.Problem().empty() ? std::string("unreadable") : reader.Problem()) + "\n";
                sound = false;
            }
            return true;
        },
        &problem);
    if (!framed) text += "damaged: " + problem + "\n";
    return sound && framed;
}

#include "Files/Code/ChunkCodeIndex.h"

#include "Files/File/GameFileReader.h"

bool GameFile_CheckCodeIndex(ChunkReader& chunk, int32_t codeIndex, CompiledKind kind, const char* place) {
    // With compiled code every reference must land on a record that holds a function: calling
    // through a missing or empty record would jump to nowhere. -1 stays "no code".
    if (g_GameLink && g_GameLink->functions && codeIndex != -1) {
        if (codeIndex < 0 || codeIndex >= g_GameLink->functionCount) {
            chunk.Fail("code index %d of %s is outside the compiled function table (0 to %ld)", codeIndex, place,
                       static_cast<long>(g_GameLink->functionCount) - 1);
            return false;
        }
        if (!g_GameLink->functions[codeIndex].entry) {
            const char* name = g_GameLink->functions[codeIndex].name;
            chunk.Fail("code index %d of %s names the compiled function record %s, which has no entry", codeIndex,
                       place, name ? name : "(unnamed)");
            return false;
        }
    }
    if (GameLink_CodeIndexFits(codeIndex, kind)) return true;
    const CompiledKind other = kind == CompiledKind::Code ? CompiledKind::Script : CompiledKind::Code;
    chunk.Fail("code index %d of %s names %s, not %s", codeIndex, place, CompiledKind_Name(other),
               CompiledKind_Name(kind));
    return false;
}

/*
 * Decodes the chunks that describe a game's code into plain structs, without changing the file or
 * keeping state between calls. Each parser clears its output, walks its chunk through the
 * ChunkReader and returns false when a count, range or chain is bad, or at the end if the reader
 * has recorded a failure. Offset tables go through ReadCountedWords; variable and function records
 * hand their chains to FollowChain, which treats the two alike except for the distance function
 * passed in. On false the output may still hold what was decoded so far, so a caller must discard
 * it.
 */
#include "Files/Run/GameFileCode.h"

#include <utility>

#include "Files/Code/Code_Variable.h"

namespace {

// Reads "u32 count, then count u32 words" and checks the count against the chunk.
bool ReadCountedWords(ChunkReader& chunk, const char* what, std::vector<uint32_t>& words) {
    uint32_t count = chunk.U32(0);
    // The count is checked before the reserve, so a damaged one cannot ask for a huge allocation.
    // A count of 3 needs 4 + 3 * 4 = 16 bytes of chunk, with the words read at 4, 8 and 12.
    if (chunk.Failed() || !chunk.CheckCount(4, count, 4, what)) return false;
    words.reserve(count);
    for (uint32_t i = 0; i < count; ++i) words.push_back(chunk.U32(4 + 4 * i));
    return true;
}

// Follows a reference chain of `count` instructions from `first`. Every instruction, with the
// second word that links it on, must lie inside the file.
bool FollowChain(ChunkReader& chunk, const char* name, uint32_t count, uint32_t first,
                 int32_t (*distance)(uint32_t word, int version), int version, std::vector<uint32_t>& out) {
    // An occurrence takes 8 bytes, so an 800-byte file has room for 100 that do not overlap. The
    // limit also bounds the reserve and the loop when damaged links run in a circle.
    if (count > chunk.FileSize() / 8) {
        chunk.Fail("%s has %u occurrences, more than the file can hold", name ? name : "?", count);
        return false;
    }
    out.reserve(count);
    // Held in 64 bits so that a distance leading to before the file shows as a value below 0
    // instead of wrapping round to a large offset.
    int64_t at = first;
    for (uint32_t i = 0; i < count; ++i) {
        if (at < 0 || !chunk.CheckFileRange(static_cast<uint32_t>(at), 8, "a reference chain")) return false;
        out.push_back(static_cast<uint32_t>(at));
        // The distance counts from the start of the instruction, not from its second word: 24 read
        // at 400 leads to 424. The last instruction's link is read too, but the loop ends before
        // its target is checked or stored.
        at += distance(chunk.FileU32(static_cast<uint32_t>(at) + 4), version);
    }
    return !chunk.Failed();
}

// A function link uses all 32 bits as a signed distance. The unnamed version parameter is there
// only to fit the signature FollowChain calls.
int32_t FunctionChainDistance(uint32_t word, int) { return static_cast<int32_t>(word); }

}  // namespace

int32_t VariableChain_Distance(uint32_t word, int version) {
    // The current layout keeps the top four bits for the instruction; older ones the top three.
    int keep = version >= kCurrentCodeLayoutVersion ? 4 : 3;
    // Shifting up drops the instruction's bits and the signed shift down copies the distance's own
    // top bit into their place, so backward links stay negative. With keep at 4, 0xA0000010 gives
    // 16 and 0xAFFFFFF0 gives -16.
    return static_cast<int32_t>(word << keep) >> keep;
}

bool Scripts_Parse(ChunkReader& chunk, std::vector<ScriptEntry>& out) {
    out.clear();
    std::vector<uint32_t> offsets;
    if (!ReadCountedWords(chunk, "script offsets", offsets)) return false;
    for (uint32_t offset : offsets) {
        ScriptEntry entry;
        if (offset != 0) {
            entry.present = true;
            entry.name = chunk.Name(chunk.FileU32(offset), "a script");
            entry.codeIndex = chunk.FileI32(offset + 4);
        }
        // A hole is stored as well, so an entry's position in the output stays equal to its index
        // in the script table.
        out.push_back(entry);
    }
    return !chunk.Failed();
}

bool CodeIndexList_Parse(ChunkReader& chunk, std::vector<int32_t>& out) {
    out.clear();
    std::vector<uint32_t> words;
    if (!ReadCountedWords(chunk, "code indices", words)) return false;
    for (uint32_t word : words) out.push_back(static_cast<int32_t>(word));
    return true;
}

bool Strings_Parse(ChunkReader& chunk, std::vector<const char*>& out) {
    out.clear();
    std::vector<uint32_t> offsets;
    if (!ReadCountedWords(chunk, "string offsets", offsets)) return false;
    for (uint32_t offset : offsets) out.push_back(chunk.LengthText(offset));
    return !chunk.Failed();
}

bool Code_Parse(ChunkReader& chunk, int version, std::vector<CodeEntry>& out) {
    out.clear();
    std::vector<uint32_t> offsets;
    if (!ReadCountedWords(chunk, "code entry offsets", offsets)) return false;
    const bool current = version >= kCurrentCodeLayoutVersion;
    for (uint32_t offset : offsets) {
        CodeEntry entry;
        if (offset != 0) {
            entry.present = true;
            entry.entryOffset = offset;
            // The older record is just two words, name and length, with the bytecode straight
            // after them; that is why 8 bytes are enough there and the bytecode is taken from
            // offset + 8.
            if (!chunk.CheckFileRange(offset, current ? 20 : 8, "a code entry")) return false;
            entry.name = chunk.Name(chunk.FileU32(offset), "a code entry");
            entry.length = chunk.FileU32(offset + 4);
            if (current) {
                entry.localsCount = chunk.FileU16(offset + 8);
                uint16_t arguments = chunk.FileU16(offset + 10);
                // One word carries two values: 0x6002 splits into 2 arguments (low 13 bits) and
                // flags 3 (top 3 bits).
                entry.argumentsCount = arguments & 0x1FFF;
                entry.codeFlags = static_cast<uint8_t>(arguments >> 13);
                // The stored distance is signed and counts from the word that holds it, at offset
                // + 12. For a record at 1000 holding -412, the bytecode is at 1012 - 412 = 600.
                // The sum is made in 64 bits so that the range test below sees its true value.
                int64_t bytecode = static_cast<int64_t>(offset) + 12 + chunk.FileI32(offset + 12);
                entry.startOffset = chunk.FileU32(offset + 16);
                entry.sharesBytecode = entry.startOffset != 0;
                if (bytecode < 0 || bytecode > UINT32_MAX) {
                    chunk.Fail("code entry at %u points its bytecode outside the file", offset);
                    return false;
                }
                entry.bytecodeOffset = static_cast<uint32_t>(bytecode);
                if (entry.startOffset > entry.length) {
                    chunk.Fail("code entry at %u starts at %u, past its %u bytes", offset, entry.startOffset,
                               entry.length);
                    return false;
                }
            } else {
                entry.bytecodeOffset = offset + 8;
            }
            if (!chunk.CheckFileRange(entry.bytecodeOffset, entry.length, "bytecode")) return false;
        }
        out.push_back(entry);
    }
    return !chunk.Failed();
}

bool Variables_Parse(ChunkReader& chunk, int version, VariableRefs& out) {
    out = VariableRefs{};
    if (chunk.Length() < 32) {
        out.ignored = true;
        return true;
    }
    if (version >= kCurrentCodeLayoutVersion) {
        out.hasCounts = true;
        out.globalCount = chunk.I32(0);
        out.instanceCount = chunk.I32(4);
        out.localCount = chunk.I32(8);
        const std::pair<const char*, int32_t> counts[] = {
            {"global", out.globalCount}, {"instance", out.instanceCount}, {"local", out.localCount}};
        for (const auto& [kind, count] : counts) {
            if (count < 0 || count > kVariableCountLimit) {
                chunk.Fail("%s variable count %d is outside 0 to %d", kind, count, kVariableCountLimit);
                return false;
            }
        }
        // Records start after the three counts. With 52 bytes they lie at 12 and 32, then 0 bytes
        // remain and the loop ends. The unsigned subtraction cannot wrap, because at only moves
        // past a record that fitted. A tail shorter than 20 bytes is ignored.
        for (uint32_t at = 12; chunk.Length() - at >= 20; at += 20) {
            uint32_t nameOffset = chunk.U32(at);
            if (nameOffset == 0) break;
            VariableRef ref;
            ref.name = chunk.Name(nameOffset, "a variable reference");
            ref.kind = chunk.I32(at + 4);
            ref.id = chunk.I32(at + 8);
            // A game variable's id is its slot in the name tables, which grow to hold it.
            if ((ref.kind == VARIABLE_KIND_GLOBAL || ref.kind == VARIABLE_KIND_INSTANCE) &&
                ref.id >= kVariableCountLimit) {
                chunk.Fail("variable %s has id %d, past %d", ref.name ? ref.name : "", ref.id, kVariableCountLimit - 1);
                return false;
            }
            if (!FollowChain(chunk, ref.name, chunk.U32(at + 12), chunk.U32(at + 16), VariableChain_Distance, version,
                             ref.occurrences)) {
                return false;
            }
            out.variables.push_back(std::move(ref));
        }
        return !chunk.Failed();
    }
    // Older records have no kind or id, so both keep their 0, and no zero name ends the list: only
    // the chunk's length does.
    for (uint32_t at = 0; chunk.Length() - at >= 12; at += 12) {
        VariableRef ref;
        ref.name = chunk.Name(chunk.U32(at), "a variable reference");
        if (!FollowChain(chunk, ref.name, chunk.U32(at + 4), chunk.U32(at + 8), VariableChain_Distance, version,
                         ref.occurrences)) {
            return false;
        }
        out.variables.push_back(std::move(ref));
    }
    return !chunk.Failed();
}

bool Functions_Parse(ChunkReader& chunk, int version, FunctionRefs& out) {
    out = FunctionRefs{};
    if (version < kCurrentCodeLayoutVersion) {
        for (uint32_t at = 0; chunk.Length() - at >= 12; at += 12) {
            FunctionRef ref;
            ref.name = chunk.Name(chunk.U32(at), "a function reference");
            if (!FollowChain(chunk, ref.name, chunk.U32(at + 4), chunk.U32(at + 8), FunctionChainDistance, version,
                             ref.occurrences)) {
                return false;
            }
            out.functions.push_back(std::move(ref));
        }
        return !chunk.Failed();
    }

    uint32_t count = chunk.U32(0);
    if (chunk.Failed() || !chunk.CheckCount(4, count, 12, "function records")) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = 4 + 12 * i;
        FunctionRef ref;
        ref.name = chunk.Name(chunk.U32(at), "a function reference");
        if (!FollowChain(chunk, ref.name, chunk.U32(at + 4), chunk.U32(at + 8), FunctionChainDistance, version,
                         ref.occurrences)) {
            return false;
        }
        out.functions.push_back(std::move(ref));
    }

    // The local-variable names of each code entry follow the function records.
    uint32_t at = 4 + 12 * count;
    // Ending right after the records is valid and means no local names. The sum above cannot
    // overflow, since CheckCount has already fitted that many records into the chunk.
    if (at == chunk.Length()) return true;
    uint32_t codeCount = chunk.U32(at);
    if (chunk.Failed() || !chunk.CheckCount(at + 4, codeCount, 8, "local-name blocks")) return false;
    at += 4;
    for (uint32_t c = 0; c < codeCount; ++c) {
        uint32_t localCount = chunk.U32(at);
        CodeLocals locals;
        locals.codeName = chunk.Name(chunk.U32(at + 4), "a local-name block");
        at += 8;
        // Blocks differ in length, so each count is checked from where its own names begin. A
        // block with 2 names takes 8 + 2 * 8 = 24 bytes.
        if (chunk.Failed() || !chunk.CheckCount(at, localCount, 8, "local names")) return false;
        // A local's record is two words; the first is skipped and the second is the offset of its
        // name.
        for (uint32_t l = 0; l < localCount; ++l, at += 8)
            locals.localNames.push_back(chunk.Name(chunk.U32(at + 4), "a local variable"));
        out.locals.push_back(std::move(locals));
    }
    return !chunk.Failed();
}

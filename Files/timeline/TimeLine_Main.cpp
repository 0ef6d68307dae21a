/*
 * Owns the table of timelines, whose slot index is the number by which scripts name a timeline.
 * TimeLine_Load empties the table, parses the chunk into plain entries, checks their code indexes,
 * and only then creates timelines, so a rejected chunk leaves the table empty. TimeLine_Add and
 * TimeLine_Delete later edit the same table. A slot may hold no timeline, and TimeLine_Data
 * answers null for it just as for an index out of range.
 */
#include "Files/timeline/TimeLine_Main.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/ChunkCodeIndex.h"
#include "Files/Code/ScriptValue.h"
#include "Platform/MemoryManager.h"

namespace {

// Byte offset of the code index in an action record; with the 4-byte value itself, 36 bytes must
// be readable.
constexpr uint32_t kCodeIndexInAction = 32;

// Has no destructor, so removing a slot from the table frees nothing by itself: FreeSlot must run
// first.
struct TimeLineSlot {
    CTimeLine* timeline = nullptr;
    char* name = nullptr;  // owned
};

// Built on first use, so it is ready even for a call made during static initialisation.
std::vector<TimeLineSlot>& Table() {
    static std::vector<TimeLineSlot> table;
    return table;
}

void FreeSlot(TimeLineSlot& slot) {
    delete slot.timeline;
    Mem_Free(slot.name);
    slot = TimeLineSlot();
}

// The code index of a moment's action list; -1 when it has no action.
bool ReadMomentCode(ChunkReader& chunk, uint32_t listOffset, int32_t* codeIndex) {
    *codeIndex = -1;
    // No list, like a list with no actions below, is valid and leaves the index at -1; false is
    // kept for unreadable data.
    if (listOffset == 0) return true;
    if (!chunk.CheckFileRange(listOffset, 4, "a moment's action list")) return false;
    const int32_t actions = chunk.FileI32(listOffset);
    if (actions <= 0) return true;
    if (!chunk.CheckFileRange(listOffset + 4, 4, "a moment's action offsets")) return false;
    // The list is a count followed by offsets, and only the first action's offset is followed.
    const uint32_t action = chunk.FileU32(listOffset + 4);
    if (!chunk.CheckFileRange(action, kCodeIndexInAction + 4, "a moment's action")) return false;
    *codeIndex = chunk.FileI32(action + kCodeIndexInAction);
    return true;
}

}  // namespace

bool TimeLine_ParseChunk(ChunkReader& chunk, std::vector<TimeLineChunkEntry>& out) {
    out.clear();
    const uint32_t count = chunk.U32(0);
    if (chunk.Failed() || !chunk.CheckCount(4, count, 4, "timeline offsets")) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32(4 + 4 * i);
        // The entry stays in place without being marked present, so later timelines keep their
        // index.
        if (offset == 0) continue;
        if (!chunk.CheckFileRange(offset, 8, "a timeline record")) return false;
        TimeLineChunkEntry& entry = out[i];
        entry.present = true;
        entry.name = chunk.Name(chunk.FileU32(offset), "a timeline");
        const int32_t moments = chunk.FileI32(offset + 4);
        // The product is widened to 64 bits because 0x20000000 moments times 8 would wrap to 0 in
        // 32 bits and pass the check. The sign test comes first, as a negative count would convert
        // to a huge one.
        if (moments < 0 || !chunk.CheckFileRange(offset + 8, static_cast<uint64_t>(moments) * 8, "timeline moments")) {
            chunk.Fail("timeline %u has a bad moment count %d", i, moments);
            return false;
        }
        entry.moments.resize(static_cast<size_t>(moments));
        for (int32_t m = 0; m < moments; ++m) {
            const uint32_t at = offset + 8 + static_cast<uint32_t>(m) * 8;
            TimeLineMomentRecord& moment = entry.moments[m];
            moment.step = chunk.FileI32(at);
            // Equal steps fail too: 5 after 5 is rejected. The searches in CTimeLine rely on
            // strictly rising steps, and its Load does not sort.
            if (m > 0 && moment.step <= entry.moments[m - 1].step) {
                chunk.Fail("timeline %u has its moments out of step order (step %d after %d)", i, moment.step,
                           entry.moments[m - 1].step);
                return false;
            }
            if (!ReadMomentCode(chunk, chunk.FileU32(at + 4), &moment.codeIndex)) return false;
        }
    }
    return !chunk.Failed();
}

void TimeLine_Init() { TimeLine_Free(); }

bool TimeLine_Load(ChunkReader& chunk, const GameFileInfo&) {
    TimeLine_Free();
    std::vector<TimeLineChunkEntry> entries;
    if (!TimeLine_ParseChunk(chunk, entries)) return false;
    // Checks all entries before the table is touched, so a failure here has no half-built
    // timelines to undo.
    for (size_t i = 0; i < entries.size(); ++i) {
        for (const TimeLineMomentRecord& moment : entries[i].moments) {
            const std::string place = "step " + std::to_string(moment.step) + " of timeline " + std::to_string(i);
            if (!GameFile_CheckCodeIndex(chunk, moment.codeIndex, CompiledKind::Code, place.c_str())) return false;
        }
    }
    std::vector<TimeLineSlot>& table = Table();
    // Absent entries get a slot as well: if entry 1 is absent, entry 2 still loads at index 2.
    table.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].present) continue;
        table[i].timeline = new CTimeLine();
        table[i].timeline->Load(entries[i].moments);
        // The slot needs its own copy, since FreeSlot releases the name along with the timeline.
        table[i].name = String_Duplicate(entries[i].name ? entries[i].name : "");
    }
    return true;
}

bool TimeLine_Prepare() {
    for (const TimeLineSlot& slot : Table()) {
        if (slot.timeline && !slot.timeline->Prepare()) return false;
    }
    return true;
}

void TimeLine_Free() {
    for (TimeLineSlot& slot : Table()) FreeSlot(slot);
    Table().clear();
}

void TimeLine_Shutdown() { TimeLine_Free(); }

CTimeLine* TimeLine_Data(int32_t index) {
    const std::vector<TimeLineSlot>& table = Table();
    if (index < 0 || index >= static_cast<int32_t>(table.size())) return nullptr;
    return table[index].timeline;
}

bool TimeLine_Exists(int32_t index) { return TimeLine_Data(index) != nullptr; }

// Matches the exact, case-sensitive name; if several timelines share it, the lowest index wins.
int32_t TimeLine_Find(const char* name) {
    if (!name) return -1;
    const std::vector<TimeLineSlot>& table = Table();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].timeline && table[i].name && std::strcmp(table[i].name, name) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

const char* TimeLine_GetName(int32_t index) {
    // Also proves the index in range for the table access below. The text returned belongs to the
    // slot and lasts only until that slot is freed.
    if (!TimeLine_Data(index)) return "<undefined>";
    const char* name = Table()[index].name;
    return name ? name : "<undefined>";
}

// Counts slots without a timeline too, so it bounds the indexes; TimeLine_CountExisting leaves
// those slots out.
int32_t TimeLine_Count() { return static_cast<int32_t>(Table().size()); }

int32_t TimeLine_CountExisting() {
    int32_t existing = 0;
    for (const TimeLineSlot& slot : Table()) existing += slot.timeline != nullptr;
    return existing;
}

int32_t TimeLine_Add() {
    std::vector<TimeLineSlot>& table = Table();
    const int32_t index = static_cast<int32_t>(table.size());
    char name[64];
    // The name carries the new slot's index: with 3 slots in the table, the timeline is
    // "__newtimeline3" at index 3.
    std::snprintf(name, sizeof name, "__newtimeline%d", index);
    table.push_back({new CTimeLine(), String_Duplicate(name)});
    return index;
}

bool TimeLine_Delete(int32_t index) {
    if (!TimeLine_Data(index)) return false;
    std::vector<TimeLineSlot>& table = Table();
    FreeSlot(table[index]);
    // Closes the gap, so each later timeline moves down by one index: after deleting 1, the former
    // 2 answers to 1.
    table.erase(table.begin() + index);
    return true;
}

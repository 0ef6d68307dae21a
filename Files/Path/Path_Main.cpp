/*
 * Fills the path table from the data file, changes it at run time and answers lookups by index or
 * name. Loading first reads the whole chunk into plain entries and builds path objects only once
 * it has proved sound. A path and its name share one index across two arrays, which are always
 * resized together, and a slot below the count may be empty. Path_Data makes the range check on
 * which copying, deleting and the name lookup rely.
 */
#include "Files/Path/Path_Main.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ScriptValue.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint32_t kRecordHeaderSize = 20;  // name, kind, closed, precision, point count
constexpr uint32_t kPointSize = 12;         // x, y, speed

PathTable& Table() { return g_PathTable; }

// Both arrays get `capacity` slots; slots past the count are cleared.
void ResizeArrays(int32_t capacity) {
    // Can shrink as well as grow, so the capacity must not be below the count, or paths would be
    // lost. The count is left to the caller, who raises it after filling the new slots.
    PathTable& table = Table();
    const size_t size = static_cast<size_t>(capacity);
    table.paths = static_cast<CPath**>(Mem_ReAlloc(table.paths, sizeof(CPath*) * size));
    table.names = static_cast<char**>(Mem_ReAlloc(table.names, sizeof(char*) * size));
    for (int32_t i = table.count; i < capacity; ++i) {
        table.paths[i] = nullptr;
        table.names[i] = nullptr;
    }
    table.capacity = capacity;
}

// The returned copy belongs to the table, which frees it in Path_Delete or Path_Free.
char* NewPathName(int32_t index) {
    char name[256];
    std::snprintf(name, sizeof name, "__newpath%d", index);
    return String_Duplicate(name);
}

float WordToFloat(uint32_t word) {
    float value;
    // Copies the bits as they are; a cast would convert the integer's value instead.
    std::memcpy(&value, &word, sizeof value);
    return value;
}

}  // namespace

bool Path_ParseChunk(ChunkReader& chunk, std::vector<PathChunkEntry>& out) {
    out.clear();
    const uint32_t count = chunk.U32(0);
    // The count is checked before the resize, so a damaged one cannot ask for a huge allocation.
    if (chunk.Failed() || !chunk.CheckCount(4, count, 4, "path offsets")) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32(4 + 4 * i);
        // The entry stays in place with present false, so the paths after it keep their indices.
        if (offset == 0) continue;
        if (!chunk.CheckFileRange(offset, kRecordHeaderSize, "a path record")) return false;
        PathChunkEntry& entry = out[i];
        entry.present = true;
        entry.name = chunk.Name(chunk.FileU32(offset), "a path");
        entry.kind = chunk.FileI32(offset + 4);
        entry.closed = chunk.FileI32(offset + 8);
        entry.precision = chunk.FileI32(offset + 12);
        const int32_t pointCount = chunk.FileI32(offset + 16);
        // Tested while still signed, because the conversion to uint64_t below would turn -1 into a
        // huge count.
        if (pointCount < 0) {
            chunk.Fail("path %u has a negative point count %d", i, pointCount);
            return false;
        }
        const uint32_t points = offset + kRecordHeaderSize;
        // The product is formed in 64 bits: 400,000,000 points need 4,800,000,000 bytes, which
        // would wrap in 32.
        if (!chunk.CheckFileRange(points, static_cast<uint64_t>(pointCount) * kPointSize, "path points")) return false;
        entry.points.resize(static_cast<size_t>(pointCount));
        for (int32_t p = 0; p < pointCount; ++p) {
            const uint32_t at = points + static_cast<uint32_t>(p) * kPointSize;
            entry.points[p] = {WordToFloat(chunk.FileU32(at)), WordToFloat(chunk.FileU32(at + 4)),
                               WordToFloat(chunk.FileU32(at + 8))};
        }
    }
    return !chunk.Failed();
}

bool Path_Load(ChunkReader& chunk, const GameFileInfo&) {
    // Emptied before the chunk is read, so a failed load leaves no old paths behind.
    Path_Free();
    std::vector<PathChunkEntry> entries;
    if (!Path_ParseChunk(chunk, entries)) return false;
    const int32_t count = static_cast<int32_t>(entries.size());
    ResizeArrays(count);
    PathTable& table = Table();
    // The count was still 0 during ResizeArrays, so every slot was cleared and the holes need no
    // further work.
    table.count = count;
    for (int32_t i = 0; i < count; ++i) {
        const PathChunkEntry& entry = entries[i];
        if (!entry.present) continue;
        auto* path = new CPath();
        PathRecord record;
        record.name = entry.name;
        record.kind = entry.kind;
        record.closed = entry.closed;
        record.precision = entry.precision;
        record.pointCount = static_cast<int32_t>(entry.points.size());
        // Only borrowed: the points belong to the entry, which lives until this function returns.
        record.points = entry.points.data();
        path->LoadFromData(record);
        table.paths[i] = path;
        // A record without a name text gets an empty name.
        table.names[i] = String_Duplicate(entry.name ? entry.name : "");
    }
    return true;
}

void Path_Free() {
    PathTable& table = Table();
    for (int32_t i = 0; i < table.count; ++i) {
        delete table.paths[i];
        Mem_Free(table.names[i]);
    }
    Mem_Free(table.paths);
    Mem_Free(table.names);
    table.paths = nullptr;
    table.names = nullptr;
    table.count = 0;
    table.capacity = 0;
}

void Path_FreeAll() { Path_Free(); }

CPath* Path_Data(int32_t index) {
    const PathTable& table = Table();
    if (index < 0 || index >= table.count) return nullptr;
    return table.paths[index];
}

bool Path_Exists(int32_t index) { return Path_Data(index) != nullptr; }

int32_t Path_Find(const char* name) {
    if (!name) return -1;
    const PathTable& table = Table();
    for (int32_t i = 0; i < table.count; ++i) {
        // Deleted slots are passed over, and with equal names the lowest index wins.
        if (table.paths[i] && table.names[i] && std::strcmp(table.names[i], name) == 0) return i;
    }
    return -1;
}

const char* Path_GetName(int32_t index) {
    if (!Path_Data(index)) return "<undefined>";
    const char* name = Table().names[index];
    return name ? name : "<undefined>";
}

int32_t Path_Count() { return Table().count; }

int32_t Path_Add() {
    PathTable& table = Table();
    const int32_t index = table.count;
    const int32_t needed = index + 1;
    if (table.capacity < needed) {
        // Grows by half, 11 to 16 for example. From 0 that gives 0, which is too small, so the
        // first path gets 11 slots.
        int32_t capacity = table.capacity * 3 / 2;
        if (capacity < needed) capacity = index + 11;
        ResizeArrays(capacity);
    }
    table.paths[index] = new CPath();
    table.names[index] = NewPathName(index);
    table.count = needed;
    return index;
}

int32_t Path_Duplicate(int32_t index) {
    const CPath* source = Path_Data(index);
    if (!source) return -1;
    PathTable& table = Table();
    const int32_t added = table.count;
    // Sizes the arrays to fit exactly, which can shrink them: 12 paths in 16 slots become 13
    // slots. The source stays valid, since only the pointers to the paths move.
    ResizeArrays(added + 1);
    auto* copy = new CPath();
    copy->Assign(*source);
    table.paths[added] = copy;
    table.names[added] = NewPathName(added);
    table.count = added + 1;
    return added;
}

bool Path_Assign(int32_t target, int32_t source) {
    const CPath* from = Path_Data(source);
    if (!from) return false;
    PathTable& table = Table();
    if (target < 0 || target >= table.count) return false;
    if (target == source) {
        Error_Report("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    // A deleted target comes back to life under its old index, with a generated name such as
    // "__newpath1".
    if (!table.paths[target]) {
        table.paths[target] = new CPath();
        if (!table.names[target]) table.names[target] = NewPathName(target);
    }
    // Copies the path only; a target that already had a name keeps it.
    table.paths[target]->Assign(*from);
    return true;
}

bool Path_Delete(int32_t index) {
    if (!Path_Data(index)) return false;
    PathTable& table = Table();
    delete table.paths[index];
    Mem_Free(table.names[index]);
    // The slot stays and the count is unchanged, so no other path's index shifts.
    table.paths[index] = nullptr;
    table.names[index] = nullptr;
    return true;
}

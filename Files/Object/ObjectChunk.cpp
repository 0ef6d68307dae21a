/*
 * Turns the object chunk into plain records first and into live objects second. ObjectChunk_Parse
 * follows file offsets from the offset table to each record, its physics block and its nested
 * event lists, and writes only to the caller's vector. Object_Load then checks every code index
 * before it calls Object_Init, so a bad index is reported before the table is touched. Parent
 * cycles are looked for only after all records are inserted, since a parent may have a higher
 * index than its child, and before Object_LinkParents walks the chains.
 */
#include "Files/Object/ObjectChunk.h"

#include <bit>

#include "Files/Code/ChunkCodeIndex.h"

namespace {

float FileF32(ChunkReader& chunk, uint32_t offset) { return std::bit_cast<float>(chunk.FileU32(offset)); }

// A word count followed by that many words, at a file offset.
bool ReadFileWords(ChunkReader& chunk, uint32_t offset, const char* what, std::vector<uint32_t>& out) {
    out.clear();
    if (!chunk.CheckFileRange(offset, 4, what)) return false;
    uint32_t count = chunk.FileU32(offset);
    // The product is formed in 64 bits so that a huge count cannot wrap: 0x40000001 words would
    // come out as 4 bytes in 32 bits and pass the check.
    if (!chunk.CheckFileRange(offset + 4, uint64_t{count} * 4, what)) return false;
    for (uint32_t i = 0; i < count; ++i) out.push_back(chunk.FileU32(offset + 4 + i * 4));
    return true;
}

// Events are nested three deep: the position in the slot list is the event kind, each slot points
// to a list of entries, and each entry is a subtype followed by its own list of action offsets. A
// slot of 0 means the kind has no events.
bool ReadEvents(ChunkReader& chunk, uint32_t at, ObjectChunkRecord& record) {
    std::vector<uint32_t> slots, entries, actions;
    if (!ReadFileWords(chunk, at, "event slots", slots)) return false;
    for (size_t kind = 0; kind < slots.size(); ++kind) {
        if (slots[kind] == 0) continue;
        if (!ReadFileWords(chunk, slots[kind], "event entries", entries)) return false;
        for (uint32_t entry : entries) {
            ObjectChunkEvent event;
            event.kind = static_cast<int32_t>(kind);
            event.subtype = chunk.FileI32(entry);
            if (!ReadFileWords(chunk, entry + 4, "event actions", actions)) return false;
            // Only the first action counts; its code index is the last word of the 36 bytes.
            // Without actions the event is still recorded, with code index -1.
            if (!actions.empty() && chunk.CheckFileRange(actions[0], 36, "event action")) {
                event.codeIndex = chunk.FileI32(actions[0] + 32);
            }
            record.events.push_back(event);
        }
    }
    // A failed action check does not leave the loop, so the reader's failure state decides the
    // result here.
    return !chunk.Failed();
}

// The record has no fixed size, so next tracks where the following part begins. At version 9 with
// two points the event slots start at 32 + 36 + 12 + 16 = 96 bytes; below version 6 they start at
// 32.
bool ReadRecord(ChunkReader& chunk, uint32_t at, int formatVersion, ObjectChunkRecord& record) {
    if (!chunk.CheckFileRange(at, 32, "object record")) return false;
    record.present = true;
    record.name = chunk.Name(chunk.FileU32(at), "an object");
    uint32_t sprite = chunk.FileU32(at + 4);
    // Bit 31 is a marker only while bits 28 to 30 are clear: 0x80000005 gives the marker and
    // sprite 5, while 0xFFFFFFFF is left whole and stays -1, no sprite.
    if ((sprite & 0x70000000u) == 0) {
        record.marker = sprite & 0x80000000u;
        sprite &= 0x7FFFFFFFu;
    }
    record.spriteIndex = static_cast<int32_t>(sprite);
    record.visible = chunk.FileU32(at + 8) != 0;
    record.solid = chunk.FileU32(at + 12) != 0;
    record.depth = chunk.FileI32(at + 16);
    record.persistent = chunk.FileU32(at + 20) != 0;
    record.parentIndex = chunk.FileI32(at + 24);
    record.maskIndex = chunk.FileI32(at + 28);
    uint32_t next = at + 32;
    if (formatVersion >= kObjectPhysicsVersion) {
        if (!chunk.CheckFileRange(next, 36, "object physics")) return false;
        record.hasPhysics = true;
        record.usesPhysics = chunk.FileU32(next) != 0;
        record.sensor = chunk.FileU32(next + 4) != 0;
        record.shape = chunk.FileI32(next + 8);
        record.density = FileF32(chunk, next + 12);
        record.restitution = FileF32(chunk, next + 16);
        record.group = chunk.FileI32(next + 20);
        record.linearDamping = FileF32(chunk, next + 24);
        record.angularDamping = FileF32(chunk, next + 28);
        // The point count comes before the optional 12 bytes, but the points themselves come after
        // them.
        uint32_t points = chunk.FileU32(next + 32);
        next += 36;
        if (formatVersion >= kObjectPhysicsExtraVersion) {
            if (!chunk.CheckFileRange(next, 12, "object physics")) return false;
            record.friction = FileF32(chunk, next);
            record.awake = chunk.FileU32(next + 4) != 0;
            record.kinematic = chunk.FileU32(next + 8) != 0;
            next += 12;
        }
        if (!chunk.CheckFileRange(next, uint64_t{points} * 8, "object physics points")) return false;
        for (uint32_t i = 0; i < points; ++i) {
            record.points.push_back({FileF32(chunk, next + i * 8), FileF32(chunk, next + i * 8 + 4)});
        }
        next += points * 8;
    }
    return ReadEvents(chunk, next, record);
}

// True when walking up from the object never ends: the chain returns to the object or loops above it.
bool InParentCycle(const CObject* object) {
    int32_t steps = 0;
    for (CObject* at = Object_Data(object->parentIndex); at; at = Object_Data(at->parentIndex)) {
        // The step limit catches a loop that does not contain the object: with parents 3 to 1, 1
        // to 2 and 2 to 1, a walk from 3 never meets 3 again. A chain without a loop has fewer
        // ancestors than there are objects.
        if (at == object || ++steps > Object_Count()) return true;
    }
    return false;
}

}  // namespace

bool ObjectChunk_Parse(ChunkReader& chunk, int formatVersion, std::vector<ObjectChunkRecord>& out) {
    out.clear();
    if (!chunk.CheckCount(0, 1, 4, "object count")) return false;
    uint32_t count = chunk.U32(0);
    if (!chunk.CheckCount(4, count, 4, "object offsets")) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = chunk.U32(4 + i * 4);
        if (offset != 0 && !ReadRecord(chunk, offset, formatVersion, out[i])) {
            // The general message is given only when no more specific failure was recorded.
            if (!chunk.Failed()) chunk.Fail("object %u is damaged", i);
            return false;
        }
    }
    return !chunk.Failed();
}

bool Object_Load(ChunkReader& chunk, const GameFileInfo& info) {
    std::vector<ObjectChunkRecord> records;
    if (!ObjectChunk_Parse(chunk, info.bytecodeVersion, records)) return false;
    for (size_t i = 0; i < records.size(); ++i) {
        for (const ObjectChunkEvent& e : records[i].events) {
            const std::string place =
                "event " + std::to_string(e.kind) + ":" + std::to_string(e.subtype) + " of object " + std::to_string(i);
            if (!GameFile_CheckCodeIndex(chunk, e.codeIndex, CompiledKind::Code, place.c_str())) return false;
        }
    }
    Object_Init();
    for (size_t i = 0; i < records.size(); ++i) {
        const ObjectChunkRecord& r = records[i];
        if (!r.present) continue;
        auto* object = new CObject(static_cast<int32_t>(i));
        object->SetName(r.name);
        Object_MarkerFlag |= r.marker;
        object->spriteIndex = r.spriteIndex;
        // The flags are built anew because the defaults include visible, which a record must be
        // able to turn off. Visible and solid together give 0x13.
        object->flags = OBJECT_COLLISIONS_ENABLED | (r.visible ? OBJECT_VISIBLE : 0) | (r.solid ? OBJECT_SOLID : 0) |
                        (r.persistent ? OBJECT_PERSISTENT : 0);
        object->depth = r.depth;
        object->parentIndex = r.parentIndex;
        object->maskIndex = r.maskIndex;
        object->usesPhysics = r.usesPhysics;
        object->physicsSensor = r.sensor;
        object->physicsShape = r.shape;
        object->physicsDensity = r.density;
        object->physicsRestitution = r.restitution;
        object->physicsGroup = r.group;
        object->physicsLinearDamping = r.linearDamping;
        object->physicsAngularDamping = r.angularDamping;
        object->physicsFriction = r.friction;
        object->physicsAwake = r.awake;
        object->physicsKinematic = r.kinematic;
        object->physicsPoints = r.points;
        // Events go in by file order, and AddEvent replaces an equal key, so the last duplicate
        // wins.
        for (const ObjectChunkEvent& e : r.events) object->AddEvent(e.kind, e.subtype, e.codeIndex);
        Object_Insert(object);
    }
    // Inserting raises the count only past the last present record; this also covers empty indexes
    // at the end.
    Object_SetCount(static_cast<int32_t>(records.size()));
    // A parent chain that comes back to its start would make every walk up the chain endless.
    for (int32_t i = 0; i < Object_Count(); ++i) {
        CObject* object = Object_Data(i);
        if (object && InParentCycle(object)) {
            chunk.Fail("object %d (%s) is its own ancestor", i, Object_Name(i));
            return false;
        }
    }
    Object_LinkParents();
    return true;
}

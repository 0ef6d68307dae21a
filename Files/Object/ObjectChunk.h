#pragma once
// The object chunk ("OBJT") of the game data file: the parse into plain records (which the data
// tool's dump shares) and the loader that fills the object table from it.

#include <cstdint>
#include <vector>

#include "Files/Object/Object.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Run/GameFileReader.h"

// The physics block is present from this header format version; friction, awake and kinematic
// from the second.
inline constexpr int kObjectPhysicsVersion = 6;
inline constexpr int kObjectPhysicsExtraVersion = 9;

struct ObjectChunkEvent {
    int32_t kind = 0;
    int32_t subtype = 0;
    int32_t codeIndex = -1;  // -1 when the entry has no action
};

struct ObjectChunkRecord {
    bool present = false;  // an offset of 0 leaves the index empty
    const char* name = nullptr;
    int32_t spriteIndex = -1;
    uint32_t marker = 0;  // bit 31 taken from the sprite word
    bool visible = false, solid = false, persistent = false;
    int32_t depth = 0;
    int32_t parentIndex = -1;
    int32_t maskIndex = -1;
    bool hasPhysics = false;
    bool usesPhysics = false, sensor = false, awake = true, kinematic = false;
    int32_t shape = 0, group = 0;
    float density = 0.5f, restitution = 0.1f, linearDamping = 0.1f, angularDamping = 0.1f, friction = 0.2f;
    std::vector<PhysicsPoint> points;
    std::vector<ObjectChunkEvent> events;  // in file order
};

// Reads every record; offsets, counts and texts are checked against the file.
bool ObjectChunk_Parse(ChunkReader& chunk, int formatVersion, std::vector<ObjectChunkRecord>& out);

// The chunk receiver: fills the object table (Object_Load) and links parents. A chunk whose
// parent relation has a cycle is damaged.
bool Object_Load(ChunkReader& chunk, const GameFileInfo& info);

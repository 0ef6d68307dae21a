#pragma once
// Game shaders: the SHDR chunk's entries as a table of shader records, the pending and the current
// shader, and applying a shader (which loads the runtime's built-in uniforms into it). The back end
// (Graphics_API/Device/ShaderM.h) builds each record's GPU program and owns uniform values.
//
// Of an entry's eight shader texts, the last two (vertex, pixel) are the ones this back end
// builds: GLSL 330 texts. The entry's attribute names are the vertex text's inputs, in order.

#include <cstdint>
#include <string>
#include <vector>

#include "Files/File/GameFileReader.h"
#include "Files/Graphics_API/ShaderRecord.h"

struct GameFileInfo;

// One entry of the SHDR chunk as the file holds it.
struct ShaderChunkEntry {
    bool present = false;  // an entry offset of 0 is skipped and takes no table index
    const char* name = nullptr;
    uint32_t type = 0;  // bit 31 cleared
    bool extension = false;
    uint32_t extensionVersion = 0;
    const char* texts[kShaderTextSlots] = {};  // null when the slot's offset is 0
    std::vector<const char*> attributes;       // null for an offset of 0
    struct Blob {
        uint32_t offset = 0, size = 0;
    };
    Blob blobs[4];
    uint32_t extraBlobs[2] = {};
};

// The entries in list order, the skipped ones included (present false). False when the chunk is
// damaged.
bool Shader_ParseChunk(ChunkReader& chunk, std::vector<ShaderChunkEntry>& out);

// Frees every record, then makes one per present entry and has the back end build it.
bool Shader_Load(ChunkReader& chunk, const GameFileInfo& info);
// Appends a record made from an entry; its index is its table position.
Shader* Shader_Create(const ShaderChunkEntry& entry);
// Appends a record and builds it (what the loader does for each entry); for tests and tools.
Shader* Shader_CreateAndBuild(const ShaderChunkEntry& entry);
int Shader_Count();
Shader* Shader_Get(int index);  // null outside the table
bool Shader_Exists(int index);
int Shader_Find(const char* name);  // first record of that exact name; -1 when none

// -1 selects no shader; an index outside the table reports "Illegal shader handle".
void Shader_Set(int index);
void Shader_SetPendingRecord(Shader* record);
void Shader_Reset();
void Shader_Apply();
// Flushes the batch and applies the pending shader when it differs from the current one: every
// uniform write goes through this first, so that it reaches the shader that draws next.
void Shader_PrepareUniformWrite();
Shader* Shader_Pending();
Shader* Shader_Current();
int Shader_CurrentIndex();  // of the pending shader; -1 when none

// Compiled code's fast paths of shader_set_uniform_f and shader_set_uniform_i: values[0] is the
// handle, then argumentCount - 1 values.
void Shader_SetUniformF(int argumentCount, const double* values);
void Shader_SetUniformI(int argumentCount, const double* values);

// Registers the SHDR receiver, the room drawing's layer-shader hooks and the release of vertex
// buffers' GPU buffers at graphics shutdown.
// Frees the table and the back end's objects; nothing pending or current (module reset, shutdown).
void Shader_FreeAll();

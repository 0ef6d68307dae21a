/*
 * Turns the shader chunk of a game file into a table of records, builds each on the device and
 * controls which one is in use. Selecting a shader marks it as pending; Shader_Apply submits the
 * queued vertices, makes it current and loads its built-in matrices and lights. Uniform writes
 * first apply a pending change, so that they reach the selected shader. Loading again frees the
 * whole old table first.
 */
#include "Files/Graphics/Shader.h"

#include <memory>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/LightsFog.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/ShaderM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/File/ChunkReceiver.h"

namespace {

// The four-byte fields add up to 4 + 4 + 8 * 4 + 4 = 44, and the attribute name offsets start
// right behind them.
constexpr uint32_t kEntryHeaderSize = 44;  // name, type, eight text offsets, attribute count

// The table owns the records; pending and current merely point at them. Pending is the shader
// selected, current the one last applied, and dirty says that the two differ and an apply is due.
struct ShaderState {
    std::vector<std::unique_ptr<Shader>> table;
    Shader* pending = nullptr;
    Shader* current = nullptr;
    bool dirty = false;
};
ShaderState g_state;

}  // namespace

bool Shader_ParseChunk(ChunkReader& chunk, std::vector<ShaderChunkEntry>& out) {
    out.clear();
    const uint32_t count = chunk.U32(0);
    // The count is checked against the chunk before it sizes the vector, so a damaged count does
    // not cause a huge allocation.
    if (chunk.Failed() || !chunk.CheckCount(4, count, 4, "shader offsets")) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = chunk.U32(4 + 4 * i);
        // A zero offset marks an empty slot, which stays in the output with present unset.
        if (at == 0) continue;
        if (!chunk.CheckFileRange(at, kEntryHeaderSize, "a shader entry")) return false;
        ShaderChunkEntry& e = out[i];
        e.present = true;
        e.name = chunk.Name(chunk.FileU32(at), "a shader");
        const uint32_t type = chunk.FileU32(at + 4);
        e.extension = (type & kShaderExtensionBit) != 0;
        e.type = type & ~kShaderExtensionBit;
        for (int t = 0; t < kShaderTextSlots; ++t) e.texts[t] = chunk.Text(chunk.FileU32(at + 8 + 4 * t));
        const uint32_t k = chunk.FileU32(at + 40);
        // The size is computed in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32
        // bits and pass the check.
        if (!chunk.CheckFileRange(at + kEntryHeaderSize, static_cast<uint64_t>(k) * 4, "shader attribute names")) {
            return false;
        }
        e.attributes.resize(k);
        for (uint32_t a = 0; a < k; ++a) e.attributes[a] = chunk.Text(chunk.FileU32(at + kEntryHeaderSize + 4 * a));
        if (!e.extension) continue;
        // The extension block follows the attribute offsets directly: with three attributes it
        // starts at 44 + 12 = 56 bytes into the entry.
        const uint32_t tail = at + kEntryHeaderSize + 4 * k;
        e.extensionVersion = chunk.FileU32(tail);
        if (e.extensionVersion >= 1) {
            // Four pairs of offset and size lie after the version, at tail + 4, 12, 20 and 28. An
            // offset of 0 means no blob, so its range is not checked.
            for (int b = 0; b < 4; ++b) {
                e.blobs[b].offset = chunk.FileU32(tail + 4 + 8 * b);
                e.blobs[b].size = chunk.FileU32(tail + 8 + 8 * b);
                if (e.blobs[b].offset != 0) chunk.CheckFileRange(e.blobs[b].offset, e.blobs[b].size, "a shader blob");
            }
        }
        // The pairs end at tail + 36, where a version 2 block continues with its own offsets; the
        // value at tail + 40 is not read.
        if (e.extensionVersion >= 2) {
            e.extraBlobs[0] = chunk.FileU32(tail + 36);
            e.extraBlobs[1] = chunk.FileU32(tail + 44);
        }
        if (chunk.Failed()) return false;
    }
    return !chunk.Failed();
}

// Copies all texts into the record, so it does not depend on the entry afterwards. The index is
// the position in the table, which only grows until everything is freed.
Shader* Shader_Create(const ShaderChunkEntry& entry) {
    auto record = std::make_unique<Shader>();
    record->index = static_cast<int32_t>(g_state.table.size());
    record->name = entry.name ? entry.name : "";
    record->type = static_cast<int32_t>(entry.type);
    for (int t = 0; t < kShaderTextSlots; ++t) {
        // Recorded separately because a missing text and an empty one would both end up as an
        // empty string.
        record->hasSource[t] = entry.texts[t] != nullptr;
        if (entry.texts[t]) record->sources[t] = entry.texts[t];
    }
    for (const char* a : entry.attributes) record->attributes.emplace_back(a ? a : "");
    g_state.table.push_back(std::move(record));
    // The raw pointer survives later growth of the table, since the vector moves the owning
    // pointers and not the records.
    return g_state.table.back().get();
}

Shader* Shader_CreateAndBuild(const ShaderChunkEntry& entry) {
    Shader* record = Shader_Create(entry);
    // The general message is used only when the build failed without recording an error itself.
    // The failed record stays in the table, so its index remains valid.
    if (!GR_D3D_CreateShader(record) && !record->hasError) {
        ReleaseConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                               record->name.c_str());
        record->hasError = true;
        record->error = "Invalid shader";
    }
    return record;
}

bool Shader_Load(ChunkReader& chunk, const GameFileInfo&) {
    // Freed before parsing, so a chunk that fails to parse leaves an empty table. A shader that
    // merely fails to build does not make the load fail.
    Shader_FreeAll();
    std::vector<ShaderChunkEntry> entries;
    if (!Shader_ParseChunk(chunk, entries)) return false;
    for (const ShaderChunkEntry& entry : entries) {
        if (entry.present) Shader_CreateAndBuild(entry);
    }
    return true;
}

int Shader_Count() { return static_cast<int>(g_state.table.size()); }

Shader* Shader_Get(int index) {
    if (index < 0 || index >= Shader_Count()) return nullptr;
    return g_state.table[static_cast<size_t>(index)].get();
}

bool Shader_Exists(int index) { return Shader_Get(index) != nullptr; }

// Compares names exactly and returns the first match, so a later duplicate is not found by name.
int Shader_Find(const char* name) {
    if (!name) return -1;
    for (const auto& record : g_state.table) {
        if (record->name == name) return record->index;
    }
    return -1;
}

// An index of -1 selects no shader. An illegal index is reported and leaves the selection as it
// was.
void Shader_Set(int index) {
    Shader* record = nullptr;
    if (index != -1) {
        record = Shader_Get(index);
        if (!record) {
            Error_Report("Illegal shader handle", false);
            return;
        }
    }
    // The record can already be pending without having been applied, after
    // Shader_SetPendingRecord, so the dirty flag still has to be honoured.
    if (g_state.pending == record) {
        if (g_state.dirty) Shader_Apply();
        return;
    }
    g_state.pending = record;
    g_state.dirty = g_state.pending != g_state.current;
    if (g_state.dirty) Shader_Apply();
}

// Touches no device state; the change waits until a selection, a reset or a uniform write applies
// it.
void Shader_SetPendingRecord(Shader* record) {
    g_state.pending = record;
    g_state.dirty = record != g_state.current;
}

void Shader_Reset() {
    VertexBuilder_Flush();
    if (g_state.pending) {
        g_state.pending = nullptr;
        g_state.dirty = g_state.current != nullptr;
    }
    if (g_state.dirty) Shader_Apply();
}

void Shader_Apply() {
    // Queued vertices were meant for the old shader, so they have to be submitted before the
    // device switches.
    VertexBuilder_Flush();
    g_state.current = g_state.pending;
    g_state.dirty = false;
    Shader* s = g_state.current;
    GR_D3D_SelectShader(s);
    if (!s) {
        g_RenderTargets.baseTextureStage = 0;
        return;
    }
    // The built-in values are sent at every apply, so the shader picks up matrices and lights that
    // changed while another one was in use.
    GR_D3D_SetUniformMatrix(s->matricesHandle, kD3DTransformCount, &g_D3DTransforms[0][0]);
    // A shader that names no base texture still samples the batch's texture on stage 0.
    g_RenderTargets.baseTextureStage = s->baseTextureStage >= 0 ? s->baseTextureStage : 0;
    // The colour is packed with red in the lowest byte, and each byte is scaled to 0 to 1: 0x80
    // becomes 128/255, about 0.502.
    const uint32_t ambient = g_Lights.ambient;
    GR_D3D_SetUniformF(s->ambientHandle, 4, (ambient & 0xFF) / 255.0, ((ambient >> 8) & 0xFF) / 255.0,
                       ((ambient >> 16) & 0xFF) / 255.0, ((ambient >> 24) & 0xFF) / 255.0);
    float colours[kLightCount][4];
    for (int i = 0; i < kLightCount; ++i) {
        // A light whose enabled value is 0 is sent with all four colour components 0, so the array
        // keeps its full length.
        for (int c = 0; c < 4; ++c) colours[i][c] = g_Lights.colours[i][c] * g_Lights.enabled[i];
    }
    GR_D3D_SetUniformFArray(s->lightDirectionHandle, kLightCount * 4, &g_Lights.directions[0][0]);
    GR_D3D_SetUniformFArray(s->lightColourHandle, kLightCount * 4, &colours[0][0]);
    GR_D3D_SetUniformFArray(s->lightPosRangeHandle, kLightCount * 4, &g_Lights.positions[0][0]);
    GR_D3D_SetBuiltinUniformI(s->lightingEnabledHandle, 1, g_Lights.lightingOn ? 1 : 0, 0, 0, 0);
}

// Vertices already queued must be drawn with the old uniform values, and the pending shader must
// be in place before a handle is written to.
void Shader_PrepareUniformWrite() {
    VertexBuilder_Flush();
    if (g_state.dirty) Shader_Apply();
}

Shader* Shader_Pending() { return g_state.pending; }
Shader* Shader_Current() { return g_state.current; }
// Reports the selected shader even while its change still waits to be applied.
int Shader_CurrentIndex() { return g_state.pending ? g_state.pending->index : -1; }

// The first value is the uniform's handle and counts as an argument. Three arguments therefore
// send two components, and the unused ones stay 0.
void Shader_SetUniformF(int argumentCount, const double* values) {
    Shader_PrepareUniformWrite();
    double v[4] = {};
    for (int i = 1; i < argumentCount && i <= 4; ++i) v[i - 1] = values[i];
    GR_D3D_SetUniformF(static_cast<int>(values[0]), argumentCount - 1, v[0], v[1], v[2], v[3]);
}

void Shader_SetUniformI(int argumentCount, const double* values) {
    Shader_PrepareUniformWrite();
    double v[4] = {};
    for (int i = 1; i < argumentCount && i <= 4; ++i) v[i - 1] = values[i];
    GR_D3D_SetUniformI(static_cast<int>(values[0]), argumentCount - 1, v[0], v[1], v[2], v[3]);
}

void Shader_FreeAll() {
    // The pointers are cleared first because they refer to records in the table, and the device
    // side is released while those records still exist.
    g_state.pending = g_state.current = nullptr;
    g_state.dirty = false;
    ShaderD3D_FreeAll();
    g_state.table.clear();
}

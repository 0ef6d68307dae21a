/*
 * Builds game shaders into GPU programs and carries uniform values from scripts to them. A build
 * lists the program's uniforms and gives each a range in a byte array; a handle is an index into
 * that list. Setters go through SetData, which lays the bytes out in registers and marks the
 * uniform dirty, and UploadConstants later repacks and sends the dirty ones. Selecting a record
 * picks both the object that setters write to and the one that draws use. Programs can be released
 * and rebuilt while lists, handles and values stay, so a rebuild has to look up locations again
 * and send everything.
 */
#include "Files/Graphics_API/Device/ShaderM.h"

#include <cctype>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorLocation.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Graphics_API/ShaderRecord.h"
#include "Files/Graphics_API/Device/BuiltinShadersM.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Support/Support_Math.h"
#include "host/gpu/Gpu.h"

namespace {

constexpr int kRegisterBytes = 16;
constexpr int kMatrixBytes = 64;

// One declared uniform. Its position in the object's list is the handle callers hold, so entries
// must not be reordered or removed while the object lives. Offset and size are fixed at the first
// build; location changes with each program.
struct UniformEntry {
    std::string name;
    int location = -1;  // in the current program; -1 while it has none
    int components = 1;
    int matrixSide = 0;  // 0: not a matrix; else its registers, one a column in the shader
    int matrixRows = 0;  // the floats of each register a matrix uses
    bool integer = false;
    bool unsignedInteger = false;
    int elements = 0;   // 0: not an array
    size_t offset = 0;  // into the object's CPU copy
    size_t size = 0;
    bool dirty = true;
};

struct SamplerEntry {
    std::string name;
    int slot = 0;
};

// One built shader. The texts and attributes are kept so that the program can be made again, and
// the uniform list and bytes survive ReleaseGPU.
class ShaderD3D final : public D3DUserShader {
public:
    std::string vertexText, pixelText;
    std::vector<std::string> attributes;
    int32_t recordType = 0;
    host::gpu::Program* program = nullptr;
    // The uniforms' values back to back in list order, in register layout; each entry's offset and
    // size mark its range.
    std::vector<uint8_t> constants;
    std::vector<UniformEntry> uniforms;
    std::vector<SamplerEntry> samplers;
    std::vector<ShaderInput> inputs;
    InputLayoutCache cache;
    // Lets UploadConstants skip the walk over the uniforms. Whoever sets an entry's dirty flag
    // must set this too, or the value stays unsent.
    bool anyDirty = true;
    int matricesHandle = -1;  // zd_Matrices, reloaded whenever the transforms change

    ~ShaderD3D() override { ReleaseGPU(); }

    host::gpu::Program* GPUProgram() override { return program; }
    void UploadConstants() override;
    host::gpu::InputLayout* GetInputLayout(int32_t formatKey) override {
        return GR_D3D_GetInputLayout(formatKey, &cache, inputs);
    }
    void SetMatrices(const float* fiveMatrices) override;

    // Builds the program and (first time) the lists; false when a text is refused, with the
    // stage in *failedStage.
    bool BuildGPU(std::string* log, int* failedStage);
    void ReleaseGPU() {
        host::gpu::ReleaseProgram(program);
        program = nullptr;
        InputLayoutCache_Release(&cache);
        // Locations belong to the released program, so they are dropped until BuildGPU looks them
        // up in the next one.
        for (UniformEntry& u : uniforms) u.location = -1;
    }

    bool SetData(int handle, const void* bytes, size_t length);

private:
    void Upload(UniformEntry& u);
};

// A record whose shader could not be built: selected, it makes draws use the colour-only pair.
class FailedShader final : public D3DUserShader {
public:
    host::gpu::Program* GPUProgram() override { return nullptr; }
    void UploadConstants() override {}
    host::gpu::InputLayout* GetInputLayout(int32_t) override { return nullptr; }
    void SetMatrices(const float*) override {}
};

// A record's deviceShader is an index into objects. Objects are appended and are dropped only all
// together, so an index keeps its meaning until ShaderD3D_FreeAll. Holding them by pointer keeps
// current valid when the vector grows.
struct ShaderTable {
    std::vector<std::unique_ptr<ShaderD3D>> objects;
    ShaderD3D* current = nullptr;
};
ShaderTable g_shaders;
FailedShader g_failedShader;

// The usage and semantic index an input takes from its name: "in_" dropped, a trailing number as
// the index, the rest a semantic name compared without regard to case.
ShaderInput InputOfAttribute(const std::string& attribute) {
    // For example, "in_Colour1" becomes "Colour1", the digit gives index 1, and "COLOUR" is looked
    // up. A name without a trailing number gets index 0.
    std::string name = attribute;
    if (name.compare(0, 3, "in_") == 0) name.erase(0, 3);
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    int32_t index = 0;
    // More than six digits leave the index at 0, which keeps atoi within range.
    if (digits < name.size() && name.size() - digits <= 6) index = std::atoi(name.c_str() + digits);
    name.resize(digits);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {ShaderInput_UsageOfSemantic(name.c_str()), index};
}

// Bytes a uniform takes in the CPU copy. The last element of a short-vector array has no padding:
// three elements of three components take 2 × 16 + 12 = 44 bytes, not 48. Four-component elements
// fill their registers, so they need no special case.
size_t SizeOf(const UniformEntry& u) {
    int count = u.elements > 0 ? u.elements : 1;
    if (u.matrixSide > 0) return static_cast<size_t>(count) * kMatrixBytes;
    if (u.elements > 0 && u.components != 4) {
        return static_cast<size_t>(u.elements - 1) * kRegisterBytes + static_cast<size_t>(u.components) * 4;
    }
    return static_cast<size_t>(count) * static_cast<size_t>(u.components) * 4;
}

// Call it only while the object has no program, since the pointer is overwritten without a
// release. On refusal the lists and values are left as they were.
bool ShaderD3D::BuildGPU(std::string* log, int* failedStage) {
    program = host::gpu::CreateProgram(vertexText.c_str(), pixelText.c_str(), attributes, log, failedStage);
    if (!program) return false;
    const std::vector<host::gpu::UniformInfo>& infos = host::gpu::Uniforms(program);
    if (uniforms.empty() && samplers.empty() && constants.empty()) {
        // First build: the lists and the CPU copy, which later rebuilds keep.
        int nextSlot = 0;
        for (const host::gpu::UniformInfo& info : infos) {
            if (info.sampler) {
                // Samplers without a location use up no slot: if the second of three has none, the
                // other two get slots 0 and 1.
                if (info.location >= 0) samplers.push_back({info.name, nextSlot++});
                continue;
            }
            UniformEntry u;
            u.name = info.name;
            u.components = info.components;
            u.matrixSide = info.matrixSide;
            u.matrixRows = info.matrixRows;
            u.integer = info.integer;
            u.unsignedInteger = info.unsignedInteger;
            // An array of length one is kept as 1, distinct from 0 for a plain uniform, so writes
            // to it follow the array rules.
            u.elements = info.array ? info.arraySize : 0;
            u.offset = constants.size();
            u.size = SizeOf(u);
            // New bytes are zero, so a uniform that nobody writes is uploaded as zeros.
            constants.resize(constants.size() + u.size, 0);
            uniforms.push_back(u);
        }
        // A shader with neither uniforms nor samplers passes through here on every rebuild;
        // clearing keeps its inputs from being listed twice.
        inputs.clear();
        for (const std::string& a : attributes) inputs.push_back(InputOfAttribute(a));
    }
    // A new program may place uniforms elsewhere and holds none of the earlier values, so every
    // entry gets a fresh location and is sent again.
    for (UniformEntry& u : uniforms) {
        u.location = host::gpu::UniformLocation(program, u.name.c_str());
        u.dirty = true;
    }
    anyDirty = true;
    return true;
}

void ShaderD3D::Upload(UniformEntry& u) {
    // Cleared even when the program has no place for the uniform. Nothing is lost, because a
    // rebuild marks every entry dirty again.
    u.dirty = false;
    if (u.location < 0) return;
    const uint8_t* data = constants.data() + u.offset;
    int count = u.elements > 0 ? u.elements : 1;
    if (u.matrixSide > 0) {
        // Each matrix sits in its 64 bytes; smaller ones are packed for the call.
        const int side = u.matrixSide, rows = u.matrixRows > 0 ? u.matrixRows : u.matrixSide;
        if (side == 4 && rows == 4) {
            host::gpu::SetUniformMatrices(program, u.location, count, reinterpret_cast<const float*>(data), 4);
            return;
        }
        // With side 3 and rows 3, register 1 starts at source float 4, and its floats 4, 5 and 6
        // land at packed 3, 4 and 5.
        std::vector<float> packed(static_cast<size_t>(count * side * rows));
        for (int m = 0; m < count; ++m) {
            const float* source = reinterpret_cast<const float*>(data + static_cast<size_t>(m) * kMatrixBytes);
            for (int r = 0; r < side; ++r) {
                for (int c = 0; c < rows; ++c) packed[(m * side + r) * rows + c] = source[r * 4 + c];
            }
        }
        host::gpu::SetUniformMatrices(program, u.location, count, packed.data(), side, rows);
        return;
    }
    // Declared outside the block because data may point into it until the call at the end.
    std::vector<uint8_t> gathered;
    if (u.elements > 0 && u.components != 4) {
        // Registers to the packed array GL takes.
        size_t e = static_cast<size_t>(u.components) * 4;
        gathered.resize(e * static_cast<size_t>(count));
        // Two three-component elements at bytes 0 to 11 and 16 to 27 become one run of 24 bytes.
        for (int i = 0; i < count; ++i) std::memcpy(gathered.data() + e * i, data + kRegisterBytes * i, e);
        data = gathered.data();
    }
    // The declared type picks the call, while the stored bytes are whatever the setter wrote.
    // Setters must therefore match the declaration: 1.0 written as a float to an integer uniform
    // would arrive as 1065353216.
    if (u.unsignedInteger) {
        host::gpu::SetUniformUints(program, u.location, u.components, count, reinterpret_cast<const uint32_t*>(data));
    } else if (u.integer) {
        host::gpu::SetUniformInts(program, u.location, u.components, count, reinterpret_cast<const int32_t*>(data));
    } else {
        host::gpu::SetUniformFloats(program, u.location, u.components, count, reinterpret_cast<const float*>(data));
    }
}

void ShaderD3D::UploadConstants() {
    // Without a program the flags stay set, so the values are sent once one exists.
    if (!anyDirty || !program) return;
    for (UniformEntry& u : uniforms) {
        if (u.dirty) Upload(u);
    }
    anyDirty = false;
}

// Writes tightly packed caller data into the uniform's range. The handle is not checked here, so
// callers must have done that. It returns true even when the amount of data is refused with a
// message; false is left to the callers' own checks.
bool ShaderD3D::SetData(int handle, const void* bytes, size_t length) {
    UniformEntry& u = uniforms[static_cast<size_t>(handle)];
    uint8_t* location = constants.data() + u.offset;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    if (u.matrixSide == 0 && u.elements != 0 && u.components != 4) {
        size_t e = static_cast<size_t>(u.components) * 4;
        // Whole elements supplied. For a four-element array of three components (size 60), 24
        // bytes give k = 2, stored at 0 and 16; five elements would need 4 × 16 + 12 = 76 and are
        // refused entirely.
        size_t k = length / e;
        if (k < 1) {
            ReleaseConsole->Output("Trying to set too little data for shader uniform %s...\n", u.name.c_str());
            return true;
        }
        if ((k - 1) * kRegisterBytes + e > u.size) {
            ReleaseConsole->Output("Trying to set too much data for shader uniform %s...\n", u.name.c_str());
            return true;
        }
        for (size_t i = 0; i < k; ++i) std::memcpy(location + kRegisterBytes * i, source + e * i, e);
        // Leftover components start the next element: 20 bytes for three-component elements store
        // 12 at offset 0 and 8 at offset 16. After a full array the next offset lies past the end,
        // so the leftover is dropped.
        size_t rest = length - k * e;
        size_t at = kRegisterBytes * k;
        if (rest > 0 && at < u.size) std::memcpy(location + at, source + k * e, std::min(rest, u.size - at));
    } else if (recordType == 1 && u.matrixSide == 4 && u.matrixRows == 4) {
        // Only whole matrices are taken, and those beyond the uniform's size are ignored.
        size_t n = std::min(length / kMatrixBytes, u.size / kMatrixBytes);
        for (size_t m = 0; m < n; ++m) {
            float matrix[16];
            std::memcpy(matrix, source + m * kMatrixBytes, sizeof matrix);
            float* out = reinterpret_cast<float*>(location + m * kMatrixBytes);
            for (int r = 0; r < 4; ++r) {
                // Transposes on the way in: source float 1 is stored as float 4.
                for (int c = 0; c < 4; ++c) out[r * 4 + c] = matrix[c * 4 + r];
            }
        }
    } else {
        // Plain values, four-component arrays and the remaining matrices are copied as they come,
        // cut to the uniform's size. Matrices must already be in their 64-byte form. A short write
        // leaves the rest of the old value in place.
        std::memcpy(location, source, std::min(length, u.size));
    }
    u.dirty = true;
    anyDirty = true;
    return true;
}

void ShaderD3D::SetMatrices(const float* fiveMatrices) {
    // Offers all 320 bytes; SetData cuts them down if the shader declares fewer matrices.
    if (matricesHandle >= 0) SetData(matricesHandle, fiveMatrices, 5 * kMatrixBytes);
}

// The whole list is searched for the exact name before the prefixed one is tried, so an exact
// match wins whatever the declaration order.
int FindUniform(const ShaderD3D& o, const char* name) {
    for (size_t i = 0; i < o.uniforms.size(); ++i) {
        if (o.uniforms[i].name == name) return static_cast<int>(i);
    }
    const std::string prefixed = std::string("_") + name;
    for (size_t i = 0; i < o.uniforms.size(); ++i) {
        if (o.uniforms[i].name == prefixed) return static_cast<int>(i);
    }
    return -1;
}

// Gives null for a record that was never built or failed, and for an index past the table, as any
// old index is right after ShaderD3D_FreeAll.
ShaderD3D* ObjectOf(const Shader* record) {
    if (!record || record->deviceShader < 0 || record->deviceShader >= static_cast<int>(g_shaders.objects.size())) {
        return nullptr;
    }
    return g_shaders.objects[static_cast<size_t>(record->deviceShader)].get();
}

// The current object when a write to this handle may go ahead.
ShaderD3D* WritableCurrent(int handle) {
    ShaderD3D* o = g_shaders.current;
    // The handle is checked against the selected shader alone. One obtained from another shader
    // would name whichever uniform has that position here, so select the shader before writing.
    if (handle < 0 || !o || handle >= static_cast<int>(o->uniforms.size())) return nullptr;
    return o;
}

}  // namespace

int ShaderD3D_Create(const char* vertexText, const char* pixelText, const std::vector<std::string>& attributes,
                     int32_t recordType, std::string* log) {
    auto object = std::make_unique<ShaderD3D>();
    object->vertexText = vertexText ? vertexText : "";
    object->pixelText = pixelText ? pixelText : "";
    object->attributes = attributes;
    object->recordType = recordType;
    int failedStage = 0;
    // Returning before the object joins the table means a refused shader takes no index.
    if (!object->BuildGPU(log, &failedStage)) return failedStage == 0 ? -1 : -2;
    object->matricesHandle = FindUniform(*object, "zd_Matrices");
    g_shaders.objects.push_back(std::move(object));
    return static_cast<int>(g_shaders.objects.size()) - 1;
}

int ShaderD3D_Count() { return static_cast<int>(g_shaders.objects.size()); }

bool GR_D3D_CreateShader(Shader* record) {
    const bool hasVertex = record->hasSource[kShaderVertexSlot];
    const bool hasPixel = record->hasSource[kShaderPixelSlot];
    record->deviceShader = -1;
    if (hasVertex && hasPixel) {
        std::string log;
        int index = ShaderD3D_Create(record->sources[kShaderVertexSlot].c_str(),
                                     record->sources[kShaderPixelSlot].c_str(), record->attributes, record->type, &log);
        if (index < 0) {
            if (!log.empty()) ReleaseConsole->Output("%s\n", log.c_str());
            record->hasError = true;
            record->error = index == -1 ? "Vertex shader not compatible with this device"
                                        : "Pixel shader not compatible with this device";
            record->errorStage = index == -1 ? 0 : 1;
            return false;
        }
        // Must be set before the lookups below, which find the object through it and would
        // otherwise all give -1.
        record->deviceShader = index;
        record->baseTextureStage = GR_D3D_GetSamplerIndex(record, "zd_BaseTexture");
        record->matricesHandle = GR_D3D_GetUniformHandle(record, "zd_Matrices");
        record->lightDirectionHandle = GR_D3D_GetUniformHandle(record, "zd_Lights_Direction");
        record->lightPosRangeHandle = GR_D3D_GetUniformHandle(record, "zd_Lights_PosRange");
        record->lightColourHandle = GR_D3D_GetUniformHandle(record, "zd_Lights_Colour");
        record->ambientHandle = GR_D3D_GetUniformHandle(record, "zd_AmbientColour");
        record->lightingEnabledHandle = GR_D3D_GetUniformHandle(record, "zd_LightingEnabled");
        return true;
    }
    // A lone text is the reason the other could not be made (a compiler's message).
    if (hasVertex || hasPixel) {
        record->hasError = true;
        record->error = record->sources[hasVertex ? kShaderVertexSlot : kShaderPixelSlot];
        record->errorStage = hasVertex ? 0 : 1;
    }
    // With neither text there is no message to pass on, so the record's error fields stay as they
    // were.
    return false;
}

int GR_D3D_GetSamplerIndex(const Shader* record, const char* name) {
    const ShaderD3D* o = ObjectOf(record);
    if (!o || !name) return -1;
    for (const SamplerEntry& s : o->samplers) {
        if (s.name == name) return s.slot;
    }
    const std::string prefixed = std::string("sampler__") + name;
    for (const SamplerEntry& s : o->samplers) {
        if (s.name == prefixed) return s.slot;
    }
    return -1;
}

int GR_D3D_GetUniformHandle(const Shader* record, const char* name) {
    const ShaderD3D* o = ObjectOf(record);
    return o && name ? FindUniform(*o, name) : -1;
}

bool GR_D3D_SetUniformF(int handle, int count, double x, double y, double z, double w) {
    ShaderD3D* o = WritableCurrent(handle);
    if (!o) return false;
    // The count limits the bytes written: 2 stores x and y, and a four-component uniform keeps its
    // old z and w.
    count = count < 1 ? 1 : (count > 4 ? 4 : count);
    const float values[4] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                             static_cast<float>(w)};
    return o->SetData(handle, values, static_cast<size_t>(count) * 4);
}

bool GR_D3D_SetUniformI(int handle, int count, double x, double y, double z, double w) {
    ShaderD3D* o = WritableCurrent(handle);
    if (!o) return false;
    count = count < 1 ? 1 : (count > 4 ? 4 : count);
    const int32_t values[4] = {Real_TruncToInt32(x), Real_TruncToInt32(y), Real_TruncToInt32(z), Real_TruncToInt32(w)};
    return o->SetData(handle, values, static_cast<size_t>(count) * 4);
}

bool GR_D3D_SetBuiltinUniformI(int handle, int count, double x, double y, double z, double w) {
    return GR_D3D_SetUniformI(handle, count, x, y, z, w);
}

// n counts floats, not elements: two elements of three components need n = 6.
bool GR_D3D_SetUniformFArray(int handle, int n, const float* values) {
    ShaderD3D* o = WritableCurrent(handle);
    if (!o || n < 0 || !values) return false;
    return o->SetData(handle, values, static_cast<size_t>(n) * 4);
}

bool GR_D3D_SetUniformIArray(int handle, int n, const int32_t* values) {
    ShaderD3D* o = WritableCurrent(handle);
    if (!o || n < 0 || !values) return false;
    return o->SetData(handle, values, static_cast<size_t>(n) * 4);
}

// n counts matrices of 16 floats each, also for uniforms declared with smaller matrices.
bool GR_D3D_SetUniformMatrix(int handle, int n, const float* matrices) {
    ShaderD3D* o = WritableCurrent(handle);
    if (!o || n < 0 || !matrices) return false;
    return o->SetData(handle, matrices, static_cast<size_t>(n) * kMatrixBytes);
}

// Addresses an object by table index, so it works without selecting the shader.
bool ShaderD3D_SetUniformData(int object, int handle, const void* bytes, size_t length) {
    if (object < 0 || object >= ShaderD3D_Count()) return false;
    ShaderD3D& o = *g_shaders.objects[static_cast<size_t>(object)];
    if (handle < 0 || handle >= static_cast<int>(o.uniforms.size()) || !bytes) return false;
    return o.SetData(handle, bytes, length);
}

// The pointer leads into the live copy: later writes show through it, and it ends with the object.
// Short-vector arrays include the gaps between their registers.
const uint8_t* ShaderD3D_UniformBytes(int object, int handle, int* size) {
    if (object < 0 || object >= ShaderD3D_Count()) return nullptr;
    const ShaderD3D& o = *g_shaders.objects[static_cast<size_t>(object)];
    if (handle < 0 || handle >= static_cast<int>(o.uniforms.size())) return nullptr;
    const UniformEntry& u = o.uniforms[static_cast<size_t>(handle)];
    if (size) *size = static_cast<int>(u.size);
    return o.constants.data() + u.offset;
}

void GR_D3D_SelectShader(const Shader* record) {
    if (!record) {
        g_shaders.current = nullptr;
        g_D3DCurrentUserShader = nullptr;
        return;
    }
    Shader_ReportError(record);
    ShaderD3D* o = ObjectOf(record);
    // Setters use this object even when it has no program; draws then get the failed shader, while
    // written values wait for a rebuild.
    g_shaders.current = o;
    if (o && o->program) {
        g_D3DCurrentUserShader = o;
    } else {
        g_D3DCurrentUserShader = &g_failedShader;
    }
}

void Shader_ReportError(const Shader* record) {
    if (!record || !record->hasError) return;
    // The location is borrowed for the report and put back afterwards, so later errors are again
    // placed where the script was.
    ErrorLocation saved = g_ErrorLocation;
    g_ErrorLocation.eventType = ERROR_EVENT_SHADER;
    g_ErrorLocation.shaderName = record->name;
    g_ErrorLocation.shaderIsFragment = record->errorStage == 1;
    Error_Report(record->error.c_str(), false);
    g_ErrorLocation = saved;
}

// Objects keep their table positions, so records stay valid; GPUProgram gives null until the
// rebuild.
void ShaderD3D_ReleaseAll() {
    for (auto& o : g_shaders.objects) o->ReleaseGPU();
}

void ShaderD3D_RecreateAll() {
    for (auto& o : g_shaders.objects) {
        // Skips objects that still have a program, which BuildGPU would overwrite. One that fails
        // to build stays without a program, and its log is discarded.
        if (o->program) continue;
        std::string log;
        int stage = 0;
        o->BuildGPU(&log, &stage);
    }
}

void ShaderD3D_FreeAll() {
    // The shared pointers are cleared before the objects go, or they would dangle. A user shader
    // set from elsewhere is left selected.
    if (g_D3DCurrentUserShader == g_shaders.current || g_D3DCurrentUserShader == &g_failedShader) {
        g_D3DCurrentUserShader = nullptr;
    }
    g_shaders.current = nullptr;
    g_shaders.objects.clear();
}

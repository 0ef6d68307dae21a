#pragma once
// Game shader objects: a shader record's vertex and pixel texts built into one GPU program, the
// uniforms, samplers and vertex inputs the program declares, and a CPU copy of every uniform's
// value. Scripts find uniforms and samplers by name and write values into the CPU copy at any
// time; the draw routine sends the changed ones just before each draw with the shader. The copies
// outlive a device loss, so values written before it reach the first draw after recovery.
//
// Uniform values keep a register layout: the elements of an array of short vectors (fewer than
// four components) start 16 bytes apart, and every matrix is 64 bytes (4 × 4 floats).

#include <cstdint>
#include <string>
#include <vector>

struct Shader;

// Builds the back end's side of a record (its device shader, base texture stage and built-in
// uniform handles); false, with the record's error text and stage set, when it cannot.
bool GR_D3D_CreateShader(Shader* record);
// A new object for the two texts, appended to the table: its index, or -1 (vertex text refused)
// / -2 (pixel text refused, or the two would not link). log receives the compiler's messages.
int ShaderD3D_Create(const char* vertexText, const char* pixelText, const std::vector<std::string>& attributes,
                     int32_t recordType, std::string* log);
int ShaderD3D_Count();

// Slot of the record's sampler called name or "sampler__" + name; -1 when none.
int GR_D3D_GetSamplerIndex(const Shader* record, const char* name);
// Handle of the record's uniform called name or "_" + name; -1 when none.
int GR_D3D_GetUniformHandle(const Shader* record, const char* name);

// Every setter writes to the current shader (the one GR_D3D_SelectShader chose) and returns false,
// writing nothing, for a negative handle, no current shader, a shader without an object or a
// handle beyond its uniforms.
bool GR_D3D_SetUniformF(int handle, int count, double x, double y, double z, double w);
bool GR_D3D_SetUniformI(int handle, int count, double x, double y, double z, double w);
bool GR_D3D_SetBuiltinUniformI(int handle, int count, double x, double y, double z, double w);
bool GR_D3D_SetUniformFArray(int handle, int n, const float* values);
bool GR_D3D_SetUniformIArray(int handle, int n, const int32_t* values);
bool GR_D3D_SetUniformMatrix(int handle, int n, const float* matrices);
// The common write (the rules of the register layout; "too little"/"too much" data messages).
bool ShaderD3D_SetUniformData(int object, int handle, const void* bytes, size_t length);
// The CPU copy of a uniform of an object (tests read what a write left there); null when none.
const uint8_t* ShaderD3D_UniformBytes(int object, int handle, int* size);

// Makes the record's object the one draws use (a record without one draws with the colour-only
// built-in pair), or none for null. Reports a record's error each time it is selected.
void GR_D3D_SelectShader(const Shader* record);
// Reports a record's error text as a script error headed by its stage; nothing without one.
void Shader_ReportError(const Shader* record);

// Device loss and shutdown: every object's GPU program and input layouts go; texts and uniform
// values stay. Recovery builds them again.
void ShaderD3D_ReleaseAll();
void ShaderD3D_RecreateAll();
// Frees every object (a new game data file, module reset).
void ShaderD3D_FreeAll();

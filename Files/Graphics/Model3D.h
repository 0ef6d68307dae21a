#pragma once
// 3D models: lists of drawing commands (primitive begin and end, vertices of eight kinds, six
// solids) that scripts append and replay. The first draw with a texture runs the commands through
// the immediate 3D drawing while the model records; the primitives are kept as triangle, line and
// point lists in static GPU buffers, and later draws with that texture draw those buffers, repainted
// in place when the draw colour has changed. Models are saved to and loaded from a text format
// (version 100) in files of the save area and in buffers.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Files/Graphics/Primitives3D.h"

struct CD3DVertexBuffer;
struct TextureD3D;

enum Model3DCommandKind : int32_t {
    Model3D_PrimitiveBegin = 0,
    Model3D_PrimitiveEnd = 1,
    Model3D_Vertex = 2,
    Model3D_VertexColour = 3,
    Model3D_VertexTexture = 4,
    Model3D_VertexTextureColour = 5,
    Model3D_VertexNormal = 6,
    Model3D_VertexNormalColour = 7,
    Model3D_VertexNormalTexture = 8,
    Model3D_VertexNormalTextureColour = 9,
    Model3D_Block = 10,
    Model3D_Cylinder = 11,
    Model3D_Cone = 12,
    Model3D_Ellipsoid = 13,
    Model3D_Wall = 14,
    Model3D_Floor = 15,
};
constexpr int kModel3DSlots = 10;

// Each slot holds a float, or an integer for the integer slots of its kind (colours, closed, steps).
union Model3DSlot {
    float f;
    int32_t i;
};

struct Model3DCommand {
    int32_t kind = 0;
    Model3DSlot slots[kModel3DSlots] = {};
};

// Whether slot (0-based) of a command kind holds an integer.
bool Model3D_IsIntegerSlot(int32_t kind, int slot);

struct RecordedList {
    std::vector<Vertex3D> vertices;
    CD3DVertexBuffer* buffer = nullptr;  // made on the next draw when null
};

struct GraphicsRecorder {
    // The draw colour (low bit cleared) the draw-colour vertices carry; 0 when none does. A key with
    // the low bit set is never repainted.
    uint32_t colourKey = 0xFFFFFFFEu;
    int64_t textureKey = -1;
    TextureD3D* texture = nullptr;  // the texture the recording was made with
    RecordedList triangles, lines, points;

    GraphicsRecorder() = default;
    GraphicsRecorder(const GraphicsRecorder&) = delete;
    GraphicsRecorder& operator=(const GraphicsRecorder&) = delete;
    ~GraphicsRecorder();

    void AddPrimitive(int type, int count, const Vertex3D* vertices);
    void Recolour(uint32_t colour);
    void ReleaseGPUBuffers();
    void Draw(float x, float y, float z, TextureD3D* texture);
};

struct C3DModel {
    std::vector<Model3DCommand> commands;
    std::list<GraphicsRecorder> recordings;

    void AddCommand(const Model3DCommand& command) { commands.push_back(command); }
    void Clear();
    void Draw(float x, float y, float z, int64_t texture);
    // Text of the model in version 100: CR LF line ends for files, one NUL-terminated line each
    // for buffers.
    std::string SaveText() const;
    std::vector<std::string> SaveBufferLines() const;
    // Clears the model, then reads the text; false (model left empty) when it is not version 100.
    bool LoadText(const uint8_t* data, size_t size);
};

int Model3D_Create();
void Model3D_Destroy(int index);
C3DModel* Model3D_Get(int index);  // null for an index that names no model
// Frees every model (the area's reset and shutdown).
void Model3D_FreeAll();
// Every recording lets go of its GPU buffers (the device is going away); the next draw uploads again.
void Model3D_ReleaseAllGPUBuffers();

// File forms of load and save (the built-ins read and write the buffer forms through the model's
// text).
bool Model3D_SaveFile(int index, const char* name);
bool Model3D_LoadPath(int index, const std::string& path);

#pragma once
// The vertex batch. All 2D and immediate 3D drawing reserves vertices here; requests with the same
// primitive type, texture and vertex layout are appended to one running batch while no GPU state
// changes, and the batch is submitted as one draw call (a flush) when anything differs. A flush
// copies the vertices into a ring of dynamic GPU buffers. Everything that changes what queued
// vertices depend on (matrices, targets, textures, viewport, shaders, clears, read-backs) flushes
// first.

#include <cstddef>
#include <cstdint>

namespace host::gpu {
struct Buffer;
}
struct TextureD3D;

// Primitive types.
enum PrimitiveType {
    PrimitiveType_None = -1,
    PrimitiveType_PointList = 1,
    PrimitiveType_LineList = 2,
    PrimitiveType_LineStrip = 3,
    PrimitiveType_TriangleList = 4,
    PrimitiveType_TriangleStrip = 5,
    PrimitiveType_TriangleFan = 6,
};

// The most vertices a caller asks for at once; larger draws are split into pieces of this many.
constexpr int kVertexBuilderMaxVerts = 0x4000;
// The most vertices the storage grows to hold for one running batch. Well above a single request,
// so that a frame of many thousand sprites on one texture page is one batch and one upload, not one
// for every few thousand.
constexpr int kVertexBuilderMaxBatchVerts = 0x40000;
// The most vertices of one draw call of a list batch (a multiple of 6: whole points, lines and
// triangles); see Submit.
constexpr int kDrawPieceVerts = 384;
// The smallest ring buffer; larger batches get a buffer of their size rounded up to a power of two.
constexpr int kVertexBufferMinBytes = 0x90000;

// CD3DVertexBuffer flags.
enum : uint32_t { VertexBufferFlag_Dynamic = 2 };

// One GPU vertex buffer: a record of the batch's ring, or a caller's own (frozen vertex buffers).
struct CD3DVertexBuffer {
    CD3DVertexBuffer* next;
    uint32_t flags;
    host::gpu::Buffer* buffer;
    int32_t formatKey;
    int32_t stride;
    int32_t bytesUsed;
    int32_t size;
    uint64_t lastUse;

    void Init();
    // vertexCount vertices of the format key's stride; flags 2 makes a dynamic buffer.
    void Create(int32_t formatKey, int vertexCount, uint32_t flags);
    // Writes min(bytes, size) bytes at offset 0.
    void Update(const void* data, size_t bytes);
    void Release();
};

struct VertexBuilder {
    int type;  // PrimitiveType; -1 when no batch is running
    TextureD3D* texture;
    int32_t formatKey;  // 16, 24, 36 or a user vertex format id
    int stride;
    bool noMerge;
    int count;
    int capacity;
    uint8_t* storage;
    size_t storageSize;
    CD3DVertexBuffer* ringHead;
    CD3DVertexBuffer* current;
    int bufferCount;
    uint64_t batchFrame;
    int drawCalls;  // since the debug overlay last cleared it
};

extern VertexBuilder g_VertexBuilder;

// Room for n vertices of the batch's stride, valid until the next allocation or flush. Lists are
// asked for in whole primitives.
void* VertexBuilder_AllocVerts(int type, TextureD3D* texture, int32_t formatKey, int n);
// Gives back the last n vertices allocated.
void VertexBuilder_UnallocVerts(int n);
inline int VertexBuilder_GetMaxVerts() { return kVertexBuilderMaxVerts; }
inline int VertexBuilder_GetMinBufferSize() { return kVertexBufferMinBytes; }
// Submits the running batch, then sends the GPU state manager's pending changes to the back end.
void VertexBuilder_Flush();
// Called once a frame after the final flush: later frames may reuse this frame's buffers.
void VertexBuilder_EndFrame();
// A texture record is about to lose its GPU objects or be deleted: when it is the batch's texture,
// the vertices queued with it are drawn now, while it still exists, and the batch lets go of it.
void VertexBuilder_ForgetTexture(const TextureD3D* texture);
// Draws a range of a caller's own buffer (frozen vertex buffers).
void GR_D3D_DrawVertexBuffer(int type, int count, size_t byteOffset, int32_t formatKey, TextureD3D* texture,
                             CD3DVertexBuffer* vertexBuffer);
// Frees the ring, the built-in shaders and their layouts (device recovery and shutdown).
void VertexBuilder_ReleaseAll();

inline bool VertexBuilder_CanFreeze() { return true; }
// Fans cannot be drawn from a device buffer.
inline bool VertexBuilder_CanFreezeType(int type) { return type != PrimitiveType_TriangleFan; }

// Writes a fan of count vertices as the triangle list (0, i, i + 1), i = 1 … count − 2, and returns
// the number of vertices written: (count − 2) × 3, or 0 below three vertices.
int VertexBuilder_ExpandFan(const uint8_t* fan, int count, int stride, uint8_t* out);

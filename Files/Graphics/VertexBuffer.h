#pragma once
// Script vertex buffers: vertices written one element at a time in a vertex format, then drawn
// by copying them into the vertex batch or, once frozen, straight from a static GPU buffer. Buffers
// live in a table of small indices; a deleted buffer's slot is reused by the next one made.
//
// Two sets of writers exist: checked ones that find the element each call writes by usage and
// type, allow one write per element and vertex and warn about writes out of declaration order, and
// release-mode ones that write in sequence without those tests (they still ignore a call on a
// buffer that does not exist, is frozen or is not being filled).

#include <cstdint>
#include <vector>

#include "Files/Graphics/TexturePages.h"

struct CVertexFormat;
struct CD3DVertexBuffer;
class IBuffer;

constexpr uint32_t kVertexBufferDefaultSize = 32768;
constexpr uint32_t kVertexBufferMinSize = 256;
// The largest starting size vertex_create_buffer_ext takes (64 MiB); a buffer still grows past it
// as vertices are written.
constexpr uint32_t kVertexBufferMaxCreateSize = 64u << 20;

struct Buffer_Vertex {
    std::vector<uint8_t> data;  // empty once frozen
    uint32_t capacity = 0;      // bytes; kept when frozen
    int32_t writePosition = 0;
    int32_t elementsWritten = 0;  // release-mode writers
    int32_t elementCount = 0;
    uint32_t writtenMask = 0;  // checked writers
    uint32_t vertexCount = 0;
    bool frozen = false;
    int32_t buildingFormatId = -1;
    int32_t finishedFormatId = -1;
    int32_t buildingStride = 0;  // of the format given to the begin, for the release-mode writers
    CD3DVertexBuffer* deviceBuffer = nullptr;

    // Room for one more vertex of the building format (a new vertex is about to start).
    void Reserve(int32_t stride);
    // Where the checked writer `name` stores an element of this usage and type; null after its
    // fatal report.
    uint8_t* NextElement(int32_t usage, int32_t type, const char* name);
    // The same for an element of this type and any usage, without the order warning.
    uint8_t* NextElementOfType(int32_t type);
    // Moves the vertices into a static GPU buffer; left as it was when none can be made.
    void Freeze();
};

int VertexBuffer_Create(uint32_t size);  // below 256 bytes: 256
Buffer_Vertex* VertexBuffer_Get(int64_t index);
int VertexBuffer_SlotCount();
void VertexBuffer_Delete(int64_t index);

// Compiled code calls these directly. Begin and End report their faults as fatal errors.
bool VertexBuffer_Begin(int64_t index, int32_t formatId);
bool VertexBuffer_End(int64_t index);
// Release-mode writes of one word and of two floats.
void VertexBuffer_WriteUInt32(int64_t index, uint32_t value);
void VertexBuffer_WriteFloat2(int64_t index, float a, float b);
// The release-mode write of any element: count bytes in sequence.
void VertexBuffer_WriteUnchecked(int64_t index, const void* bytes, int32_t count);

// Draws a buffer's complete vertices with a primitive type (1 to 6) and texture (none, a texture
// id or a page entry, already checked).
void VertexBuffer_Submit(Buffer_Vertex* buffer, int type, const TextureArgument& texture);

// A new buffer holding vertices of a format copied from bytes: capacity max(count, minimum) with
// minimum 256 for whole-buffer copies and 0 for counted ones. -1 when it cannot be made.
int VertexBuffer_CreateFromBytes(const uint8_t* bytes, uint32_t count, const CVertexFormat* format, uint32_t minimum,
                                 uint32_t vertexCount);

// The byte buffer a buffer index names: the buffer table fills this lookup (Files/Buffer, buffer
// table and buffer built-ins); until then, and for an index without a buffer, it gives null.
using ByteBufferLookup = IBuffer* (*)(int32_t index);
extern ByteBufferLookup g_ByteBufferLookup;

// Graphics shutdown and device loss: every frozen buffer's GPU buffer goes (its vertices with it).
void VertexBuffer_ReleaseGPU();
// Deletes every buffer and empties the table.
void VertexBuffer_FreeAll();

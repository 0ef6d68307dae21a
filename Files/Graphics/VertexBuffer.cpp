/*
 * Holds vertex buffers in a table of slots, fills them and draws them. Begin picks the format and
 * rewinds the counters, writers append, and End turns the format being built into the finished one
 * that drawing looks up. Two ways of writing exist: the checked one follows a mask of elements and
 * hands out an address to fill, while the unchecked one appends bytes and counts calls. An
 * unfrozen buffer is drawn by copying its vertices into batches. A frozen one is drawn from a
 * device buffer, its own bytes are dropped, and Begin, End and the unchecked writers refuse it.
 */
#include "Files/Graphics/VertexBuffer.h"

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/VertexFormat.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Platform/MemoryManager.h"

ByteBufferLookup g_ByteBufferLookup = nullptr;

namespace {

// The position in this list is the buffer's index, and null marks a free slot.
std::vector<Buffer_Vertex*> g_slots;

void Fatal(const char* message) { Error_Report(message, true); }

// The block grows by half its size plus one vertex (unsigned arithmetic, new bytes zero).
void GrowFor(Buffer_Vertex& b, uint32_t needed, uint32_t stride) {
    // With capacity 100 and stride 20, a need of 110 grows the block to 100 + 50 + 20 = 170, while
    // a need of 500 gives exactly 500. Growing may move the data, so addresses handed out earlier
    // must not be used afterwards.
    if (b.capacity >= needed) return;
    uint32_t grown = b.capacity + b.capacity / 2 + stride;
    if (grown < needed) grown = needed;
    b.data.resize(grown, 0);
    b.capacity = grown;
}

// A buffer the release-mode writers may write to; null (silently) for anything else.
Buffer_Vertex* WritableUnchecked(int64_t index) {
    Buffer_Vertex* b = VertexBuffer_Get(index);
    // A building format of -1 means the buffer is not between Begin and End.
    if (!b || b->frozen || b->buildingFormatId == -1) return nullptr;
    return b;
}

void FreeDevice(Buffer_Vertex& b) {
    if (!b.deviceBuffer) return;
    // The object lives in memory from Mem_Alloc, so no destructor runs: it must release what it
    // holds before its memory goes. Setting the pointer to null makes a second call harmless.
    b.deviceBuffer->Release();
    Mem_Free(b.deviceBuffer);
    b.deviceBuffer = nullptr;
}

}  // namespace

// ---- the record -----------------------------------------------------------------------------------

void Buffer_Vertex::Reserve(int32_t stride) {
    // Added in 64 bits so that the sum can't wrap to a small number; past the 32-bit range the
    // block is left as it is.
    const uint64_t needed = static_cast<uint64_t>(writePosition) + static_cast<uint32_t>(stride);
    if (needed > UINT32_MAX) return;
    GrowFor(*this, static_cast<uint32_t>(needed), static_cast<uint32_t>(stride));
}

// Picks the first element of the wanted type that the current vertex still lacks, marks it written
// and returns where its bytes belong. Nothing here grows the block, so the caller must have
// reserved room for the vertex beforehand.
uint8_t* Buffer_Vertex::NextElement(int32_t usage, int32_t type, const char* name) {
    const CVertexFormat* format = VertexFormat_Find(buildingFormatId);
    if (!format) {
        Fatal("VERTEX BUILDER: vertex format invalid\n\n");
        return nullptr;
    }
    bool alreadyWritten = false;
    for (int32_t i = 0; i < format->elementCount; ++i) {
        const VertexElementRecord& e = format->elements[i];
        // A negative usage matches any usage, so the type alone decides.
        if ((usage >= 0 && e.usage != usage) || e.type != type) continue;
        const uint32_t bit = static_cast<uint32_t>(e.bit);
        // Passing over written elements lets repeated calls fill several elements of the same
        // usage and type, one after another in format order.
        if (writtenMask & bit) {
            alreadyWritten = true;
            continue;
        }
        writtenMask |= bit;
        if (name) {
            // Gives one warning for each lower bit still missing: starting a vertex with the
            // element whose bit is 4 warns twice, for bits 1 and 2.
            for (uint32_t earlier = 1; earlier != 0 && earlier < bit; earlier <<= 1) {
                if (!(writtenMask & earlier)) {
                    ReleaseConsole->Output(
                        "warning - %s - vertex buffer is being filled out of order, should be filled in same order "
                        "as format declaration\n",
                        name);
                }
            }
        }
        // Must be worked out before the step below, which moves the write position on when this
        // element completes the vertex; otherwise the address would fall in the next vertex.
        uint8_t* at = data.data() + writePosition + e.offset;
        // The mask returns to 0 with each full vertex, so a non-zero mask means a vertex is partly
        // written. VertexBuffer_End relies on this.
        if (writtenMask == format->elementMask) {
            writtenMask = 0;
            ++vertexCount;
            writePosition += format->stride;
        }
        return at;
    }
    // Reached when no element was free to take; the flag separates a repeated write from a type
    // that the format lacks.
    Fatal(alreadyWritten ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                         : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    return nullptr;
}

uint8_t* Buffer_Vertex::NextElementOfType(int32_t type) { return NextElement(-1, type, nullptr); }

void Buffer_Vertex::Freeze() {
    auto* device = static_cast<CD3DVertexBuffer*>(Mem_Alloc(sizeof(CD3DVertexBuffer)));
    device->Init();
    // Uses the finished format, so freezing belongs after VertexBuffer_End.
    device->Create(finishedFormatId, static_cast<int>(vertexCount), 0);
    // If the device buffer can't be made, the record is left unfrozen with its bytes intact, and
    // it can still be drawn by copying.
    if (!device->buffer) {
        device->Release();
        Mem_Free(device);
        return;
    }
    // Copies no more than the block holds, even if the write position is beyond its end.
    device->Update(data.data(), std::min<size_t>(static_cast<size_t>(writePosition), data.size()));
    deviceBuffer = device;
    frozen = true;
    data.clear();
    data.shrink_to_fit();
}

// ---- the table ------------------------------------------------------------------------------------

int VertexBuffer_Create(uint32_t size) {
    if (size < kVertexBufferMinSize) size = kVertexBufferMinSize;
    auto* b = new Buffer_Vertex;
    b->data.assign(size, 0);
    b->capacity = size;
    // Takes the lowest free slot. When none is free the list grows to 32 and then doubles, and the
    // buffer goes into the first new slot: with 32 full it gets index 32 of 64.
    for (size_t i = 0; i < g_slots.size(); ++i) {
        if (!g_slots[i]) {
            g_slots[i] = b;
            return static_cast<int>(i);
        }
    }
    const size_t old = g_slots.size();
    g_slots.resize(old == 0 ? 32 : old * 2, nullptr);
    g_slots[old] = b;
    return static_cast<int>(old);
}

Buffer_Vertex* VertexBuffer_Get(int64_t index) {
    // Compared as a 64-bit value before narrowing, so a huge index can't wrap onto a valid slot. A
    // free slot gives null as well.
    if (index < 0 || index >= static_cast<int64_t>(g_slots.size())) return nullptr;
    return g_slots[static_cast<size_t>(index)];
}

int VertexBuffer_SlotCount() { return static_cast<int>(g_slots.size()); }

void VertexBuffer_Delete(int64_t index) {
    Buffer_Vertex* b = VertexBuffer_Get(index);
    if (!b) return;
    // Batched vertices are flushed before the device buffer is released.
    VertexBuilder_Flush();
    FreeDevice(*b);
    delete b;
    g_slots[static_cast<size_t>(index)] = nullptr;
}

bool VertexBuffer_Begin(int64_t index, int32_t formatId) {
    Buffer_Vertex* b = VertexBuffer_Get(index);
    if (!b || b->frozen) {
        Error_Fatal("Illegal vertex buffer specified");
        return false;
    }
    const CVertexFormat* format = VertexFormat_Find(formatId);
    if (!format) {
        Error_Fatal("Illegal vertex format specified");
        return false;
    }
    // Rewinds without shrinking, so refilling a buffer reuses the block it has already grown. The
    // previous finished format stays until End replaces it.
    b->writtenMask = 0;
    b->buildingFormatId = format->id;
    b->buildingStride = format->stride;
    b->writePosition = 0;
    b->vertexCount = 0;
    b->elementsWritten = 0;
    b->elementCount = format->elementCount;
    return true;
}

bool VertexBuffer_End(int64_t index) {
    Buffer_Vertex* b = VertexBuffer_Get(index);
    if (!b || b->frozen) {
        Error_Fatal("Illegal vertex buffer specified.");
        return false;
    }
    // On this error the buffer stays open, so the missing elements can still be written and End
    // called again.
    if (b->writtenMask != 0) {
        Error_Fatal("Must finish writing vertex before end.");
        return false;
    }
    b->finishedFormatId = b->buildingFormatId;
    b->buildingFormatId = -1;
    b->buildingStride = 0;
    b->writtenMask = 0;
    return true;
}

void VertexBuffer_WriteUnchecked(int64_t index, const void* bytes, int32_t count) {
    Buffer_Vertex* b = WritableUnchecked(index);
    if (!b || count <= 0) return;
    // Makes room for at least a whole vertex even when a single element is written.
    const uint32_t stride = static_cast<uint32_t>(std::max(b->buildingStride, count));
    const uint64_t needed = static_cast<uint64_t>(b->writePosition) + stride;
    // The write position is a signed 32-bit number, so a write that would take it past that range
    // is dropped.
    if (needed > INT32_MAX) return;
    GrowFor(*b, static_cast<uint32_t>(needed), stride);
    std::memcpy(b->data.data() + b->writePosition, bytes, static_cast<size_t>(count));
    b->writePosition += count;
    // One call counts as one element whatever its size. With a format of three elements, the third
    // and sixth calls each complete a vertex.
    if (++b->elementsWritten >= b->elementCount) {
        ++b->vertexCount;
        b->elementsWritten = 0;
    }
}

void VertexBuffer_WriteUInt32(int64_t index, uint32_t value) { VertexBuffer_WriteUnchecked(index, &value, 4); }

void VertexBuffer_WriteFloat2(int64_t index, float a, float b) {
    // Both floats go in one call so that they count as a single element.
    const float values[2] = {a, b};
    VertexBuffer_WriteUnchecked(index, values, 8);
}

// ---- drawing --------------------------------------------------------------------------------------

namespace {

TextureD3D* DeviceTexture(const TextureArgument& texture) {
    // An entry is followed to the texture id it holds; other kinds of argument draw without a
    // texture.
    switch (texture.kind) {
        case TextureArgKind::TextureId: return GR_Texture_Get(texture.textureId);
        case TextureArgKind::PageEntry: return texture.entry ? GR_Texture_Get(texture.entry->texture) : nullptr;
        default: return nullptr;
    }
}

// Vertices of a primitive that a split may not cut: lists only.
int PieceUnit(int type) {
    // 0 marks types such as strips and fans, whose neighbouring triangles share vertices. Cutting
    // one would lose triangles at the joint, so an unfrozen buffer of that kind is drawn only if
    // it fits in one batch.
    switch (type) {
        case PrimitiveType_PointList: return 1;
        case PrimitiveType_LineList: return 2;
        case PrimitiveType_TriangleList: return 3;
        default: return 0;
    }
}

void CopyToBatch(int type, TextureD3D* texture, int32_t formatKey, const uint8_t* from, int count, int stride) {
    void* at = VertexBuilder_AllocVerts(type, texture, formatKey, count);
    std::memcpy(at, from, static_cast<size_t>(count) * static_cast<size_t>(stride));
}

}  // namespace

void VertexBuffer_Submit(Buffer_Vertex* buffer, int type, const TextureArgument& textureArgument) {
    if (!buffer) return;
    TextureD3D* texture = DeviceTexture(textureArgument);
    // A frozen buffer no longer has its bytes, so it is drawn from the device buffer and takes no
    // part in the batch checks below.
    if (buffer->frozen) {
        if (type == PrimitiveType_TriangleFan) return;
        GR_D3D_DrawVertexBuffer(type, static_cast<int>(buffer->vertexCount), 0, buffer->finishedFormatId, texture,
                                buffer->deviceBuffer);
        return;
    }
    const CVertexFormat* format = VertexFormat_Find(buffer->finishedFormatId);
    if (!format) {
        Fatal("vertex_submit: vertex format invalid");
        return;
    }
    // The format needs both position and colour only when no shader is set.
    if (!Shader_Current() && !VertexFormat_HasPositionAndColour(format->usageMask)) {
        Fatal(
            "vertex_submit: vertex format not supported by fixed function emulation (at a minimum you need "
            "position and colour)");
        return;
    }
    const int stride = format->stride;
    if (stride <= 0) return;
    // Never more vertices than the block holds, whatever the counters say.
    const uint64_t held = buffer->data.size() / static_cast<size_t>(stride);
    const int count = static_cast<int>(std::min<uint64_t>(buffer->vertexCount, held));
    if (count <= 0) return;
    const int maxVerts = VertexBuilder_GetMaxVerts();
    const int maxBytes = VertexBuilder_GetMinBufferSize();
    if (static_cast<int64_t>(stride) * count < maxBytes && count < maxVerts) {
        CopyToBatch(type, texture, format->id, buffer->data.data(), count, stride);
        return;
    }
    const int unit = PieceUnit(type);
    if (unit == 0) return;
    // The largest piece that fits both limits, cut down to whole primitives. With 1000 bytes, a
    // stride of 24 and triangles, 41 vertices fit and 39 are used. A piece of 0 would never
    // advance the loop, hence the check.
    int piece = std::min(maxBytes / stride, maxVerts);
    piece -= piece % unit;
    if (piece <= 0) return;
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, piece);
        CopyToBatch(type, texture, format->id, buffer->data.data() + static_cast<size_t>(done) * stride, n, stride);
        // Each piece is one batch allocation of its own.
        VertexBuilder_Flush();
        done += n;
    }
}

int VertexBuffer_CreateFromBytes(const uint8_t* bytes, uint32_t count, const CVertexFormat* format, uint32_t minimum,
                                 uint32_t vertexCount) {
    if (!format) return -1;
    const uint32_t size = std::max(count, minimum);
    auto* b = new Buffer_Vertex;
    b->data.assign(size, 0);
    b->capacity = size;
    if (bytes && count > 0) std::memcpy(b->data.data(), bytes, count);
    b->writePosition = static_cast<int32_t>(count);
    b->vertexCount = vertexCount;
    // The bytes are taken as finished vertices, so the buffer can be drawn without a Begin and
    // End.
    b->finishedFormatId = format->id;
    b->elementCount = format->elementCount;
    // Into the table as any new buffer.
    const int index = VertexBuffer_Create(kVertexBufferMinSize);
    delete g_slots[static_cast<size_t>(index)];
    g_slots[static_cast<size_t>(index)] = b;
    return index;
}

void VertexBuffer_ReleaseGPU() {
    for (Buffer_Vertex* b : g_slots) {
        if (b) FreeDevice(*b);
    }
}

void VertexBuffer_FreeAll() {
    // Device buffers are released before their records are deleted. The list ends up empty, so the
    // next buffer created gets index 0.
    for (Buffer_Vertex*& b : g_slots) {
        if (b) FreeDevice(*b);
        delete b;
        b = nullptr;
    }
    g_slots.clear();
}

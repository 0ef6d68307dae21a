#include "Files/Graphics_API/Device/VertexBuilderM.h"

#include <cstring>
#include <vector>

#include "Files/Graphics_API/Device/RenderStates.h"
#include "Files/Graphics_API/Device/BuiltinShadersM.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Platform/MemoryManager.h"
#include "host/gpu/Gpu.h"

VertexBuilder g_VertexBuilder = {PrimitiveType_None, nullptr, 0, 0, true, 0, 0, nullptr, 0, nullptr, nullptr, 0, 1, 0};

namespace {

// The list a fan becomes, built once per flush of a fan.
std::vector<uint8_t> g_fanScratch;

size_t NextPowerOfTwo(size_t bytes) {
    size_t size = 1;
    while (size < bytes) size <<= 1;
    return size;
}

void GrowStorage(size_t bytes) {
    VertexBuilder& b = g_VertexBuilder;
    size_t size = NextPowerOfTwo(bytes);
    b.storage = static_cast<uint8_t*>(Mem_ReAlloc(b.storage, size));
    b.storageSize = size;
    b.capacity = static_cast<int>(size / static_cast<size_t>(b.stride));
}

int RoundUp(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

// The ring buffer the next bytes go into, and the offset they start at.
CD3DVertexBuffer* ChooseBuffer(int bytes) {
    VertexBuilder& b = g_VertexBuilder;
    if (CD3DVertexBuffer* c = b.current) {
        int start = RoundUp(c->bytesUsed, b.stride);
        if (start + bytes <= c->size) {
            c->bytesUsed = start;
            return c;
        }
        // A buffer last used in an earlier frame may start again from its beginning.
        CD3DVertexBuffer* first = c->next ? c->next : b.ringHead;
        CD3DVertexBuffer* walk = first;
        do {
            if (walk->size >= bytes && walk->lastUse + 1 <= b.batchFrame) {
                walk->bytesUsed = 0;
                b.current = walk;
                return walk;
            }
            walk = walk->next ? walk->next : b.ringHead;
        } while (walk != first);
    }
    auto* made = static_cast<CD3DVertexBuffer*>(Mem_Alloc(sizeof(CD3DVertexBuffer)));
    made->Init();
    // Rounded up, so that frames whose batch creeps up by a few vertices at a time reuse one buffer
    // rather than each making a new one a little larger.
    size_t size = bytes > kVertexBufferMinBytes ? NextPowerOfTwo(static_cast<size_t>(bytes)) : kVertexBufferMinBytes;
    int vertices = static_cast<int>(size / static_cast<size_t>(b.stride));
    made->Create(b.formatKey, vertices, VertexBufferFlag_Dynamic);
    if (!b.ringHead) {
        b.ringHead = made;
    } else {
        CD3DVertexBuffer* last = b.ringHead;
        while (last->next) last = last->next;
        last->next = made;
    }
    ++b.bufferCount;
    b.current = made;
    return made;
}

// The most vertices one draw call of a list takes. The software GPU driver's work for one draw grows
// faster than its length (about 15 ms of a frame's main thread for 160,000 vertices of small tiles
// in two draws, 9 ms in pieces of 384), so a long batch is drawn from its one upload in pieces of
// whole primitives, in order. Strips are never split.
int DrawPieceVerts(int type) {
    if (type == PrimitiveType_TriangleList || type == PrimitiveType_LineList || type == PrimitiveType_PointList)
        return kDrawPieceVerts;
    return 0x7FFFFFFF;
}

void Submit() {
    VertexBuilder& b = g_VertexBuilder;
    const uint8_t* vertices = b.storage;
    int count = b.count;
    if (b.type == PrimitiveType_TriangleFan) {
        int listCount = count >= 3 ? (count - 2) * 3 : 0;
        g_fanScratch.resize(static_cast<size_t>(listCount) * static_cast<size_t>(b.stride));
        count = VertexBuilder_ExpandFan(b.storage, b.count, b.stride, g_fanScratch.data());
        vertices = g_fanScratch.data();
    }
    int type = b.type == PrimitiveType_TriangleFan ? PrimitiveType_TriangleList : b.type;
    if (count <= 0 || !g_D3DDisplay.hasDevice) return;
    int bytes = count * b.stride;
    CD3DVertexBuffer* target = ChooseBuffer(bytes);
    target->lastUse = b.batchFrame;
    if (target->buffer) {
        host::gpu::UpdateBuffer(target->buffer, static_cast<size_t>(target->bytesUsed), static_cast<size_t>(bytes),
                                vertices);
    }
    GR_D3D_SetTexture(g_RenderTargets.baseTextureStage, b.texture);
    const int piece = DrawPieceVerts(type);
    for (int first = 0; first < count; first += piece) {
        const int n = count - first < piece ? count - first : piece;
        GR_D3D_DrawPrimitives(type, n, static_cast<size_t>(target->bytesUsed) + static_cast<size_t>(first) * b.stride,
                              b.formatKey, target->buffer);
    }
    target->bytesUsed += bytes;
    ++b.drawCalls;  // a batch counts once, however many pieces it is drawn in
}

}  // namespace

// ---- CD3DVertexBuffer -------------------------------------------------------------------------------

void CD3DVertexBuffer::Init() { std::memset(this, 0, sizeof *this); }

void CD3DVertexBuffer::Create(int32_t key, int vertexCount, uint32_t createFlags) {
    formatKey = key;
    flags = createFlags;
    stride = GR_D3D_StrideOfFormat(key);
    size = vertexCount * stride;
    bytesUsed = 0;
    if (!g_D3DDisplay.hasDevice || size <= 0) return;
    buffer = host::gpu::CreateBuffer(static_cast<size_t>(size), (createFlags & VertexBufferFlag_Dynamic) != 0, nullptr);
    GR_D3D_CheckResult(buffer ? host::gpu::TakeError() : kResultFail, "GR_D3D_Device->CreateBuffer", __FILE__,
                       __LINE__);
}

void CD3DVertexBuffer::Update(const void* data, size_t bytes) {
    if (!buffer || !data) return;
    size_t limit = static_cast<size_t>(size);
    host::gpu::UpdateBuffer(buffer, 0, bytes < limit ? bytes : limit, data);
}

void CD3DVertexBuffer::Release() {
    host::gpu::ReleaseBuffer(buffer);
    buffer = nullptr;
}

// ---- the batch ------------------------------------------------------------------------------------

int VertexBuilder_ExpandFan(const uint8_t* fan, int count, int stride, uint8_t* out) {
    if (count < 3) return 0;
    size_t s = static_cast<size_t>(stride);
    for (int i = 1; i <= count - 2; ++i) {
        std::memcpy(out, fan, s);
        std::memcpy(out + s, fan + s * static_cast<size_t>(i), 2 * s);
        out += 3 * s;
    }
    return (count - 2) * 3;
}

void* VertexBuilder_AllocVerts(int type, TextureD3D* texture, int32_t formatKey, int n) {
    VertexBuilder& b = g_VertexBuilder;
    int grow = 0;
    bool continued = b.texture == texture && b.type == type && b.formatKey == formatKey && !StateManager_HasChanges() &&
                     !b.noMerge && b.count + n <= b.capacity;
    if (continued) {
        grow = b.count;
    } else {
        int old = b.count;
        VertexBuilder_Flush();
        b.type = type;
        b.texture = texture;
        b.formatKey = formatKey;
        b.stride = GR_D3D_StrideOfFormat(formatKey);
        // The storage holds fewer vertices of a wider format: count them again for this stride.
        b.capacity = b.stride > 0 ? static_cast<int>(b.storageSize / static_cast<size_t>(b.stride)) : 0;
        b.noMerge =
            type == PrimitiveType_LineStrip || type == PrimitiveType_TriangleStrip || type == PrimitiveType_TriangleFan;
        // Size the storage for the previous batch plus this request, so that a run of small
        // requests that overflowed once fits next time.
        grow = old + n > b.capacity ? old : 0;
        if (grow + n > kVertexBuilderMaxBatchVerts) grow = 0;
    }
    size_t needed = static_cast<size_t>(grow + n) * static_cast<size_t>(b.stride);
    if (needed > b.storageSize) GrowStorage(needed);
    void* at = b.storage + static_cast<size_t>(b.count) * static_cast<size_t>(b.stride);
    b.count += n;
    return at;
}

void VertexBuilder_UnallocVerts(int n) {
    VertexBuilder& b = g_VertexBuilder;
    b.count = n < b.count ? b.count - n : 0;
}

void VertexBuilder_Flush() {
    VertexBuilder& b = g_VertexBuilder;
    if (b.type != PrimitiveType_None) {
        Submit();
        b.type = PrimitiveType_None;
        b.noMerge = true;
        b.count = 0;
    }
    StateManager_ApplyChanges();
}

void VertexBuilder_EndFrame() {
    VertexBuilder& b = g_VertexBuilder;
    ++b.batchFrame;
    b.type = PrimitiveType_None;
    b.count = 0;
}

void VertexBuilder_ForgetTexture(const TextureD3D* texture) {
    VertexBuilder& b = g_VertexBuilder;
    if (!texture || b.texture != texture) return;
    if (b.type != PrimitiveType_None) VertexBuilder_Flush();
    b.texture = nullptr;
}

void GR_D3D_DrawVertexBuffer(int type, int count, size_t byteOffset, int32_t formatKey, TextureD3D* texture,
                             CD3DVertexBuffer* vertexBuffer) {
    if (!vertexBuffer) return;
    VertexBuilder_Flush();
    GR_D3D_SetTexture(g_RenderTargets.baseTextureStage, texture);
    GR_D3D_DrawPrimitives(type, count, byteOffset, formatKey, vertexBuffer->buffer);
    ++g_VertexBuilder.drawCalls;
}

void VertexBuilder_ReleaseAll() {
    VertexBuilder& b = g_VertexBuilder;
    CD3DVertexBuffer* record = b.ringHead;
    while (record) {
        CD3DVertexBuffer* next = record->next;
        record->Release();
        Mem_Free(record);
        record = next;
    }
    b.ringHead = b.current = nullptr;
    b.bufferCount = 0;
    b.type = PrimitiveType_None;
    b.count = 0;
    GR_D3D_ReleaseBuiltinShaders();
}

// The buffer table. Slots sit in chunks of kChunkSlots that are made once and never move; the
// directory of chunks is fixed in size, so growing the table only publishes new chunks and a
// larger capacity, and a lookup never reads memory that another thread is replacing.
#include "Files/Buffer/Buffer_Manager.h"

#include <atomic>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/DataStructures/DsSecureSave.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics_API/Device/VertexFormat.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Base/AreaModule.h"
#include "Files/Base/RunHooks.h"
#include "Platform/Mutex.h"
#include "Files/Buffer/Buffer_Module.h"

namespace {

constexpr int32_t kChunkSlots = 256;
// 8192 chunks of 256 slots give 2097152 buffers, which doubling from 32 reaches exactly.
constexpr int32_t kMaxChunks = 8192;  // about two million buffers
constexpr int32_t kFirstCapacity = 32;

using Slot = std::atomic<IBuffer*>;

// A reserved slot is not empty but holds no buffer yet.
IBuffer* const kReserved = reinterpret_cast<IBuffer*>(alignof(IBuffer));

// Made at program load, before any thread can create a buffer.
Mutex g_allocMutex("Buffer_Alloc");
// Entries go from null to a chunk once and keep it, even across Buffer_Reset.
std::atomic<Slot*> g_chunks[kMaxChunks] = {};
// The number of indexes in use by the table, which can be less than the slots made: at capacity 32
// the first chunk already has 256.
std::atomic<int32_t> g_capacity{0};

// A script vertex buffer as the vertex-buffer built-ins of this group read it.
bool LookUpVertexBuffer(int32_t index, BufferVertexSource& out) {
    Buffer_Vertex* vertices = VertexBuffer_Get(index);
    if (!vertices) return false;
    const CVertexFormat* format = VertexFormat_Find(vertices->finishedFormatId);
    out.frozen = vertices->frozen;
    out.vertexCount = static_cast<int32_t>(vertices->vertexCount);
    out.hasFormat = format != nullptr;
    // Without a format the stride is 0, so the size test below passes and hasFormat is what tells
    // the caller.
    out.stride = format ? format->stride : 0;
    out.bytes = vertices->data.empty() ? nullptr : vertices->data.data();
    // The vertices must lie inside the bytes the buffer holds.
    if (static_cast<int64_t>(out.stride) * out.vertexCount > static_cast<int64_t>(vertices->data.size())) {
        out.bytes = nullptr;
    }
    return true;
}

BufferVertexLookup g_vertexLookup = LookUpVertexBuffer;

Slot* SlotAt(int32_t index) {
    // The acquire pairs with the release in GrowLocked: whoever sees the larger capacity also sees
    // the chunks behind it. Index 300 is slot 44 of chunk 1.
    if (index < 0 || index >= g_capacity.load(std::memory_order_acquire)) return nullptr;
    Slot* chunk = g_chunks[index / kChunkSlots].load(std::memory_order_acquire);
    return chunk ? &chunk[index % kChunkSlots] : nullptr;
}

// Under the lock: makes the table twice as large (32 the first time); false when it is at its
// limit.
bool GrowLocked() {
    const int32_t capacity = g_capacity.load(std::memory_order_relaxed);
    const int64_t wanted = capacity == 0 ? kFirstCapacity : static_cast<int64_t>(capacity) * 2;
    const int64_t limit = static_cast<int64_t>(kMaxChunks) * kChunkSlots;
    const int32_t grown = static_cast<int32_t>(wanted < limit ? wanted : limit);
    if (grown <= capacity) return false;
    for (int32_t chunk = capacity / kChunkSlots; chunk * kChunkSlots < grown; ++chunk) {
        // Growing from 32 to 64 stays inside chunk 0, and after a reset the old chunks are still
        // there; both cases reuse what exists.
        if (g_chunks[chunk].load(std::memory_order_relaxed)) continue;
        Slot* slots = new Slot[kChunkSlots];
        for (int32_t i = 0; i < kChunkSlots; ++i) slots[i].store(nullptr, std::memory_order_relaxed);
        // Published after its slots are set to null, so a lookup cannot read a slot without a
        // value.
        g_chunks[chunk].store(slots, std::memory_order_release);
    }
    // Stored last, when each chunk below the new capacity exists.
    g_capacity.store(grown, std::memory_order_release);
    return true;
}

IBuffer* MakeBuffer(int size, int kind, int alignment) {
    if (kind == eBuffer_Fast) return new Buffer_Fast(size, kind, alignment);
    return new Buffer_Standard(size, kind, alignment);
}

}  // namespace

// Reserves the lowest free index, or returns -1 when the table is at its limit. The caller must
// fill it with Buffer_StoreInSlot; until then Buffer_Get gives null for it and Buffer_Free leaves
// it alone.
int32_t Buffer_AllocSlot() {
    MutexLock hold(g_allocMutex);
    for (;;) {
        const int32_t capacity = g_capacity.load(std::memory_order_relaxed);
        for (int32_t index = 0; index < capacity; ++index) {
            Slot* slot = SlotAt(index);
            IBuffer* expected = nullptr;
            // The lock keeps other allocations out, but Buffer_Free empties slots without it,
            // hence the atomic exchange.
            if (slot && slot->compare_exchange_strong(expected, kReserved)) return index;
        }
        if (!GrowLocked()) return -1;
    }
}

void Buffer_StoreInSlot(int32_t index, IBuffer* buffer) {
    if (Slot* slot = SlotAt(index)) slot->store(buffer, std::memory_order_release);
}

int32_t Buffer_Create(int size, int kind, int alignment) {
    if (kind < 0 || kind > eBuffer_VBuffer) {
        Error_Fatal(
            "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
            "buffer_vbuffer");
        return -1;
    }
    // Every kind other than eBuffer_Fast becomes a Buffer_Standard, which is told its kind.
    return Buffer_Adopt(MakeBuffer(size, kind, alignment));
}

int32_t Buffer_CreateWrapping(void* data, int size, bool owns) {
    auto* buffer = new Buffer_Standard(data, size, eBuffer_Fixed, 1, owns);
    // The wrapped memory already has content, so all of it counts as used from the start.
    buffer->m_UsedSize = buffer->m_Size;
    return Buffer_Adopt(buffer);
}

// Takes over the buffer: it ends up in the table or, when no slot is free, is deleted here. After
// -1 the caller must not touch it again.
int32_t Buffer_Adopt(IBuffer* buffer) {
    if (!buffer) return -1;
    const int32_t index = Buffer_AllocSlot();
    if (index < 0) {
        OutputConsole->Output("Buffer table is full: no buffer created\n");
        delete buffer;
        return -1;
    }
    Buffer_StoreInSlot(index, buffer);
    return index;
}

IBuffer* Buffer_Get(int32_t index) {
    Slot* slot = SlotAt(index);
    if (!slot) return nullptr;
    IBuffer* buffer = slot->load(std::memory_order_acquire);
    // A reserved slot holds a marker, not an object, so it must not leave this function as a
    // pointer.
    return buffer == kReserved ? nullptr : buffer;
}

bool Buffer_IsValid(int32_t index) { return Buffer_Get(index) != nullptr; }

void Buffer_Free(int32_t index) {
    Slot* slot = SlotAt(index);
    if (!slot) return;
    IBuffer* buffer = slot->load(std::memory_order_acquire);
    if (buffer == kReserved) return;
    // Emptied before the delete, so that a later lookup finds null and not a deleted buffer.
    // Pointers fetched earlier through Buffer_Get are dead after this call.
    slot->store(nullptr, std::memory_order_release);
    delete buffer;
}

void Buffer_FreeAll() {
    const int32_t capacity = g_capacity.load(std::memory_order_acquire);
    for (int32_t index = 0; index < capacity; ++index) Buffer_Free(index);
}

int32_t Buffer_CountLive() {
    int32_t live = 0;
    const int32_t capacity = g_capacity.load(std::memory_order_acquire);
    for (int32_t index = 0; index < capacity; ++index) {
        if (Buffer_Get(index)) ++live;
    }
    return live;
}

int32_t Buffer_Capacity() { return g_capacity.load(std::memory_order_acquire); }

int Buffer_WriteByIndex(int32_t index, int type, const BufferValue& value) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Error_Fatal("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->Write(type, value);
}

// The bytes go through WriteRaw as unsigned 8-bit data; an unknown index is a fatal error and
// gives -1.
int Buffer_WriteRawByIndex(int32_t index, const void* bytes, int count) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Error_Fatal("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->WriteRaw(eBuffer_U8, bytes, count);
}

void Buffer_AddRef(IBuffer* buffer) {
    if (buffer) ++buffer->m_RefCount;
}

void Buffer_ReleaseRef(IBuffer* buffer) {
    if (!buffer) return;
    // One release too many is reported and the count put back to 0, so that the next hold counts
    // from 1 again.
    if (--buffer->m_RefCount < 0) {
        OutputConsole->Output("Decrementing buffer ref count to less than zero\n");
        buffer->m_RefCount = 0;
    }
}

void Buffer_ReleaseRefByIndex(int32_t index) {
    // Tells an index outside the table from an empty slot inside it, as Buffer_Get gives null for
    // both.
    if (index < 0 || index >= Buffer_Capacity()) {
        OutputConsole->Output("Attempting to dec buffer ref count on buffer with invalid index %d\n", index);
        return;
    }
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        OutputConsole->Output("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n", index);
        return;
    }
    Buffer_ReleaseRef(buffer);
}

void Buffer_SetVertexLookup(BufferVertexLookup lookup) { g_vertexLookup = lookup; }

bool Buffer_FindVertexBuffer(int32_t vertexBuffer, BufferVertexSource& out) {
    // Cleared first, so a failed lookup does not leave the caller with values from an earlier one.
    out = BufferVertexSource{};
    return g_vertexLookup && g_vertexLookup(vertexBuffer, out);
}

// Hands the table's lookup and free functions to code that reaches buffers by index through them.
void Buffer_InstallServices() {
    g_ByteBufferLookup = Buffer_Get;
    DsSecure_SetBufferLookup(Buffer_Get);
    Async_SetBufferFree(Buffer_Free);
}

void Buffer_Reset() {
    // Runs before the buffers are deleted, because releasing the queued loads looks their buffers
    // up by index and changes their counts.
    BufferAsync_Reset();
    Buffer_FreeAll();
    // The chunks stay made (no lookup may find them gone); the table starts empty again.
    MutexLock hold(g_allocMutex);
    // Buffer_FreeAll skips reserved slots, so they are emptied here; otherwise those indexes would
    // stay taken in the next game life.
    for (auto& entry : g_chunks) {
        Slot* chunk = entry.load(std::memory_order_acquire);
        if (!chunk) continue;
        for (int32_t i = 0; i < kChunkSlots; ++i) chunk[i].store(nullptr, std::memory_order_relaxed);
    }
    // From 0 the next allocation grows the table to 32 again and finds chunk 0 already made.
    g_capacity.store(0, std::memory_order_release);
    // Drops a lookup put in by Buffer_SetVertexLookup.
    g_vertexLookup = LookUpVertexBuffer;
}

#pragma once
// The buffer table: every script buffer is an index into one process-wide table of IBuffer
// records. The runner's other modules (saved games, secure map saves, networking, recording, the
// asynchronous queue) create and find buffers here; the "Buffers.." built-ins wrap it.
//
// The slots live in fixed chunks that never move once made, so a lookup on the main thread stays
// valid while a worker thread creates a buffer and the table grows. Reserving a slot takes the
// "Buffer_Alloc" lock; lookups and deletes run on the main thread without it.

#include <cstdint>

#include "Files/File/IBuffer.h"

// Reserves the lowest empty slot (growing the table to 32, then doubling, when none is left) and
// returns its index; -1 when the table cannot grow any more. Any thread.
int32_t Buffer_AllocSlot();
// Puts a buffer into a slot that Buffer_AllocSlot reserved; null releases the reservation.
void Buffer_StoreInSlot(int32_t index, IBuffer* buffer);
// A new buffer of that kind in a reserved slot. A kind above 4 is the fatal "Unknown buffer type"
// and -1. Any thread.
int32_t Buffer_Create(int size, int kind, int alignment);
// A fixed buffer of alignment 1 over the given memory, its used size the whole block; it frees the
// memory (Mem_Free) when it owns it.
int32_t Buffer_CreateWrapping(void* data, int size, bool owns);
// Takes over a buffer made elsewhere and gives it a slot; -1 (and the buffer deleted) when the
// table is full.
int32_t Buffer_Adopt(IBuffer* buffer);

// The buffer at an index; null for an index outside the table or an empty or reserved slot.
IBuffer* Buffer_Get(int32_t index);
// True when the index names a buffer.
bool Buffer_IsValid(int32_t index);
// Deletes the buffer at the index, if any, and empties its slot.
void Buffer_Free(int32_t index);
// Deletes every buffer (the end of the program).
void Buffer_FreeAll();
int32_t Buffer_CountLive();
// The number of slots the table has grown to (0 at start, then 32, 64, ...).
int32_t Buffer_Capacity();

// IBuffer::Write / IBuffer::WriteRaw (type u8) by index; an invalid index is the fatal
// "Illegal Buffer Index %d" and -1.
int Buffer_WriteByIndex(int32_t index, int type, const BufferValue& value);
int Buffer_WriteRawByIndex(int32_t index, const void* bytes, int count);

// Who uses a buffer besides the script that owns it: asynchronous loads in flight and every buffer
// sound add 1. A buffer with a count above 0 can be neither deleted nor resized.
void Buffer_AddRef(IBuffer* buffer);
// Lowers the count; below 0 prints "Decrementing buffer ref count to less than zero".
void Buffer_ReleaseRef(IBuffer* buffer);
// The same by index, with a console line for an index outside the table or an empty slot.
void Buffer_ReleaseRefByIndex(int32_t index);
// The audio core's names for the same count.
inline void Buffer_AddAudioRef(IBuffer* buffer) { Buffer_AddRef(buffer); }
inline void Buffer_ReleaseAudioRef(IBuffer* buffer) { Buffer_ReleaseRef(buffer); }

// What the three vertex-buffer built-ins read of a vertex buffer: the script vertex buffers unless a
// test sets a lookup of its own.
struct BufferVertexSource {
    const uint8_t* bytes = nullptr;
    int32_t vertexCount = 0;
    int32_t stride = 0;  // the bytes of one vertex; 0 when the buffer has no finished format
    bool frozen = false;
    bool hasFormat = false;  // its vertex format can still be found
};
using BufferVertexLookup = bool (*)(int32_t vertexBuffer, BufferVertexSource& out);
void Buffer_SetVertexLookup(BufferVertexLookup lookup);
// False when no vertex buffer of that index exists.
bool Buffer_FindVertexBuffer(int32_t vertexBuffer, BufferVertexSource& out);

// Start-up: installs the table into the modules that look buffers up by index (saved games, secure
// map saves, vertex buffers made from buffers, the asynchronous queue's buffer freeing) and the
// shutdown hook.
void Buffer_InstallServices();

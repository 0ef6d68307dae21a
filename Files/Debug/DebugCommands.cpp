// The debugger's read commands: each reads its request from the packet and appends its reply.
#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsSequences.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Object/Instance.h"
#include "Platform/MemoryManager.h"

namespace {

// The most rows sent for one array in one reply; the debugger asks for later rows with a higher
// first row.
constexpr int32_t kArrayRows = 10;
// Bytes of buffer content sent per request, and also the unit in which the debugger numbers its
// pages.
constexpr int32_t kBufferPage = 1024;

// Answers each id with the id, a found flag and, when the flag is 1, the instance. The flag tells
// the receiver whether instance data follows.
void Instances(IBuffer* out, DebugReader& in) {
    const uint32_t n = in.U32();
    // Checked before anything is written, so a count the packet cannot hold produces no reply data
    // and no long loop.
    if (!in.Fits(n, 4)) return;
    DW_U32(out, n);
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t id = in.S32();
        DW_U32(out, uint32_t(id));
        // Negative ids are answered as not found without a lookup.
        CInstance* instance = id >= 0 ? Instance_FindById(id) : nullptr;
        DW_U32(out, instance ? 1 : 0);
        if (instance) Debug_WriteInstance(out, instance);
    }
}

// Works like Instances, but with 64-bit handles, hence the 8 bytes per entry.
void Objects(IBuffer* out, DebugReader& in) {
    const uint32_t n = in.U32();
    if (!in.Fits(n, 8)) return;
    DW_U32(out, n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t handle = in.U64();
        DW_U64(out, handle);
        VLObjectBase* object = Debug_FindObject(handle);
        DW_U32(out, object ? 1 : 0);
        if (object) Debug_WriteObjectProperties(out, object);
    }
}

// Each watch is an id followed by a block that Debug_EvaluateBlock reads from the packet and runs.
// The id and value are written after the evaluation, so a watch that cannot be evaluated adds
// nothing and ends the loop.
void Watches(IBuffer* out, DebugReader& in) {
    const uint32_t n = in.U32();
    if (!in.Fits(n, 8)) return;
    DW_U32(out, n);
    // The Fits test above covers 8 bytes per watch, while the blocks are consumed by the
    // evaluator, so the reader is tested again before each watch.
    for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
        const uint32_t id = in.U32();
        ScriptValue result;
        bool errored = false;
        if (!Debug_EvaluateBlock(in, &result, &errored)) return;
        DW_U32(out, id);
        Debug_WriteValue(out, result);
        ScriptValue_Free(&result);
    }
}

// The first word of the reply tells the two layouts apart: 1 is followed by memory use, a 64-bit
// zero and the paused state, 0 by the running state.
void DebugState(IBuffer* out, DebugReader& in) {
    const int32_t flags = in.S32();
    if (in.Failed()) return;
    const bool paused = Debug_IsPaused();
    DW_U32(out, paused ? 1 : 0);
    if (paused) {
        DW_U32(out, Debug_MemoryUsed(out));
        DW_U64(out, 0);
        Debug_WritePausedState(out, flags);
    } else {
        Debug_WriteRunningState(out, flags);
    }
}

// Sends a window of rows for each array. The total row count precedes the window, so the debugger
// can tell how many rows there are to page through. Each request takes 12 bytes: an 8-byte handle
// and a 4-byte first row.
void Arrays(IBuffer* out, DebugReader& in) {
    const uint32_t n = in.U32();
    if (!in.Fits(n, 12)) return;
    DW_U32(out, n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t handle = in.U64();
        int32_t first = in.S32();
        DW_U64(out, handle);
        RefArray* array = Debug_FindArray(handle);
        // A missing array counts as one with no rows. That keeps k at 0 below, so the row loop
        // never touches a null array.
        const int32_t rows = array && array->rows ? array->rowCount : 0;
        DW_U32(out, uint32_t(rows));
        int32_t k;
        // A negative first row asks for the whole array if it is small: 10 rows are all sent,
        // while for 25 rows just the total goes out with k = 0.
        if (first < 0) {
            first = 0;
            k = rows <= kArrayRows ? rows : 0;
        } else {
            // With 25 rows, first = 20 gives 5 rows and first = 30 gives -5, clamped to 0. The
            // subtraction is done in 64 bits before the clamp.
            k = int32_t(std::clamp<int64_t>(int64_t(rows) - first, 0, kArrayRows));
        }
        DW_U32(out, uint32_t(first));
        DW_U32(out, uint32_t(k));
        for (int32_t r = 0; r < k; ++r) {
            const ArrayRow& row = array->rows[first + r];
            // A row without storage is sent as length 0, which keeps the row numbering intact.
            const int32_t length = row.items ? row.length : 0;
            DW_U32(out, uint32_t(length));
            for (int32_t c = 0; c < length; ++c) Debug_WriteValue(out, row.items[c]);
        }
    }
}

// Echoes kind, index and start for each request, then lets Debug_WriteDSPage add the page. The
// echoed start is raised to 0, while the page writer receives the start as it was sent.
void DataStructures(IBuffer* out, DebugReader& in) {
    const uint32_t n = in.U32();
    if (!in.Fits(n, 12)) return;
    DW_U32(out, n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t kind = in.U32();
        const uint32_t index = in.U32();
        const int32_t start = in.S32();
        DW_U32(out, kind);
        DW_U32(out, index);
        DW_U32(out, uint32_t(start < 0 ? 0 : start));
        // kind is unsigned, so this one comparison also keeps out negative values. An unknown kind
        // gets its three header words and no page.
        if (kind <= 5) Debug_WriteDSPage(out, int32_t(kind), int32_t(index), start);
    }
}

// Sends each buffer's size, type, alignment and position, then one page of its bytes.
void Buffers(IBuffer* out, DebugReader& in) {
    const int32_t n = in.S32();
    if (n < 0) {
        in.Fail("a negative buffer count");
        return;
    }
    if (!in.Fits(uint64_t(n), 8)) return;
    DW_U32(out, uint32_t(n));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t index = in.S32();
        const uint32_t page = in.U32();
        DW_U32(out, uint32_t(index));
        IBuffer* buffer = Buffer_Get(index);
        // The reply buffer is refused as well as a missing one: it grows while the reply is
        // written, so its size and data would change during the copy. The marker takes the place
        // of the size.
        if (!buffer || buffer == out) {
            DW_U32(out, 0xFFFFFFFFu);
            continue;
        }
        const int32_t size = buffer->m_Size;
        DW_U32(out, uint32_t(size));
        DW_U32(out, uint32_t(buffer->m_Type));
        DW_U32(out, uint32_t(buffer->m_Alignment));
        DW_U32(out, uint32_t(buffer->m_Position));
        // Widened first, because a page number from the packet times 1024 can exceed 32 bits.
        int64_t offset = int64_t(page) * kBufferPage;
        // A page past the end falls back to the last one. For size 2500 and page 5, 5120 becomes
        // 2048 and the count is 452; for size 2048 and page 2, it becomes 1024 with a full page.
        if (offset >= size) offset = size > 0 ? int64_t((size - 1) / kBufferPage) * kBufferPage : 0;
        const int32_t count = int32_t(std::clamp<int64_t>(size - offset, 0, kBufferPage));
        DW_U32(out, uint32_t(offset));
        DW_U32(out, uint32_t(count));
        if (count > 0) DW_Bytes(out, buffer->m_pData + offset, size_t(count));
    }
}

// Finds the storage of one element, or null when the structure or position does not exist. The
// pointer leads into the structure itself, so the caller must hold the data structure lock until
// it has finished writing. These kind numbers belong to the debugger protocol: a list is 0 here
// but 2 for ds_exists.
ScriptValue* ElementToSet(uint32_t kind, int32_t index, int32_t position) {
    switch (kind) {
        case 0: {
            CDS_List* list = DsList_Find(index);
            return list ? list->Get(position) : nullptr;
        }
        case 1: {
            CDS_Map* map = DsMap_Find(index);
            // A map has no positions of its own; position counts entries in ForEach order, which
            // is checked against the size first.
            if (!map || position < 0 || position >= map->Size()) return nullptr;
            ScriptValue* found = nullptr;
            int32_t at = 0;
            map->ForEach([&](DsMapEntry& entry) {
                // The counter advances on every entry, so exactly one of them can match.
                if (at++ == position) found = &entry.value;
            });
            return found;
        }
        case 2: {
            CDS_Stack* stack = DsStack_Find(index);
            return stack ? stack->FromTop(position) : nullptr;
        }
        case 3: {
            CDS_Queue* queue = DsQueue_Find(index);
            return queue ? queue->FromHead(position) : nullptr;
        }
        case 4: {
            CDS_Priority* queue = DsPriority_Find(index);
            if (!queue || position < 0 || position >= queue->Size()) return nullptr;
            // ValueAt gives read access, so the cast is needed to replace the value. The entry's
            // priority is not written here.
            return const_cast<ScriptValue*>(&queue->ValueAt(position));
        }
        default: return nullptr;
    }
}

// Reads the whole request before looking anything up. The row is present for every kind but used
// for grids alone, where position is the column. The reply is a single word, 1 when the value was
// stored.
void SetDataStructureValue(IBuffer* out, DebugReader& in) {
    const uint32_t kind = in.U32();
    const int32_t index = in.S32();
    const int32_t position = in.S32();
    const int32_t row = in.S32();
    const uint32_t type = in.U32();
    ScriptValue value;
    // Type 1 carries a string; any other type is read as a 64-bit real.
    if (type == 1) {
        const std::string text = in.String();
        ScriptValue_SetString(&value, text.c_str());
    } else {
        value = ScriptValue::Real(in.F64());
    }
    // Tested before the structure is touched, so a request that ends early changes nothing. The
    // value may already own a string and is freed on this path too.
    if (in.Failed()) {
        ScriptValue_Free(&value);
        return;
    }
    bool stored = false;
    {
        // The lock spans both the lookup and the write, so the element cannot be destroyed between
        // them. The enclosing block releases it before the reply is written.
        DsMutexHold hold;
        if (kind == 5) {
            CDS_Grid* grid = DsGrid_Find(index);
            if (grid && position >= 0 && position < grid->Width() && row >= 0 && row < grid->Height()) {
                grid->SetCell(position, row, value);
                stored = true;
            }
        } else if (ScriptValue* target = ElementToSet(kind, index, position)) {
            *target = value;
            stored = true;
        }
    }
    ScriptValue_Free(&value);
    DW_U32(out, stored ? 1 : 0);
}

// Sends the pixels of textures, or of the textures behind surfaces, with their ids and dimensions.
void Textures(IBuffer* out, DebugReader& in) {
    const int32_t n = in.S32();
    if (n < 0) {
        in.Fail("a negative texture count");
        return;
    }
    if (!in.Fits(uint64_t(n), 8)) return;
    DW_U32(out, uint32_t(n));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = in.S32();
        const uint32_t idKind = in.U32();
        int32_t textureId = id, surfaceId = -1;
        bool ok = g_D3DDisplay.hasDevice;
        // An idKind of 0 names a surface, which is resolved to its texture; any other value names
        // the texture directly, and the surface id is then sent as -1.
        if (ok && idKind == 0) {
            const Surface* surface = Surface_Find(id);
            ok = surface != nullptr;
            surfaceId = id;
            textureId = surface ? surface->texture : -1;
        }
        TextureD3D* texture = ok ? GR_Texture_Get(textureId) : nullptr;
        uint8_t* pixels = nullptr;
        if (texture && texture->width > 0 && texture->height > 0) {
            // Submits the vertices still waiting in the builder, so that the pixels read back
            // include what has been drawn so far.
            VertexBuilder_Flush();
            pixels = GR_D3D_ReadTexturePixels(texture, 0, 0, texture->width, texture->height);
        }
        // No device, an unknown id, an empty texture and a failed read all end here, with one
        // marker word in place of the texture id and nothing after it.
        if (!pixels) {
            DW_U32(out, 0xFFFFFFFFu);
            continue;
        }
        // Four bytes per pixel: a 64 by 32 texture sends 8192 bytes.
        const size_t bytes = size_t(texture->width) * size_t(texture->height) * 4;
        DW_U32(out, uint32_t(textureId));
        DW_U32(out, uint32_t(surfaceId));
        DW_U32(out, uint32_t(texture->width));
        DW_U32(out, uint32_t(texture->height));
        DW_U32(out, uint32_t(bytes));
        DW_Bytes(out, pixels, bytes);
        // The pixel block belongs to this function once it is returned, and it is released after
        // its bytes are in the reply.
        Mem_Free(pixels);
    }
}

}  // namespace

// Runs one command by its number and returns false for an unknown command or a request the reader
// could not take in full. The handlers return nothing themselves; their read errors stay in the
// reader and are collected by the last line. A false result does not mean that out is empty, since
// a handler may have written part of its reply.
bool Debug_ReadCommand(int32_t command, IBuffer* out, DebugReader& in) {
    switch (command) {
        case 1: Debug_WriteUpdate(out, in); break;
        case 7: Instances(out, in); break;
        case 8: Objects(out, in); break;
        case 10: Watches(out, in); break;
        case 11: DebugState(out, in); break;
        case 12: Arrays(out, in); break;
        case 13: DataStructures(out, in); break;
        case 15: DW_U32(out, uint32_t(Debug_SelectedInstance())); break;
        case 16: Buffers(out, in); break;
        case 17: SetDataStructureValue(out, in); break;
        case 18: Textures(out, in); break;
        default: DebugConsole->Output("Debug_ReadCommand: unknown command %d\n", command); return false;
    }
    return !in.Failed();
}

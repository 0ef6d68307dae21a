// The buffer built-ins: each turns its arguments into one operation of the buffer table, a buffer
// or the asynchronous save and load. A buffer argument that names no buffer is the fatal
// "Illegal Buffer Index %d" unless a built-in says otherwise.
#include <algorithm>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/Function_Buffer.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ValueConvert.h"
#include "Files/File/FileWhitelist.h"
#include "Files/Graphics/Surface.h"
#include "Platform/MemoryManager.h"

// Gives each built-in the one signature that the rows of kRows expect. The two instances and the
// count stay unnamed because no body here reads them, and args may go unused, as in
// buffer_async_group_end.
#define BUILTIN(name) void name(ScriptValue& result, CInstance*, CInstance*, int, [[maybe_unused]] ScriptValue* args)

namespace {

constexpr int kMaxAlignment = 1024;

int32_t Int(ScriptValue* args, int i) { return VLGetInt32(args, i); }

// The buffer an argument names; null after the fatal report.
IBuffer* BufferArg(ScriptValue* args, int i) {
    const int32_t index = Int(args, i);
    IBuffer* buffer = Buffer_Get(index);
    // Callers test for null after this report and return, so the script gets the result set before
    // the call, often -1 or 0, or an untouched one.
    if (!buffer) Error_Fatal("Illegal Buffer Index %d", index);
    return buffer;
}

// A value argument converted by the fetcher its data type names. Fill takes u16 and u32 as int32.
BufferValue ValueArg(int type, ScriptValue* args, int i, bool forFill = false) {
    // The type picks both the fetcher and the kind of BufferValue. Nothing is narrowed here: 300
    // given for a u8 leaves as the int32 300.
    switch (type) {
        case eBuffer_U8:
        case eBuffer_S8:
        case eBuffer_S16:
        case eBuffer_S32: return BufferValue::Int(VLGetInt32(args, i));
        case eBuffer_U16:
        case eBuffer_U32:
            if (forFill) return BufferValue::Int(VLGetInt32(args, i));
            // An unsigned value can exceed INT32_MAX: 4000000000 would turn negative as an int32,
            // so it travels in 64 bits.
            return BufferValue::Long(VLGetUint32(args, i));
        case eBuffer_F16:
        case eBuffer_F64: return BufferValue::Number(VLGetReal(args, i));
        case eBuffer_F32: return BufferValue::Number(VLGetFloat(args, i));
        case eBuffer_Bool: return BufferValue::Int(VLGetBool(args, i) ? 1 : 0);
        // Skips the real-number fetchers, since a double holds whole numbers exactly only up to
        // 2^53.
        case eBuffer_U64: return BufferValue::Long(ScriptValue_ToInt64(args[i]));
        case eBuffer_String:
        case eBuffer_Text: {
            const char* text = VLGetString(args, i);
            return text ? BufferValue::Text(text) : BufferValue{};
        }
        // An unknown type is not reported here. The caller still hands the same type to the buffer
        // together with this default value, as it does for a null text.
        default: return BufferValue{};
    }
}

void SetValue(ScriptValue& result, const BufferValue& value) {
    // Int32 and Int64 share the integer field, so the kind alone decides which script type comes
    // out.
    switch (value.kind) {
        case BufferValue::Real: result = ScriptValue::Real(value.real); break;
        case BufferValue::Int32: result = ScriptValue::Int32(static_cast<int32_t>(value.integer)); break;
        case BufferValue::Int64: result = ScriptValue::Int64(value.integer); break;
        case BufferValue::String: Result_SetString(result, value.text); break;
    }
}

// The index argument of buffer_exists and the two getters: only plain numbers, texts and bools
// name a buffer.
IBuffer* QueriedBuffer(ScriptValue* args) {
    // The kind is tested before the conversion, so an argument of another kind, such as an array,
    // answers null without ever reaching Int.
    switch (args[0].Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL: return Buffer_Get(Int(args, 0));
        default: return nullptr;
    }
}

// A block of bytes as a new fixed buffer that owns a copy of them; -1 for an empty block.
int32_t WrapBlock(const std::string& block) {
    // The upper bound keeps the later cast to int exact, because Buffer_CreateWrapping takes its
    // size as an int.
    if (block.empty() || block.size() > static_cast<size_t>(INT32_MAX)) return -1;
    // The new buffer releases its memory with Mem_Free, so the copy has to come from Mem_Alloc.
    // The string's own storage cannot be handed over, as it ends with the caller's local variable.
    void* memory = Mem_Alloc(block.size());
    if (!memory) return -1;
    std::memcpy(memory, block.data(), block.size());
    return Buffer_CreateWrapping(memory, static_cast<int>(block.size()), true);
}

// ---- the table ------------------------------------------------------------------------------------

BUILTIN(F_BufferCreate) {
    const int32_t size = Int(args, 0);
    const int32_t kind = Int(args, 1);
    const int32_t alignment = Int(args, 2);
    // Set ahead of the checks so that each early return below gives the script -1.
    Result_SetReal(result, -1);
    if (size < 0) {
        Error_Fatal("buffer_create: Illegal size %d", size);
        return;
    }
    // The range is the only test, so a value that is not a power of two, such as 3, passes.
    if (alignment < 1 || alignment > kMaxAlignment) {
        Error_Fatal("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    // The kind is not checked here: Buffer_Create reports one above 4 itself and returns -1, which
    // becomes the result.
    Result_SetReal(result, Buffer_Create(size, kind, alignment));
}

BUILTIN(F_BufferDelete) {
    const int32_t index = Int(args, 0);
    IBuffer* buffer = Buffer_Get(index);
    // Deleting an index that names no buffer is a silent no-op, unlike the built-ins that go
    // through BufferArg.
    if (!buffer) return;
    // Must come before Buffer_Free. A load in flight or a buffer sound holds a count, and freeing
    // the buffer under it would leave that user with a deleted object.
    if (buffer->m_RefCount > 0) {
        Error_Fatal("Cannot delete buffer, it's in use by %d others", buffer->m_RefCount);
        return;
    }
    Buffer_Free(index);
}

BUILTIN(F_BufferWrite) {
    Result_SetReal(result, -1);
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    const int32_t type = Int(args, 1);
    // The type is fetched once and used twice, so the conversion of the value and the write cannot
    // disagree. Whatever Write returns is the script's result.
    Result_SetReal(result, buffer->Write(type, ValueArg(type, args, 2)));
}

BUILTIN(F_BufferRead) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) {
        Result_SetReal(result, -1);
        return;
    }
    BufferValue value;
    const int outcome = buffer->Read(Int(args, 1), value);
    // A read outside the buffer shows as a nonzero outcome together with the real -3. Testing both
    // lets a stored -3 that arrives with outcome 0 pass unchanged, while the marker itself is
    // reported and replaced by 0.
    if (outcome != 0 && value.kind == BufferValue::Real && value.real == -3) {
        Error_Fatal("Attempting to read from outside the buffer, returning 0");
        value = BufferValue::Number(0);
    }
    SetValue(result, value);
}

BUILTIN(F_BufferPoke) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    const int32_t type = Int(args, 2);
    // The type is argument 2 here, not 1 as in buffer_write, because the position to poke comes
    // before it.
    buffer->Poke(Int(args, 1), type, ValueArg(type, args, 3));
}

BUILTIN(F_BufferPeek) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    BufferValue value;
    // The result is assigned only when Peek succeeds; otherwise it stays as it was on entry.
    if (buffer->Peek(Int(args, 1), Int(args, 2), value)) SetValue(result, value);
}

BUILTIN(F_BufferSeek) {
    Result_SetReal(result, -1);
    if (IBuffer* buffer = BufferArg(args, 0)) Result_SetReal(result, buffer->Seek(Int(args, 1), Int(args, 2)));
}

BUILTIN(F_BufferTell) {
    Result_SetReal(result, -1);
    if (IBuffer* buffer = BufferArg(args, 0)) Result_SetReal(result, buffer->m_Position);
}

BUILTIN(F_BufferGetSize) {
    Result_SetReal(result, -1);
    if (IBuffer* buffer = BufferArg(args, 0)) Result_SetReal(result, buffer->m_Size);
}

BUILTIN(F_BufferResize) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    const int32_t size = Int(args, 1);
    // Only negative sizes are refused here; 0 goes on to Resize.
    if (size < 0) {
        Error_Fatal("buffer_resize: Illegal size %d", size);
        return;
    }
    buffer->Resize(size);
}

// A dead index is an ordinary false. Going through BufferArg would make the question itself a
// fatal error.
BUILTIN(F_BufferExists) { Result_SetBool(result, QueriedBuffer(args) != nullptr); }

BUILTIN(F_BufferGetType) {
    IBuffer* buffer = QueriedBuffer(args);
    Result_SetReal(result, buffer ? buffer->m_Type : -1);
}

BUILTIN(F_BufferGetAlignment) {
    IBuffer* buffer = QueriedBuffer(args);
    Result_SetReal(result, buffer ? buffer->m_Alignment : -1);
}

BUILTIN(F_BufferSizeof) { Result_SetReal(result, Buffer_SizeOfType(Int(args, 0))); }

BUILTIN(F_BufferGetAddress) {
    // This is the buffer's own data pointer and not a copy, so a write through it changes the
    // buffer's contents.
    if (IBuffer* buffer = BufferArg(args, 0)) result = ScriptValue::Ptr(buffer->m_pData);
}

BUILTIN(F_BufferFill) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    const int32_t type = Int(args, 2);
    // Fill wants argument 4 ahead of the type and value, so the order differs from the script's.
    // The true given to ValueArg selects the int32 form for u16 and u32.
    buffer->Fill(Int(args, 1), Int(args, 4), type, ValueArg(type, args, 3, true), -1, true);
}

BUILTIN(F_BufferCopy) {
    const int32_t source = Int(args, 0);
    const int32_t destination = Int(args, 3);
    Result_SetReal(result, 0);
    // Compares the numbers before any lookup, so two equal indices get this message even when they
    // name no buffer.
    if (source == destination) {
        Error_Fatal("Source and Destination buffers can't be the same");
        return;
    }
    // The destination is looked up first; when both indices are bad, the report names the
    // destination.
    IBuffer* to = Buffer_Get(destination);
    if (!to) {
        Error_Fatal("Illegal Destination Buffer Index %d", destination);
        return;
    }
    IBuffer* from = Buffer_Get(source);
    if (!from) {
        Error_Fatal("Illegal Source Buffer Index %d", source);
        return;
    }
    from->Copy(Int(args, 1), Int(args, 2), to, Int(args, 4));
}

// ---- files ----------------------------------------------------------------------------------------

BUILTIN(F_BufferSave) {
    Result_SetReal(result, 0);
    // The same call as buffer_save_ext with 0 and -1 in place of the script's last two arguments.
    // The result stays 0 whatever Save does.
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Save(VLGetString(args, 1), 0, -1);
}

BUILTIN(F_BufferSaveExt) {
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Save(VLGetString(args, 1), Int(args, 2), Int(args, 3));
}

BUILTIN(F_BufferLoad) {
    const char* name = VLGetString(args, 0);
    // The buffer is built outside the table and gets a slot only after a successful load. Until
    // then this function owns it, which is why the failure path uses delete and not Buffer_Free.
    auto* buffer = new Buffer_Standard();
    if (!buffer->Load(name, 0, -1, 0)) {
        delete buffer;
        OutputConsole->Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name ? name : "");
        Result_SetReal(result, -1);
        return;
    }
    // Ownership passes to the table here. Buffer_Adopt deletes the buffer itself when no slot is
    // left, so nothing may be freed after this call.
    Result_SetReal(result, Buffer_Adopt(buffer));
}

BUILTIN(F_BufferLoadExt) {
    // Loads into a buffer that already exists, so no slot is taken. The script's last argument
    // fills the place where buffer_load passes 0.
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Load(VLGetString(args, 1), 0, -1, Int(args, 2));
}

BUILTIN(F_BufferLoadPartial) {
    if (IBuffer* buffer = BufferArg(args, 0)) {
        buffer->Load(VLGetString(args, 1), Int(args, 2), Int(args, 3), Int(args, 4));
    }
}

// ---- asynchronous saves and loads -----------------------------------------------------------------

BUILTIN(F_BufferSaveAsync) {
    // The index travels as a number without BufferArg, so any verdict on it is left to
    // BufferAsync_Save, whose return value goes to the script.
    Result_SetReal(result, BufferAsync_Save(Int(args, 0), VLGetString(args, 1), Int(args, 2), Int(args, 3)));
}

BUILTIN(F_BufferLoadAsync) {
    Result_SetReal(result, BufferAsync_Load(Int(args, 0), VLGetString(args, 1), Int(args, 2), Int(args, 3)));
}

BUILTIN(F_BufferAsyncGroupBegin) { BufferAsync_GroupBegin(VLGetString(args, 0)); }

BUILTIN(F_BufferAsyncGroupEnd) { Result_SetReal(result, BufferAsync_GroupEnd()); }

BUILTIN(F_BufferAsyncGroupOption) {
    // A result of 0 does not mean the option was unknown: only subtitle, slottitle and showdialog
    // raise it to 1, while the other recognised options are applied and still return 0.
    Result_SetReal(result, 0);
    if (args[0].Kind() != VALUE_STRING) return;
    const char* option = VLGetString(args, 0);
    if (!option) return;
    // A reference to the asynchronous module's own options, so the assignments below take effect
    // there directly.
    BufferAsyncOptions& options = BufferAsync_Options();
    // Called only in the branches that need text, so a numeric option is never fetched as a
    // string. Null becomes an empty text because std::string must not be built from a null
    // pointer.
    auto text = [&] {
        const char* value = VLGetString(args, 1);
        return std::string(value ? value : "");
    };
    if (std::strcmp(option, "subtitle") == 0) {
        options.subtitle = text();
        Result_SetReal(result, 1);
    } else if (std::strcmp(option, "slottitle") == 0) {
        options.slotTitle = text();
        Result_SetReal(result, 1);
    } else if (std::strcmp(option, "showdialog") == 0) {
        options.showDialog = VLGetBool(args, 1);
        Result_SetReal(result, 1);
    } else if (std::strcmp(option, "temprloc") == 0) {
        // The one recognised option that leaves the options record alone: it adds the given path
        // to the write whitelist.
        FileWhitelist_Add(g_FileWriteWhitelist, text().c_str(), true);
    } else if (std::strcmp(option, "savepadindex") == 0) {
        options.padIndex = Int(args, 1);
    } else if (std::strcmp(option, "saveslotsize") == 0) {
        options.slotSize = Int(args, 1);
    } else if (std::strcmp(option, "vita_outofspace_msg") == 0) {
        options.outOfSpaceMessage = Int(args, 1);
    } else if (std::strcmp(option, "accountindex") == 0) {
        options.accountIndex = Int(args, 1);
    } else {
        OutputConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
    }
}

// ---- encodings, digests, compression --------------------------------------------------------------

BUILTIN(F_BufferMD5) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    // Filled by reference. The script receives whatever it holds after the call, since no return
    // value is consulted.
    std::string digest;
    buffer->MD5(digest, Int(args, 1), Int(args, 2));
    Result_SetString(result, digest);
}

BUILTIN(F_BufferSHA1) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    std::string digest;
    buffer->SHA1(digest, Int(args, 1), Int(args, 2));
    Result_SetString(result, digest);
}

BUILTIN(F_BufferBase64Encode) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    std::string text;
    buffer->Base64Encode(text, Int(args, 1), Int(args, 2));
    Result_SetString(result, text);
}

BUILTIN(F_BufferBase64Decode) {
    auto* buffer = new Buffer_Standard();
    // Decoding happens before the buffer enters the table, so a text that fails to decode costs no
    // slot and is cleaned up with a plain delete.
    if (!buffer->Base64Decode(VLGetString(args, 0), 0, -1)) {
        delete buffer;
        Result_SetReal(result, -1);
        return;
    }
    Result_SetReal(result, Buffer_Adopt(buffer));
}

BUILTIN(F_BufferBase64DecodeExt) {
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Base64Decode(VLGetString(args, 1), Int(args, 2), -1);
}

BUILTIN(F_BufferCompress) {
    Result_SetReal(result, -1);
    // Uses Buffer_Get and not BufferArg because a bad index is an ordinary error report here, with
    // -1 as the result, and not the fatal one.
    IBuffer* buffer = Buffer_Get(Int(args, 0));
    if (!buffer) {
        Error_Report("Error in buffer_compress(): Illegal Buffer Index", false);
        return;
    }
    std::string block;
    // The output goes into a local string first because its size is unknown beforehand; WrapBlock
    // then copies it into a buffer of exactly that size.
    if (buffer->Compress(Int(args, 1), Int(args, 2), block)) Result_SetReal(result, WrapBlock(block));
}

BUILTIN(F_BufferDecompress) {
    Result_SetReal(result, -1);
    IBuffer* buffer = Buffer_Get(Int(args, 0));
    if (!buffer) {
        Error_Report("Error in buffer_compress(): Illegal Buffer Index", false);
        return;
    }
    std::string block;
    // A failed call and an empty block look alike to the script: both give -1.
    if (buffer->Decompress(block)) Result_SetReal(result, WrapBlock(block));
}

// ---- surfaces -------------------------------------------------------------------------------------

bool SurfaceArg(ScriptValue* args, int i) {
    const int32_t surface = Int(args, i);
    if (Surface_Exists(surface)) return true;
    Error_Fatal("surface does not exist %d", surface);
    return false;
}

BUILTIN(F_BufferGetSurface) {
    IBuffer* buffer = BufferArg(args, 0);
    // The buffer is tested first and the surface only if that passes, so one call reports at most
    // one of the two errors.
    if (!buffer || !SurfaceArg(args, 1)) return;
    buffer->GetSurface(Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4));
}

BUILTIN(F_BufferSetSurface) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer || !SurfaceArg(args, 1)) return;
    buffer->SetSurface(Int(args, 1), Int(args, 3), Int(args, 4));
}

// ---- vertex buffers -------------------------------------------------------------------------------

// The checks the three vertex-buffer built-ins share; the messages carry the built-in's prefix.
// On success first and count are cut to the vertices that exist.
struct VertexRange {
    // The byte pointer inside is borrowed from the vertex buffer, so a range is meant to live no
    // longer than one built-in call.
    BufferVertexSource source;
    // Counted in vertices, like count; they turn into bytes only when multiplied by the stride at
    // the copy.
    int32_t first = 0;
    int32_t count = 0;
};

bool FindVertices(const char* prefix, int32_t vertexBuffer, const char* missing, const char* frozen, const char* empty,
                  VertexRange& range) {
    if (!Buffer_FindVertexBuffer(vertexBuffer, range.source)) {
        Error_Report((std::string(prefix) + missing).c_str(), false);
        return false;
    }
    // Tested before emptiness, so a frozen vertex buffer gets the frozen message even when it
    // exposes no bytes.
    if (range.source.frozen) {
        Error_Report((std::string(prefix) + frozen).c_str(), false);
        return false;
    }
    // A stride of 0 marks a buffer without a finished format, and every byte size later on is a
    // multiple of it. Whether the format can still be found is a separate test made by the callers
    // or CheckRange.
    if (range.source.vertexCount <= 0 || !range.source.bytes || range.source.stride <= 0) {
        Error_Report((std::string(prefix) + empty).c_str(), false);
        return false;
    }
    return true;
}

// Checks a range of vertices for the _ext and copy forms and cuts it at the last vertex.
bool CheckRange(const char* prefix, VertexRange& range, int32_t first, int32_t count) {
    if (count < 1) {
        Error_Report((std::string(prefix) + "Specified number of verts invalid.").c_str(), false);
        return false;
    }
    // The start counts from 0: with 10 vertices, 9 is the last one accepted and 10 is refused.
    if (first < 0 || first >= range.source.vertexCount) {
        Error_Report((std::string(prefix) + "Specified start vertex out of range.").c_str(), false);
        return false;
    }
    if (!range.source.hasFormat) {
        Error_Report((std::string(prefix) + "vertex format is invalid.").c_str(), false);
        return false;
    }
    range.first = first;
    // With 10 vertices, a start of 7 and a count of 100, this gives min(100, 3) = 3. The earlier
    // check on first keeps the difference at 1 or more, and subtracting avoids the overflow that
    // first + count could cause.
    range.count = std::min(count, range.source.vertexCount - first);
    return true;
}

bool AlignmentOk(const char* prefix, int32_t alignment) {
    // The same limits as buffer_create, but a bad value is an ordinary report here instead of a
    // fatal one.
    if (alignment >= 1 && alignment <= kMaxAlignment) return true;
    Error_Report((std::string(prefix) + "Illegal alignment size").c_str(), false);
    return false;
}

// A new buffer holding the range's bytes; -1 (and the creation message) when it cannot be made.
int32_t CreateFromVertices(const VertexRange& range, int32_t kind, int32_t alignment) {
    const int64_t stride = range.source.stride;
    // Computed in 64 bits so an oversized product is seen and not wrapped: a stride of 32 with
    // 100000000 vertices is 3200000000 bytes, above INT32_MAX, and returns before a slot is
    // reserved.
    const int64_t bytes = stride * range.count;
    if (bytes > INT32_MAX) return -1;
    const int32_t index = Buffer_Create(static_cast<int>(bytes), kind, alignment);
    // One null test covers a failed creation too, because Buffer_Get answers null for the -1 that
    // Buffer_Create then returns.
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Error_Report("buffer_create_from_vertex_buffer: Error occurred created buffer", false);
        return -1;
    }
    // The source pointer is moved to the first wanted vertex beforehand: a stride of 24 and a
    // start of 5 skip 120 bytes. The three flags stay false, as the buffer was just made to fit.
    Buffer_CopyMemory(buffer, range.source.bytes + stride * range.first, static_cast<int>(bytes), 0,
                      static_cast<int>(bytes), 0, false, false, false);
    return index;
}

BUILTIN(F_BufferCreateFromVertexBuffer) {
    Result_SetReal(result, -1);
    const char* prefix = "buffer_create_from_vertex_buffer: ";
    VertexRange range;
    if (!FindVertices(prefix, Int(args, 0), "Specified vertex buffer doesn't exist.",
                      "Can't create buffer from frozen vertex buffer.", "Can't create buffer from empty vertex buffer.",
                      range)) {
        return;
    }
    // CheckRange is not used for the whole-buffer form, so its format test has to be made here.
    if (!range.source.hasFormat) {
        Error_Report((std::string(prefix) + "Can't create buffer from empty vertex buffer.").c_str(), false);
        return;
    }
    const int32_t alignment = Int(args, 2);
    if (!AlignmentOk(prefix, alignment)) return;
    // Takes all the vertices; first keeps its initial 0.
    range.count = range.source.vertexCount;
    Result_SetReal(result, CreateFromVertices(range, Int(args, 1), alignment));
}

BUILTIN(F_BufferCreateFromVertexBufferExt) {
    Result_SetReal(result, -1);
    const char* prefix = "buffer_create_from_vertex_buffer_ext: ";
    VertexRange range;
    if (!FindVertices(prefix, Int(args, 0), "Specified vertex buffer doesn't exist.",
                      "Can't create buffer from frozen vertex buffer.", "Can't create buffer from empty vertex buffer.",
                      range)) {
        return;
    }
    const int32_t alignment = Int(args, 2);
    // Alignment is checked before the range, so when both are wrong only the alignment is
    // reported.
    if (!AlignmentOk(prefix, alignment)) return;
    if (!CheckRange(prefix, range, Int(args, 3), Int(args, 4))) return;
    Result_SetReal(result, CreateFromVertices(range, Int(args, 1), alignment));
}

BUILTIN(F_BufferCopyFromVertexBuffer) {
    const char* prefix = "buffer_copy_from_vertex_buffer: ";
    VertexRange range;
    if (!FindVertices(prefix, Int(args, 0), "Illegal Vertex Buffer Index", "Can't copy from frozen vertex buffer.",
                      "Can't copy from empty vertex buffer.", range)) {
        return;
    }
    if (!CheckRange(prefix, range, Int(args, 1), Int(args, 2))) return;
    // Looked up only once the source range has passed, so a bad destination is the last error to
    // show.
    IBuffer* destination = Buffer_Get(Int(args, 3));
    if (!destination) {
        Error_Report((std::string(prefix) + "Illegal Destination Buffer Index").c_str(), false);
        return;
    }
    const int64_t stride = range.source.stride;
    const int64_t bytes = stride * range.count;
    if (bytes > INT32_MAX) return;
    // The first flag is on for a grow buffer or one of size 0, the second for a wrap buffer. A
    // destination of another type that already has a size gets both off. Argument 4 takes the
    // place where CreateFromVertices passes a destination offset of 0.
    Buffer_CopyMemory(destination, range.source.bytes + stride * range.first, static_cast<int>(bytes), 0,
                      static_cast<int>(bytes), Int(args, 4),
                      destination->m_Type == eBuffer_Grow || destination->m_Size == 0,
                      destination->m_Type == eBuffer_Wrap, false);
}

// Each row pairs a script name with its function and argument count. The bodies index args without
// checking a count, so the number must cover the highest index read: buffer_poke reads args[3] and
// therefore needs 4.
const BuiltinRow kRows[] = {
    {"buffer_create", F_BufferCreate, 3},
    {"buffer_delete", F_BufferDelete, 1},
    {"buffer_write", F_BufferWrite, 3},
    {"buffer_read", F_BufferRead, 2},
    {"buffer_poke", F_BufferPoke, 4},
    {"buffer_peek", F_BufferPeek, 3},
    {"buffer_seek", F_BufferSeek, 3},
    {"buffer_save", F_BufferSave, 2},
    {"buffer_save_ext", F_BufferSaveExt, 4},
    {"buffer_load", F_BufferLoad, 1},
    {"buffer_load_ext", F_BufferLoadExt, 3},
    {"buffer_load_partial", F_BufferLoadPartial, 5},
    {"buffer_save_async", F_BufferSaveAsync, 4},
    {"buffer_load_async", F_BufferLoadAsync, 4},
    {"buffer_async_group_begin", F_BufferAsyncGroupBegin, 1},
    {"buffer_async_group_end", F_BufferAsyncGroupEnd, 0},
    {"buffer_async_group_option", F_BufferAsyncGroupOption, 2},
    {"buffer_copy", F_BufferCopy, 5},
    {"buffer_exists", F_BufferExists, 1},
    {"buffer_get_type", F_BufferGetType, 1},
    {"buffer_get_alignment", F_BufferGetAlignment, 1},
    {"buffer_fill", F_BufferFill, 5},
    {"buffer_get_size", F_BufferGetSize, 1},
    {"buffer_tell", F_BufferTell, 1},
    {"buffer_resize", F_BufferResize, 2},
    {"buffer_md5", F_BufferMD5, 3},
    {"buffer_sha1", F_BufferSHA1, 3},
    {"buffer_base64_encode", F_BufferBase64Encode, 3},
    {"buffer_base64_decode", F_BufferBase64Decode, 1},
    {"buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3},
    {"buffer_sizeof", F_BufferSizeof, 1},
    {"buffer_get_address", F_BufferGetAddress, 1},
    {"buffer_get_surface", F_BufferGetSurface, 5},
    {"buffer_set_surface", F_BufferSetSurface, 5},
    {"buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3},
    {"buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5},
    {"buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5},
    {"buffer_compress", F_BufferCompress, 3},
    {"buffer_decompress", F_BufferDecompress, 1},
};

}  // namespace

// The built-ins sit in an unnamed namespace, so other modules reach them only through this table;
// a new built-in stays invisible to scripts until it has a row.
const BuiltinTable Buffer_Builtins = kRows;

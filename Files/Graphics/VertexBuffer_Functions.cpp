// The vertex buffer built-ins: creation and deletion, filling (checked writers, and the release-mode
// writers that replace them while checks are off), submission, freezing and copies from buffers.
#include "Files/Graphics/VertexBuffer_Functions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/VertexFormat.h"

namespace {

// Callers return right after this, or hand null or false back up, so none of them relies on
// Error_Report ending the script: if it comes back, the failed call does nothing more.
void Fatal(const char* message) { Error_Report(message, true); }

// ---- creation -------------------------------------------------------------------------------------

void F_VertexCreateBuffer(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue*) {
    // The failure value goes in before the tests, so every early return leaves -1 behind; a
    // successful creation overwrites it with the new index.
    Result_SetReal(result, -1);
    if (argc != 0) {
        Error_Fatal("vertex_create_buffer: Illegal argument count");
        return;
    }
    Result_SetReal(result, VertexBuffer_Create(kVertexBufferDefaultSize));
}

void F_VertexCreateBufferExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    const uint32_t size = VLGetUint32(args, 0);
    // Exactly 67108864 bytes still passes and one more is refused. There is no lower test, because
    // VertexBuffer_Create raises small sizes to 256 itself.
    if (size > kVertexBufferMaxCreateSize) {
        char text[128];
        std::snprintf(text, sizeof text, "vertex_create_buffer_ext: size is larger than %u bytes",
                      kVertexBufferMaxCreateSize);
        // Reported with false, where the other failures here are fatal. The script gets the -1 set
        // above and no buffer is made.
        Error_Report(text, false);
        return;
    }
    Result_SetReal(result, VertexBuffer_Create(size));
}

void F_VertexDeleteBuffer(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        Fatal("vertex_delete_buffer: Illegal argument count");
        return;
    }
    // Read as unsigned and then widened, so the index is never negative here, while the other
    // built-ins read theirs signed. VertexBuffer_Get takes an int64_t and can be given either.
    const int64_t index = VLGetUint32(args, 0);
    if (!VertexBuffer_Get(index)) {
        Fatal("vertex_delete_buffer: Invalid vertex buffer specified");
        return;
    }
    // The result stays -1 after a successful delete too, so it tells the script nothing about
    // success.
    VertexBuffer_Delete(index);
}

// The bool from VertexBuffer_Begin is dropped, since that function reports its own faults, and the
// result is left untouched. vertex_end works the same way.
void F_VertexBegin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    VertexBuffer_Begin(VLGetInt32(args, 0), VLGetInt32(args, 1));
}

void F_VertexEnd(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    VertexBuffer_End(VLGetInt32(args, 0));
}

// ---- checked writers ------------------------------------------------------------------------------

// The buffer a checked writer may write to, its room for a new vertex reserved; null after the
// fatal report.
Buffer_Vertex* CheckWrite(int argc, ScriptValue* args, int expected) {
    // The expected count includes the buffer argument, so a writer of two floats passes 3.
    if (argc != expected) {
        Fatal("VERTEX BUILDER: Illegal argument count");
        return nullptr;
    }
    Buffer_Vertex* b = VertexBuffer_Get(VLGetInt32(args, 0));
    // A frozen buffer has given up its data vector, so it is refused just like one that does not
    // exist: there is no memory left to write into.
    if (!b || b->frozen) {
        Fatal("VERTEX BUILDER: Illegal vertex buffer specified.");
        return nullptr;
    }
    if (b->buildingFormatId == -1) {
        Fatal("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return nullptr;
    }
    // An empty mask means this write opens a new vertex, so room for the whole stride is made once
    // and the vertex's later elements need none. With a stride of 12, made of two floats and a
    // colour, the first write reserves 12 bytes and the second reserves nothing. This has to come
    // before the writer asks for its element pointer, because growing a vector can move its
    // storage and leave an older pointer dangling.
    if (b->writtenMask == 0) {
        const CVertexFormat* format = VertexFormat_Find(b->buildingFormatId);
        if (format) b->Reserve(format->stride);
    }
    return b;
}

// The argument at first goes to the first four bytes, the next to the following four: first 1 and
// count 3 put args[1] to args[3] at offsets 0, 4 and 8. Copying with memcpy means the target
// address needs no float alignment.
void StoreFloats(uint8_t* at, ScriptValue* args, int first, int count) {
    for (int i = 0; i < count; ++i) {
        const float f = VLGetFloat(args, first + i);
        std::memcpy(at + 4 * i, &f, 4);
    }
}

// The colour word: the colour's low 24 bits, alpha × 255 (single precision, truncated, clamped)
// in the top byte.
uint32_t ColourWord(uint32_t colour, float alpha) {
    // An alpha of 0.5 gives 127.5, truncated to 127 (0x7F), so colour 0x0000FF becomes 0x7F0000FF.
    // The cast is reached only for values between 0 and 255, where it is well defined; a NaN fails
    // both comparisons and ends as 0. The mask on the colour drops whatever its top byte held, so
    // the alpha argument alone decides that byte.
    float a = alpha * 255.0f;
    uint32_t top = a >= 255.0f ? 255u : (a > 0.0f ? static_cast<uint32_t>(a) : 0u);
    return (colour & 0xFFFFFFu) | top << 24;
}

// A negative Usage selects the lookup by type alone, and name is then unused. Floats sets both the
// number of values stored and the expected argument count, so it must agree with Type: a larger
// number would write past the element.
template <int Usage, int Type, int Floats>
void CheckedFloats(ScriptValue& result, int argc, ScriptValue* args, const char* name) {
    Result_SetReal(result, 0);
    Buffer_Vertex* b = CheckWrite(argc, args, Floats + 1);
    if (!b) return;
    // Called only after CheckWrite, which has already made room for the vertex. A null return
    // means the fault was reported, so the values are simply not stored.
    uint8_t* at = Usage < 0 ? b->NextElementOfType(Type) : b->NextElement(Usage, Type, name);
    if (at) StoreFloats(at, args, 1, Floats);
}

// Usage and type must both match, so a format whose position has three floats is filled by
// vertex_position_3d and not by this one.
void F_VertexPosition(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CheckedFloats<VertexUsage_Position, VertexType_Float2, 2>(r, argc, args, "vertex_position");
}
void F_VertexPosition3D(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CheckedFloats<VertexUsage_Position, VertexType_Float3, 3>(r, argc, args, "vertex_position_3d");
}
void F_VertexTexcoord(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CheckedFloats<VertexUsage_TexCoord, VertexType_Float2, 2>(r, argc, args, "vertex_texcoord");
}
void F_VertexNormal(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CheckedFloats<VertexUsage_Normal, VertexType_Float3, 3>(r, argc, args, "vertex_normal");
}
// This and the three writers below pass -1 for the usage, so they can fill any element of the
// right width: vertex_float2 serves a two-float position as well as a two-float texture
// coordinate.
void F_VertexFloat1(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CheckedFloats<-1, VertexType_Float1, 1>(r, argc, args, "vertex_float1");
}
void F_VertexFloat2(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CheckedFloats<-1, VertexType_Float2, 2>(r, argc, args, "vertex_float2");
}
void F_VertexFloat3(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CheckedFloats<-1, VertexType_Float3, 3>(r, argc, args, "vertex_float3");
}
void F_VertexFloat4(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CheckedFloats<-1, VertexType_Float4, 4>(r, argc, args, "vertex_float4");
}

void F_VertexColour(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, 0);
    Buffer_Vertex* b = CheckWrite(argc, args, 3);
    if (!b) return;
    if (uint8_t* at = b->NextElement(VertexUsage_Colour, VertexType_Colour, "vertex_colour")) {
        // Both arguments are read only once an element has been found. The word is stored in the
        // machine's own byte order, so on a little-endian machine 0x7F0000FF lies in memory as FF
        // 00 00 7F.
        const uint32_t word = ColourWord(VLGetUint32(args, 1), VLGetFloat(args, 2));
        std::memcpy(at, &word, 4);
    }
}

void F_VertexArgb(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, 0);
    Buffer_Vertex* b = CheckWrite(argc, args, 2);
    if (!b) return;
    if (uint8_t* at = b->NextElement(VertexUsage_Colour, VertexType_Colour, "vertex_argb")) {
        // The word is stored as given, alpha byte included, without the scaling and masking
        // vertex_colour does through ColourWord.
        const uint32_t word = VLGetUint32(args, 1);
        std::memcpy(at, &word, 4);
    }
}

void F_VertexUbyte4(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, 0);
    Buffer_Vertex* b = CheckWrite(argc, args, 5);
    if (!b) return;
    if (uint8_t* at = b->NextElementOfType(VertexType_UByte4)) {
        // Each value keeps its low eight bits and is not clamped, so 255 stays 255 but 256 becomes
        // 0 and 257 becomes 1. The bytes go in argument order, whatever the machine's byte order.
        for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(VLGetUint32(args, 1 + i) & 0xFF);
    }
}

// ---- release-mode writers ------------------------------------------------------------------------

template <int Floats>
void UncheckedFloats(ScriptValue* args) {
    // Sized for the widest instantiation, four floats. The values are gathered first so that the
    // element goes out in a single write.
    float values[4];
    for (int i = 0; i < Floats; ++i) values[i] = VLGetFloat(args, 1 + i);
    VertexBuffer_WriteUnchecked(VLGetInt32(args, 0), values, 4 * Floats);
}

// Only the width matters when usage is not looked up, so one function stands behind several names:
// vertex_position, vertex_texcoord and vertex_float2 all append the same 8 bytes here. The script
// must call them in the format's order, or the values land in the wrong elements.
void U_VertexFloats2(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { UncheckedFloats<2>(args); }
void U_VertexFloats3(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { UncheckedFloats<3>(args); }
void U_VertexFloats1(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { UncheckedFloats<1>(args); }
void U_VertexFloats4(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { UncheckedFloats<4>(args); }

void U_VertexColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Built with the same ColourWord as the checked writer, so a colour has the same bits in both
    // modes.
    VertexBuffer_WriteUInt32(VLGetInt32(args, 0), ColourWord(VLGetUint32(args, 1), VLGetFloat(args, 2)));
}

void U_VertexArgb(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    VertexBuffer_WriteUInt32(VLGetInt32(args, 0), VLGetUint32(args, 1));
}

void U_VertexUbyte4(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(VLGetUint32(args, 1 + i) & 0xFF);
    VertexBuffer_WriteUnchecked(VLGetInt32(args, 0), bytes, 4);
}

// ---- submission and freezing ----------------------------------------------------------------------

// A texture argument that names a live texture or page entry, or none; false (after the report)
// for anything else.
bool SubmitTexture(ScriptValue* args, int i, TextureArgument* out) {
    *out = Texture_DecodeArgument(args, i);
    // Only a plain texture id is looked up in the texture table; no texture and page entries pass
    // as decoded. The decoded argument is written to out even when false is returned, so callers
    // must test the result before using it.
    if (out->kind == TextureArgKind::None || out->kind == TextureArgKind::PageEntry) return true;
    if (out->kind == TextureArgKind::TextureId && GR_Texture_Exists(out->textureId)) return true;
    Fatal("Illegal texture supplied.");
    return false;
}

void F_VertexSubmit(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (argc != 3) {
        Fatal("vertex_submit: Illegal argument count");
        return;
    }
    Buffer_Vertex* b = VertexBuffer_Get(VLGetInt32(args, 0));
    if (!b) {
        Fatal("vertex_submit: Illegal vertex buffer specified.");
        return;
    }
    if (b->finishedFormatId == -1) {
        Fatal("vertex_submit: Must finish with vertex_end() before submitting.");
        return;
    }
    const int type = VLGetInt32(args, 1);
    // Type 6 is accepted only while the buffer is not frozen, so a script that draws with 6 starts
    // to fail once it freezes that buffer.
    if (type < 1 || type > (b->frozen ? 5 : 6)) {
        Fatal("vertex_submit: Primitive type error.");
        return;
    }
    TextureArgument texture;
    // The texture is checked last, and drawing happens only when every test has passed. The result
    // stays -1 even after a successful draw.
    if (SubmitTexture(args, 2, &texture)) VertexBuffer_Submit(b, type, texture);
}

// Release mode: a buffer that does not exist, was never ended or cannot take the type is ignored.
void U_VertexSubmit(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    Buffer_Vertex* b = VertexBuffer_Get(VLGetInt32(args, 0));
    const int type = VLGetInt32(args, 1);
    // The same conditions as in F_VertexSubmit, and they must stay in step with it; here a failure
    // just returns.
    if (!b || b->finishedFormatId == -1 || type < 1 || type > (b->frozen ? 5 : 6)) return;
    TextureArgument texture;
    // A bad texture is still a fatal error in release mode, because SubmitTexture makes its own
    // report.
    if (SubmitTexture(args, 2, &texture)) VertexBuffer_Submit(b, type, texture);
}

void F_VertexFreeze(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        Fatal("vertex_freeze: Illegal argument count");
        return;
    }
    Buffer_Vertex* b = VertexBuffer_Get(VLGetInt32(args, 0));
    if (!b || b->frozen) {
        Fatal("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    // Freezing empties the data vector that the writers fill, so it has to wait until vertex_end
    // has closed the vertices being built.
    if (b->buildingFormatId != -1) {
        Fatal("vertex_freeze: must end the vertex builder first");
        return;
    }
    // When no GPU buffer can be made, the vertices stay in memory and the buffer stays unfrozen.
    // The script is not told here, since the result is -1 either way.
    b->Freeze();
}

void U_VertexFreeze(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    Buffer_Vertex* b = VertexBuffer_Get(VLGetInt32(args, 0));
    if (b && !b->frozen && b->buildingFormatId == -1) b->Freeze();
}

// ---- queries --------------------------------------------------------------------------------------

void F_VertexGetNumber(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // A missing buffer leaves 0 after its report, the same number an empty buffer gives.
    Result_SetReal(result, 0);
    if (argc != 1) {
        Fatal("vertex_get_number: Illegal argument count");
        return;
    }
    const Buffer_Vertex* b = VertexBuffer_Get(VLGetInt32(args, 0));
    if (!b) {
        Fatal("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    Result_SetReal(result, b->vertexCount);
}

void F_VertexGetBufferSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const Buffer_Vertex* b = VertexBuffer_Get(VLGetInt32(args, 0));
    if (!b) {
        Result_SetReal(result, -1);
        Error_Fatal("Vertex Buffer index is out of range");
        return;
    }
    // This is the room the buffer has in bytes, not the amount written, and it still answers after
    // freezing because capacity is kept when the data goes.
    Result_SetReal(result, b->capacity);
}

// ---- copies from byte buffers ---------------------------------------------------------------------

IBuffer* ByteBuffer(int32_t index) { return g_ByteBufferLookup ? g_ByteBufferLookup(index) : nullptr; }

void F_VertexCreateBufferFromBuffer(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (argc != 2) {
        Fatal("vertex_create_buffer_from_buffer: Illegal argument count");
        return;
    }
    const IBuffer* source = ByteBuffer(VLGetInt32(args, 0));
    if (!source) {
        Fatal("vertex_create_buffer_from_buffer: specified buffer doesn't exists");
        return;
    }
    const CVertexFormat* format = VertexFormat_Find(VLGetInt32(args, 1));
    if (!format) {
        Fatal("vertex_create_buffer_from_buffer: specified vertex format doesn't exist");
        return;
    }
    // The cast happens only for a positive size, so a negative one cannot turn into a huge
    // unsigned count. Without data the count is 0.
    const uint32_t used = source->m_UsedSize > 0 && source->m_pData ? static_cast<uint32_t>(source->m_UsedSize) : 0;
    // Only whole vertices count: 100 used bytes at a stride of 24 give 4 vertices with 4 bytes
    // over. The stride test also keeps a zero stride from dividing.
    const uint32_t vertices = format->stride > 0 ? used / static_cast<uint32_t>(format->stride) : 0;
    // All used bytes are passed, the odd ones at the end included, and the minimum lifts small
    // copies: 100 bytes get a capacity of 256.
    const int index = VertexBuffer_CreateFromBytes(source->m_pData, used, format, kVertexBufferMinSize, vertices);
    if (index < 0) {
        Fatal("vertex_create_buffer_from_buffer: could not create vertex buffer");
        return;
    }
    Result_SetReal(result, index);
}

void F_VertexCreateBufferFromBufferExt(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (argc != 4) {
        Fatal("vertex_create_buffer_from_buffer_ext: Illegal argument count");
        return;
    }
    const IBuffer* source = ByteBuffer(VLGetInt32(args, 0));
    if (!source) {
        Fatal("vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists");
        return;
    }
    const CVertexFormat* format = VertexFormat_Find(VLGetInt32(args, 1));
    if (!format) {
        Fatal("vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist");
        return;
    }
    int64_t offset = VLGetInt32(args, 2);
    const int64_t vertexCount = VLGetInt32(args, 3);
    // The size in 64 bits: a count that would overflow, or make a block beyond 2^31 - 1 bytes, is
    // refused rather than given a small block.
    const int64_t bytes = static_cast<int64_t>(format->stride) * vertexCount;
    // A stride of 24 and 100000000 vertices make 2400000000 bytes, above 2147483647, and are
    // refused. A count of 0 passes and asks for an empty buffer.
    if (vertexCount < 0 || format->stride <= 0 || bytes > INT32_MAX) {
        Fatal("vertex_create_buffer_from_buffer_ext: could not create vertex buffer");
        return;
    }
    // Filled with zeros first, so vertices the source cannot supply come out as zeros and not as
    // leftover memory.
    std::vector<uint8_t> copy(static_cast<size_t>(bytes), 0);
    // The counted copy reads from the source's whole size, whereas
    // vertex_create_buffer_from_buffer stops at its used size.
    const int64_t size = source->m_pData ? source->m_Size : 0;
    // A size of 0 must not get further: the remainder below would divide by zero, and the clamp
    // would have an upper bound of -1 under a lower bound of 0.
    if (size > 0 && bytes > 0) {
        if (source->m_Type == eBuffer_Wrap) {
            // The remainder keeps the sign of the offset, so a negative one needs the size added.
            // With size 10, offset -3 becomes 7, and a copy of 24 bytes then takes runs of 3, 10,
            // 10 and 1.
            offset %= size;
            if (offset < 0) offset += size;
            for (int64_t done = 0; done < bytes;) {
                // The offset is below size on every pass, so each run copies at least one byte and
                // the loop ends.
                const int64_t n = std::min(bytes - done, size - offset);
                std::memcpy(copy.data() + done, source->m_pData + offset, static_cast<size_t>(n));
                done += n;
                offset = 0;
            }
        } else {
            // Other buffer types do not wrap. A negative offset starts at 0 and one past the end
            // moves back to the last byte: with size 10, offset 50 becomes 9, one byte is copied
            // and the rest stays zero.
            offset = std::clamp<int64_t>(offset, 0, size - 1);
            const int64_t n = std::min(bytes, size - offset);
            std::memcpy(copy.data(), source->m_pData + offset, static_cast<size_t>(n));
        }
    }
    // A minimum of 0 makes the capacity exactly the requested bytes. The local vector goes away on
    // return, so the new buffer has to hold its own copy.
    const int index = VertexBuffer_CreateFromBytes(copy.data(), static_cast<uint32_t>(bytes), format, 0,
                                                   static_cast<uint32_t>(vertexCount));
    if (index < 0) {
        Fatal("vertex_create_buffer_from_buffer_ext: could not create vertex buffer");
        return;
    }
    Result_SetReal(result, index);
}

}  // namespace

// The last number in a row counts the buffer or other first argument too, and equals the count the
// function tests for where it has such a test; change both together. Both spellings of colour
// share one function.
constexpr BuiltinRow kVertexBufferBuiltins[] = {
    {"vertex_create_buffer", F_VertexCreateBuffer, 0},
    {"vertex_create_buffer_ext", F_VertexCreateBufferExt, 1},
    {"vertex_delete_buffer", F_VertexDeleteBuffer, 1},
    {"vertex_begin", F_VertexBegin, 2},
    {"vertex_end", F_VertexEnd, 1},
    {"vertex_position", F_VertexPosition, 3},
    {"vertex_position_3d", F_VertexPosition3D, 4},
    {"vertex_colour", F_VertexColour, 3},
    {"vertex_color", F_VertexColour, 3},
    {"vertex_argb", F_VertexArgb, 2},
    {"vertex_texcoord", F_VertexTexcoord, 3},
    {"vertex_normal", F_VertexNormal, 4},
    {"vertex_float1", F_VertexFloat1, 2},
    {"vertex_float2", F_VertexFloat2, 3},
    {"vertex_float3", F_VertexFloat3, 4},
    {"vertex_float4", F_VertexFloat4, 5},
    {"vertex_ubyte4", F_VertexUbyte4, 5},
    {"vertex_submit", F_VertexSubmit, 3},
    {"vertex_freeze", F_VertexFreeze, 1},
    {"vertex_get_number", F_VertexGetNumber, 1},
    {"vertex_get_buffer_size", F_VertexGetBufferSize, 1},
    {"vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2},
    {"vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4},
};
const BuiltinTable VertexBuffer_Builtins = kVertexBufferBuiltins;

// Only the element writers, submit and freeze have release-mode forms, under the names and
// argument counts of the table above. Names missing here, such as vertex_begin, vertex_end and the
// creation calls, have just the one form.
constexpr BuiltinRow kVertexBufferUnchecked[] = {
    {"vertex_position", U_VertexFloats2, 3}, {"vertex_position_3d", U_VertexFloats3, 4},
    {"vertex_colour", U_VertexColour, 3},    {"vertex_color", U_VertexColour, 3},
    {"vertex_argb", U_VertexArgb, 2},        {"vertex_texcoord", U_VertexFloats2, 3},
    {"vertex_normal", U_VertexFloats3, 4},   {"vertex_float1", U_VertexFloats1, 2},
    {"vertex_float2", U_VertexFloats2, 3},   {"vertex_float3", U_VertexFloats3, 4},
    {"vertex_float4", U_VertexFloats4, 5},   {"vertex_ubyte4", U_VertexUbyte4, 5},
    {"vertex_submit", U_VertexSubmit, 3},    {"vertex_freeze", U_VertexFreeze, 1},
};
const BuiltinTable VertexBuffer_UncheckedBuiltins = kVertexBufferUnchecked;

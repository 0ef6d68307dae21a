/*
 * Holds a block of bytes and moves data through it as typed values, raw bytes, strings, copied
 * ranges, files, base64 text, digests, zlib data and surface pixels. Typed calls turn a
 * BufferValue into stored bytes with EncodeValue and back with DecodeValue. Sequential calls share
 * m_Position and m_AlignmentPhase, and writes also raise m_UsedSize. The buffer's type decides
 * what happens at the end of the block: a grow buffer reallocates through Resize, a wrap buffer
 * runs around to the start, and others refuse or cut the operation. Saving, base64 encoding and
 * compression cover the used part, while digests and copies go by the full size. Surface transfers
 * do nothing until a host has been set.
 */
#include "Files/File/IBuffer.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/File/HalfFloat.h"
#include "Files/File/LoadSave.h"
#include "Files/Support/Support_Base64.h"
#include "Files/Support/Support_Digest.h"
#include "Platform/MemoryManager.h"

namespace {

// Not owned here. While it is null, GetSurface and SetSurface return without touching anything.
BufferSurfaceHost* g_SurfaceHost = nullptr;

// Inflated data must fit the 32-bit size of a buffer.
constexpr int64_t kMaxInflatedSize = INT_MAX;

// The C++ remainder takes the sign of the value, so -3 % 10 is -3 and becomes 7 here. The modulus
// must be positive.
int64_t PositiveMod(int64_t value, int64_t modulus) {
    int64_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// A range test, so it depends on the enumerators from eBuffer_U8 to eBuffer_Text being contiguous.
bool IsValidType(int type) { return type >= eBuffer_U8 && type <= eBuffer_Text; }
bool IsTextType(int type) { return type == eBuffer_String || type == eBuffer_Text; }

// The bytes a value is stored as; false for a bad type or a text type without text.
bool EncodeValue(int type, const BufferValue& value, std::string& bytes) {
    // Copies the value's memory as it stands, so the stored byte order is that of the host.
    auto put = [&bytes](const void* p, size_t n) { bytes.assign(static_cast<const char*>(p), n); };
    const int64_t integer = value.AsInteger();
    switch (type) {
        case eBuffer_U8:
        case eBuffer_S8: {
            // Keeps the low 8 bits, which are the same for the signed and unsigned types: 300 is
            // stored as 44 and -1 as 255. The wider integer types are cut in the same way.
            uint8_t b = static_cast<uint8_t>(integer);
            put(&b, 1);
            return true;
        }
        case eBuffer_Bool: {
            // A real must be above 0.5 and an integer above 0 to count as true, so 0.5 and -1 are
            // both stored as 0.
            uint8_t b = value.kind == BufferValue::Real ? (value.real > 0.5) : (value.integer > 0);
            put(&b, 1);
            return true;
        }
        case eBuffer_U16:
        case eBuffer_S16: {
            uint16_t v = static_cast<uint16_t>(integer);
            put(&v, 2);
            return true;
        }
        case eBuffer_U32:
        case eBuffer_S32: {
            uint32_t v = static_cast<uint32_t>(integer);
            put(&v, 4);
            return true;
        }
        case eBuffer_F16: {
            // The value is rounded twice, first from double to float and then from float to half.
            uint16_t v = Half_FromFloat(static_cast<float>(value.AsReal()));
            put(&v, 2);
            return true;
        }
        case eBuffer_F32: {
            float v = static_cast<float>(value.AsReal());
            put(&v, 4);
            return true;
        }
        case eBuffer_F64: {
            double v = value.AsReal();
            put(&v, 8);
            return true;
        }
        case eBuffer_U64: {
            put(&integer, 8);
            return true;
        }
        case eBuffer_String:
        case eBuffer_Text:
            // Numbers are not converted to text; the caller gets false and nothing is stored.
            if (value.kind != BufferValue::String) return false;
            bytes = value.text;
            // Only eBuffer_String gets a terminator. eBuffer_Text is stored bare, so a later text
            // read runs on into whatever bytes follow it.
            if (type == eBuffer_String) bytes.push_back('\0');
            return true;
        default: return false;
    }
}

// A fixed-size value from its little-endian bytes.
BufferValue DecodeValue(int type, const uint8_t* bytes) {
    // The size comes from the variable passed in, so its type must match the stored width. memcpy
    // also avoids reading through a misaligned pointer.
    auto load = [bytes](auto& v) { std::memcpy(&v, bytes, sizeof v); };
    switch (type) {
        case eBuffer_U8:
        case eBuffer_Bool: return BufferValue::Int(bytes[0]);
        case eBuffer_S8: return BufferValue::Int(static_cast<int8_t>(bytes[0]));
        case eBuffer_U16: {
            uint16_t v;
            load(v);
            return BufferValue::Int(v);
        }
        case eBuffer_S16: {
            int16_t v;
            load(v);
            return BufferValue::Int(v);
        }
        case eBuffer_U32: {
            uint32_t v;
            load(v);
            // Values from 2147483648 up do not fit the 32-bit Int kind, so this type is returned
            // as a Long.
            return BufferValue::Long(v);
        }
        case eBuffer_S32: {
            int32_t v;
            load(v);
            return BufferValue::Int(v);
        }
        case eBuffer_F16: {
            uint16_t v;
            load(v);
            return BufferValue::Number(Half_ToFloat(v));
        }
        case eBuffer_F32: {
            float v;
            load(v);
            return BufferValue::Number(v);
        }
        case eBuffer_F64: {
            double v;
            load(v);
            return BufferValue::Number(v);
        }
        case eBuffer_U64: {
            int64_t v;
            load(v);
            return BufferValue::Long(v);
        }
        // Text types end up here as well, since they have no fixed size; Read and Peek deal with
        // them before calling.
        default: return BufferValue::Number(0);
    }
}

// Copies count bytes between two blocks, wrapping either side around its end when asked.
void CopyPieces(uint8_t* destination, int64_t destinationLength, int64_t destinationOffset, const uint8_t* source,
                int64_t sourceLength, int64_t sourceOffset, int64_t count) {
    // Each pass copies up to the nearer of the two block ends. With a destination of 10 bytes at
    // offset 8 and 5 bytes to copy from the start of a 5-byte source, the pieces are 2 bytes at 8
    // and then 3 bytes at 0. Both lengths must be above zero, because they are used as divisors.
    while (count > 0) {
        destinationOffset %= destinationLength;
        sourceOffset %= sourceLength;
        int64_t piece = std::min({count, destinationLength - destinationOffset, sourceLength - sourceOffset});
        // Source and destination can be the same buffer, as when Copy is given its own object, so
        // a piece may overlap its target.
        std::memmove(destination + destinationOffset, source + sourceOffset, static_cast<size_t>(piece));
        destinationOffset += piece;
        sourceOffset += piece;
        count -= piece;
    }
}

// Brings the source range into the source block: a wrapping source reduces the offset; another
// clamps it and cuts the count at the end. Returns the count.
int64_t PrepareSource(int sourceLength, int64_t& sourceOffset, int64_t count, bool sourceWraps) {
    // A negative count stands for the whole source length, measured before the offset is applied.
    if (count < 0) count = sourceLength;
    if (sourceWraps) {
        // The count is left alone here, so one larger than the source repeats the source's bytes.
        sourceOffset = PositiveMod(sourceOffset, sourceLength);
    } else {
        // With a length of 10, offset 7 and count -1, the count starts as 10 and is cut to 3. The
        // source length must be at least 1, or the clamp's upper bound would fall below its lower
        // one.
        sourceOffset = std::clamp<int64_t>(sourceOffset, 0, sourceLength - 1);
        count = std::min<int64_t>(count, sourceLength - sourceOffset);
    }
    return count;
}

}  // namespace

BufferValue BufferValue::Number(double value) {
    BufferValue v;
    v.kind = Real;
    v.real = value;
    return v;
}

// Int and Long share the same 64-bit field; only the kind records which width the value had.
BufferValue BufferValue::Int(int32_t value) {
    BufferValue v;
    v.kind = Int32;
    v.integer = value;
    return v;
}

BufferValue BufferValue::Long(int64_t value) {
    BufferValue v;
    v.kind = Int64;
    v.integer = value;
    return v;
}

BufferValue BufferValue::Text(std::string value) {
    BufferValue v;
    v.kind = String;
    v.text = std::move(value);
    return v;
}

// Integers beyond 2^53 in magnitude may lose their low bits in the conversion to double.
double BufferValue::AsReal() const { return kind == Real ? real : static_cast<double>(integer); }

// Truncates towards zero and saturates at the 64-bit limits. The tests come before the cast
// because converting NaN or an out-of-range double to an integer is undefined behaviour.
int64_t BufferValue::AsInteger() const {
    if (kind != Real) return integer;
    if (std::isnan(real)) return 0;
    // The constant is 2^63. INT64_MAX itself has no exact double, so the comparison is made
    // against the next value up and includes equality.
    if (real >= 9.2233720368547758e18) return INT64_MAX;
    if (real <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(real);
}

// Returns 0 for the text types, whose length depends on the value, and for unknown types.
int Buffer_SizeOfType(int type) {
    switch (type) {
        case eBuffer_U8:
        case eBuffer_S8:
        case eBuffer_Bool: return 1;
        case eBuffer_U16:
        case eBuffer_S16:
        case eBuffer_F16: return 2;
        case eBuffer_U32:
        case eBuffer_S32:
        case eBuffer_F32: return 4;
        case eBuffer_F64:
        case eBuffer_U64: return 8;
        default: return 0;
    }
}

// Keeps the low 9 bits and rounds up to a power of two: 5 gives 8, 300 gives 512, and 0 gives 1.
// The power of two matters because AlignPosition uses the alignment as a bit mask.
int Buffer_NormaliseAlignment(int requested) {
    int wanted = requested & 511;
    int alignment = 1;
    while (alignment < wanted) alignment <<= 1;
    return alignment;
}

// Keeps the bare pointer, so the host must outlive its use here. Passing null turns surface
// transfers off again.
void Buffer_SetSurfaceHost(BufferSurfaceHost* host) { g_SurfaceHost = host; }

// ---------------------------------------------------------------------------------------------
// Construction

IBuffer::IBuffer() = default;

IBuffer::IBuffer(int size, int kind, int alignment) {
    m_Type = kind;
    // A power of two from 1 to 512 is taken as it is. 512 needs this path, since the mask in
    // Buffer_NormaliseAlignment would turn it into 0 and then 1.
    m_Alignment = (alignment >= 1 && alignment <= 512 && (alignment & (alignment - 1)) == 0)
                      ? alignment
                      : Buffer_NormaliseAlignment(alignment);
    if (size < 0) size = 0;
    // The extra m_Alignment bytes leave room to move the data start forward to an aligned address
    // and still have size bytes after it.
    m_BlockSize = size + m_Alignment;
    m_pBlock = static_cast<uint8_t*>(Mem_Alloc(static_cast<size_t>(m_BlockSize)));
    if (!m_pBlock) {
        m_BlockSize = 0;
        return;
    }
    uintptr_t address = reinterpret_cast<uintptr_t>(m_pBlock);
    // For address 1003 and alignment 8 the step is 8 - 3 = 5, giving 1008. The outer remainder
    // turns a step of 8 into 0 when the address is already aligned.
    m_pData = m_pBlock + ((m_Alignment - address % m_Alignment) % m_Alignment);
    m_Size = size;
}

// Uses the caller's memory in place, without copying it or moving the start to an aligned address.
// With owns set, the destructor passes the block to Mem_Free, so it must suit that call. Without
// it, Resize refuses to replace the block and the caller keeps it alive.
IBuffer::IBuffer(void* data, int size, int kind, int alignment, bool owns) {
    m_pBlock = static_cast<uint8_t*>(data);
    m_pData = m_pBlock;
    // Null data gives a size of 0 whatever size was passed, which keeps the bounds checks
    // elsewhere valid.
    m_Size = data ? std::max(size, 0) : 0;
    m_BlockSize = m_Size;
    m_Type = kind;
    m_Alignment = Buffer_NormaliseAlignment(alignment);
    m_OwnsBlock = owns;
}

IBuffer::~IBuffer() {
    // Frees m_pBlock rather than m_pData, because the data may start some bytes into the
    // allocation.
    if (m_OwnsBlock && m_pBlock) Mem_Free(m_pBlock);
}

// ---------------------------------------------------------------------------------------------
// Position helpers

void IBuffer::ReduceWrapPosition() {
    // A position equal to the size also counts as a wrap and becomes 0.
    if (m_Type != eBuffer_Wrap || m_Size <= 0 || m_Position < m_Size) return;
    int64_t wraps = m_Position / m_Size;
    m_Position -= static_cast<int>(wraps * m_Size);
    // Position plus phase keeps its remainder modulo the alignment. At position 25 with size 10,
    // alignment 8 and phase 0 there are two wraps: the position becomes 5 and the phase 20 % 8 =
    // 4, and 9 leaves the same remainder as 25.
    m_AlignmentPhase = static_cast<int>((m_AlignmentPhase + wraps * m_Size) % m_Alignment);
}

// Values stay aligned to the number of bytes that went through the buffer: in a wrap buffer the
// phase carries what the wraps added.
void IBuffer::AlignPosition() {
    const int64_t a = m_Alignment;
    // Rounds phase plus position up to a multiple of the alignment, then takes the phase off
    // again. With alignment 8, phase 4 and position 5, the sum 9 rounds up to 16 and the position
    // becomes 12. In a 10-byte wrap buffer that reduces to position 2 and phase 6, whose sum is
    // again a multiple of 8.
    int64_t aligned = ((m_AlignmentPhase + a + m_Position - 1) & -a) - m_AlignmentPhase;
    m_Position = static_cast<int>(std::min<int64_t>(aligned, INT_MAX));
    ReduceWrapPosition();
}

void IBuffer::CopyIn(int offset, const uint8_t* bytes, int64_t length) {
    // The size test also keeps CopyPieces from dividing by zero on an empty buffer.
    if (length <= 0 || m_Size <= 0) return;
    CopyPieces(m_pData, m_Size, offset, bytes, length, 0, length);
}

void IBuffer::CopyOut(int offset, uint8_t* bytes, int64_t length) const {
    if (length <= 0 || m_Size <= 0) return;
    // The output block is given its own length, so only the buffer side can run around its end.
    CopyPieces(bytes, length, 0, m_pData, m_Size, offset, length);
}

void IBuffer::RaiseUsedSize(int64_t end) {
    // The used size does not shrink here and is capped at m_Size, so callers may pass an end that
    // lies beyond the buffer.
    m_UsedSize = static_cast<int>(std::min<int64_t>(std::max<int64_t>(m_UsedSize, end), m_Size));
}

// Doubles the size until it fits, so that a run of small writes does not reallocate each time: 100
// bytes with 350 needed becomes 400. An empty buffer has nothing to double and takes the exact
// need.
bool IBuffer::GrowToHold(int64_t needed) {
    if (needed <= m_Size) return true;
    if (needed > INT_MAX) return false;
    int64_t size = m_Size;
    if (size == 0) {
        size = needed;
    } else {
        while (size < needed) size *= 2;
    }
    // The cap cannot fall below the need, because needs above INT_MAX were refused earlier.
    return Resize(static_cast<int>(std::min<int64_t>(size, INT_MAX)));
}

// ---------------------------------------------------------------------------------------------
// Typed access

int IBuffer::Write(int type, const BufferValue& value) {
    // The position moves to its aligned place first and stays there even if the write then fails.
    AlignPosition();
    // Returns -2 when there is no room and, further down, -1 when the value cannot be encoded. A
    // wrap buffer gets here with its position already reduced, so it fails this test only when its
    // size is 0.
    if (m_Position >= m_Size && m_Type != eBuffer_Grow) return -2;
    std::string bytes;
    if (!EncodeValue(type, value, bytes)) return -1;
    const int64_t length = static_cast<int64_t>(bytes.size());
    const int64_t end = static_cast<int64_t>(m_Position) + length;
    if (end > m_Size) {
        if (m_Type == eBuffer_Grow) {
            if (!GrowToHold(end)) return -2;
        } else if (m_Type != eBuffer_Wrap) {
            return -2;
        }
    }
    if (m_Type == eBuffer_Wrap) {
        CopyIn(m_Position, reinterpret_cast<const uint8_t*>(bytes.data()), length);
        // Running past the end means the bytes up to the end were written, so the whole buffer
        // counts as used.
        if (end > m_Size) m_UsedSize = m_Size;
        m_Position = static_cast<int>(std::min<int64_t>(end, INT_MAX));
        // A position exactly at the size is left there so that RaiseUsedSize sees the full extent.
        // Two bytes written at 8 in a 10-byte buffer leave the position and used size at 10, and
        // the next AlignPosition brings the position back to 0.
        if (m_Position > m_Size) ReduceWrapPosition();
    } else {
        std::memcpy(m_pData + m_Position, bytes.data(), bytes.size());
        m_Position = static_cast<int>(end);
    }
    RaiseUsedSize(m_Position);
    return 0;
}

int IBuffer::WriteRaw(int type, const void* bytes, int count) {
    // Accepts only unsigned bytes and copies them right at the position, with no alignment step.
    if (type != eBuffer_U8) return -4;
    if (count <= 0) return 0;
    int64_t end = static_cast<int64_t>(m_Position) + count;
    // Only a grow buffer can go on from here. Others, wrap buffers included, return -2 with
    // nothing written.
    if (end > m_Size) {
        if (m_Type != eBuffer_Grow || end > INT_MAX) return -2;
        if (!Resize(static_cast<int>(std::max<int64_t>(2LL * m_Size, end)))) return -2;
    }
    std::memcpy(m_pData + m_Position, bytes, static_cast<size_t>(count));
    m_Position = static_cast<int>(end);
    RaiseUsedSize(m_Position);
    return 0;
}

int IBuffer::Read(int type, BufferValue& out) {
    // Set first, so a bad type leaves a plain 0. Running out of data gives the value -3 instead,
    // along with the result -1.
    out = BufferValue::Number(0);
    AlignPosition();
    if (m_Position >= m_Size) {
        out = BufferValue::Number(-3);
        return -1;
    }
    if (IsTextType(type)) {
        const uint8_t* start = m_pData + m_Position;
        // The text ends at the first zero byte or at the end of the buffer. It does not continue
        // at the start, even in a wrap buffer.
        const void* nul = std::memchr(start, 0, static_cast<size_t>(m_Size - m_Position));
        const int64_t length = nul ? static_cast<const uint8_t*>(nul) - start : m_Size - m_Position;
        out = BufferValue::Text(std::string(reinterpret_cast<const char*>(start), static_cast<size_t>(length)));
        // Steps over the terminator. Without one the position ends up one past the size, so the
        // next read in a buffer that does not wrap reports the end.
        m_Position = static_cast<int>(std::min<int64_t>(m_Position + length + 1, INT_MAX));
        return 0;
    }
    if (!IsValidType(type)) return -1;
    const int length = Buffer_SizeOfType(type);
    const int64_t end = static_cast<int64_t>(m_Position) + length;
    if (end > m_Size && m_Type != eBuffer_Wrap) {
        out = BufferValue::Number(-3);
        return -1;
    }
    uint8_t bytes[8];
    // In a wrap buffer a value may lie across the end; CopyOut joins its two parts.
    CopyOut(m_Position, bytes, length);
    m_Position = static_cast<int>(end);
    if (m_Position > m_Size) ReduceWrapPosition();
    out = DecodeValue(type, bytes);
    return 0;
}

int IBuffer::Seek(int base, int offset) {
    switch (base) {
        case eBuffer_SeekStart:
            // There is no upper limit here. A wrap buffer's position is reduced by the next
            // aligned access, and other buffers fail their bounds checks until the position comes
            // back.
            m_Position = std::max(offset, 0);
            m_AlignmentPhase = 0;
            break;
        case eBuffer_SeekRelative: {
            int64_t target = static_cast<int64_t>(m_Position) + offset;
            if (m_Type == eBuffer_Wrap) {
                if (m_Size <= 0) {
                    m_Position = 0;
                    break;
                }
                // Each lap around the buffer moves the phase by the size, backwards when seeking back.
                int64_t laps = target >= 0 ? target / m_Size : -((-target + m_Size - 1) / m_Size);
                // With size 10, a target of -3 is -1 lap, giving position 7. From phase 0 and
                // alignment 8 the phase becomes 6, and 6 + 7 = 13 leaves the same remainder as -3,
                // namely 5.
                m_Position = static_cast<int>(target - laps * m_Size);
                m_AlignmentPhase = static_cast<int>(PositiveMod(m_AlignmentPhase + laps * m_Size, m_Alignment));
            } else {
                m_Position = static_cast<int>(std::clamp<int64_t>(target, 0, INT_MAX));
            }
            break;
        }
        case eBuffer_SeekEnd:
            // The offset counts back from the end: 3 in a 10-byte buffer gives 7. Negative offsets
            // give the end itself, and offsets beyond the size give 0.
            m_Position = m_Size - std::min(m_Size, std::max(offset, 0));
            m_AlignmentPhase = 0;
            break;
        default: break;
    }
    return m_Position;
}

// Reads at the given offset without aligning it or moving the position. Text types are refused
// with a value of 0; a bad offset or type leaves the value as it was.
bool IBuffer::Peek(int offset, int type, BufferValue& out) {
    if (offset < 0 || !IsValidType(type)) return false;
    if (IsTextType(type)) {
        out = BufferValue::Number(0);
        return false;
    }
    const int length = Buffer_SizeOfType(type);
    if (m_Type == eBuffer_Wrap) {
        if (m_Size <= 0) return false;
        // Only the start is reduced here; a value that crosses the end is put together by CopyOut.
        offset %= m_Size;
    } else if (static_cast<int64_t>(offset) + length > m_Size) {
        return false;
    }
    // Eight bytes hold the widest fixed-size type.
    uint8_t bytes[8];
    CopyOut(offset, bytes, length);
    out = DecodeValue(type, bytes);
    return true;
}

// Does not grow the buffer or move the position. Outside a wrap buffer a value that would not fit
// completely is dropped, not cut.
void IBuffer::Poke(int offset, int type, const BufferValue& value) {
    if (offset < 0) return;
    std::string bytes;
    if (!EncodeValue(type, value, bytes)) return;
    const int64_t length = static_cast<int64_t>(bytes.size());
    if (m_Type == eBuffer_Wrap) {
        if (m_Size <= 0) return;
        offset %= m_Size;
    } else if (offset + length > m_Size) {
        return;
    }
    CopyIn(offset, reinterpret_cast<const uint8_t*>(bytes.data()), length);
    RaiseUsedSize(offset + length);
}

void IBuffer::Fill(int offset, int size, int type, const BufferValue& value, int stride, bool zeroGaps) {
    if (m_Size <= 0) return;
    std::string bytes;
    if (!EncodeValue(type, value, bytes)) return;
    int64_t start = offset;
    // A negative size covers a whole buffer length. In a wrap buffer a larger size is not cut, so
    // the fill may go round more than once.
    int64_t count = size < 0 ? m_Size : size;
    if (m_Type == eBuffer_Wrap) {
        start = PositiveMod(start, m_Size);
    } else {
        if (start < 0 || start >= m_Size) return;
        count = std::min<int64_t>(count, m_Size - start);
    }
    const int64_t end = start + count;
    const int64_t valueLength = static_cast<int64_t>(bytes.size());
    // A positive stride shorter than the value cuts it: a 4-byte value with stride 2 stores its
    // first 2 bytes in each place.
    const int64_t elementLength = stride > 0 ? std::min<int64_t>(valueLength, stride) : valueLength;
    const int64_t alignment = m_Alignment;
    // With a stride the places count from the start offset, aligned or not. Without one, each
    // place is rounded up to the buffer's alignment.
    auto nextPlace = [&](int64_t from) { return stride > 0 ? from : (from + alignment - 1) / alignment * alignment; };
    auto gap = [&](int64_t from, int64_t to) {
        if (!zeroGaps || to <= from) return;
        // The remainder matters for wrap buffers, where the places keep counting up past the size.
        for (int64_t p = from; p < to; ++p) m_pData[p % m_Size] = 0;
    };

    int64_t cursor = start;
    int64_t place = nextPlace(start);
    // One-byte values with alignment 4 over 10 bytes from 0 land at 0, 4 and 8, and zeroGaps
    // clears 1 to 3, 5 to 7 and 9. An element that would not fit completely is left out. The test
    // for a positive length stops an empty text from looping forever on the same place.
    while (elementLength > 0 && place + elementLength <= end) {
        gap(cursor, place);
        CopyIn(static_cast<int>(place % m_Size), reinterpret_cast<const uint8_t*>(bytes.data()), elementLength);
        cursor = place + elementLength;
        place = stride > 0 ? place + stride : nextPlace(cursor);
    }
    gap(cursor, end);
    // With cleared gaps the range counts as used up to its end; otherwise the used part reaches
    // only to the end of the last element.
    if (zeroGaps || cursor > start) RaiseUsedSize(zeroGaps ? end : cursor);
}

// ---------------------------------------------------------------------------------------------
// Size and raw data

bool IBuffer::Resize(int newSize) {
    if (newSize < 0) return false;
    // Memory lent by a caller cannot be freed or replaced here.
    if (!m_OwnsBlock && m_pBlock) return false;
    // A buffer sound plays straight from this memory: moving it would leave the mixer reading freed
    // memory.
    if (m_RefCount > 0) {
        Error_Fatal("Cannot resize buffer, it's in use by %d others", m_RefCount);
        return false;
    }
    const int blockSize = newSize + m_Alignment;
    // The new block is obtained before the old one is given up, so a failed allocation leaves the
    // buffer unchanged.
    auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<size_t>(blockSize)));
    if (!block) return false;
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    // The new block has its own address, so the aligned start has to be worked out again. Pointers
    // into the old data are no longer valid after this call.
    uint8_t* data = block + ((m_Alignment - address % m_Alignment) % m_Alignment);
    if (m_pData) std::memcpy(data, m_pData, static_cast<size_t>(std::min(m_Size, newSize)));
    if (m_pBlock) Mem_Free(m_pBlock);
    m_pBlock = block;
    m_BlockSize = blockSize;
    m_pData = data;
    m_Size = newSize;
    // A buffer that had no block, and so may not have owned one, now has to free this one.
    m_OwnsBlock = true;
    // A position left outside the new size goes back to the start. Calls that grow in order to
    // write ask for more than the position plus their data, or exactly that, so theirs is kept.
    if (m_Position >= m_Size) {
        m_Position = 0;
        m_AlignmentPhase = 0;
    }
    m_UsedSize = std::min(std::max(m_Position, m_UsedSize), m_Size);
    return true;
}

// Works like a stream read, without alignment, and returns the number of bytes rather than of
// items.
int IBuffer::ReadData(void* bytes, int size, int count) {
    int64_t n = static_cast<int64_t>(size) * count;
    if (n <= 0 || n > INT_MAX) return 0;
    if (m_Type == eBuffer_Wrap) {
        if (m_Size <= 0) return 0;
        // An earlier call may have left the position at the size, so it is reduced before the
        // copy. The request is then met in full, going round the buffer as often as needed.
        ReduceWrapPosition();
        CopyOut(m_Position, static_cast<uint8_t*>(bytes), n);
        m_Position = static_cast<int>(std::min<int64_t>(m_Position + n, INT_MAX));
        ReduceWrapPosition();
        return static_cast<int>(n);
    }
    if (m_Position < 0) m_Position = 0;
    if (m_Position >= m_Size) return 0;
    // Near the end of a buffer that does not wrap, the read is cut short and the return value
    // tells how much was copied.
    n = std::min<int64_t>(n, m_Size - m_Position);
    std::memcpy(bytes, m_pData + m_Position, static_cast<size_t>(n));
    m_Position += static_cast<int>(n);
    return static_cast<int>(n);
}

int IBuffer::WriteData(const void* bytes, int size, int count) {
    int64_t n = static_cast<int64_t>(size) * count;
    if (n <= 0 || n > INT_MAX) return 0;
    if (m_Position < 0) m_Position = 0;
    const int64_t end = static_cast<int64_t>(m_Position) + n;
    if (m_Type == eBuffer_Wrap) {
        if (m_Size <= 0) return 0;
        ReduceWrapPosition();
        CopyIn(m_Position, static_cast<const uint8_t*>(bytes), n);
        if (m_Position + n > m_Size) m_UsedSize = m_Size;
        m_Position = static_cast<int>(std::min<int64_t>(m_Position + n, INT_MAX));
        ReduceWrapPosition();
        RaiseUsedSize(m_Position);
        return static_cast<int>(n);
    }
    // Grows to exactly the end of the data, without the doubling that Write uses.
    if (m_Type == eBuffer_Grow && end > m_Size) {
        if (end > INT_MAX || !Resize(static_cast<int>(end))) return 0;
    }
    if (m_Position >= m_Size) return 0;
    // A buffer that cannot grow takes the part that fits and reports its length.
    n = std::min<int64_t>(n, m_Size - m_Position);
    std::memcpy(m_pData + m_Position, bytes, static_cast<size_t>(n));
    m_Position += static_cast<int>(n);
    RaiseUsedSize(m_Position);
    return static_cast<int>(n);
}

std::optional<std::string> IBuffer::ReadString() {
    BufferValue value;
    // At the end of the buffer Read stores the number -3 and returns -1, which becomes an empty
    // optional. An empty text is still returned as a value.
    if (Read(eBuffer_String, value) != 0 || value.kind != BufferValue::String) return std::nullopt;
    return std::move(value.text);
}

// A null pointer is stored as a one-byte text holding 0x04 plus the terminator, which keeps it
// distinct from an empty string.
int IBuffer::WriteString(const char* text) { return Write(eBuffer_String, BufferValue::Text(text ? text : "\x04")); }

int IBuffer::CopyFromMemory(const void* block, int blockSize, int sourceOffset, int count, int destinationOffset) {
    Buffer_CopyMemory(this, static_cast<const uint8_t*>(block), blockSize, sourceOffset, count, destinationOffset,
                      m_Type == eBuffer_Grow || m_Size == 0, m_Type == eBuffer_Wrap, false);
    return 1;
}

bool IBuffer::ExtractRange(std::string& out, int offset, int size) const {
    out.clear();
    if (m_UsedSize <= 0) return false;
    // The range is taken from the used part, not the full size. With 10 bytes used, offset 8 and
    // size 5 give 2 bytes, and an offset past the used part falls back to its last byte.
    int64_t start = std::clamp(offset, 0, m_UsedSize - 1);
    int64_t count = size < 0 ? m_UsedSize : size;
    count = std::min<int64_t>(count, m_UsedSize - start);
    out.assign(reinterpret_cast<const char*>(m_pData + start), static_cast<size_t>(count));
    return true;
}

void IBuffer::Copy(int sourceOffset, int size, IBuffer* destination, int destinationOffset) {
    if (!destination) return;
    // The source range is measured against the full size, so bytes beyond the used part can be
    // copied too. The position of neither buffer moves.
    Buffer_CopyMemory(destination, m_pData, m_Size, sourceOffset, size, destinationOffset,
                      destination->m_Type == eBuffer_Grow || destination->m_Size == 0,
                      destination->m_Type == eBuffer_Wrap, m_Type == eBuffer_Wrap);
}

// ---------------------------------------------------------------------------------------------
// Files, encodings, digests, compression

bool IBuffer::Save(const char* path, int offset, int size) {
    std::string bytes;
    // If nothing has been used, the string stays empty and the file is written with no bytes.
    ExtractRange(bytes, offset, size);
    return LoadSave_WriteSaveFile(path, bytes.data(), bytes.size());
}

bool IBuffer::Load(const char* path, int sourceOffset, int count, int destinationOffset) {
    // Web addresses are turned away before the file search starts; the prefix test is
    // case-sensitive.
    if (!path || std::strncmp(path, "http://", 7) == 0 || std::strncmp(path, "https://", 8) == 0) return false;
    std::string found, bytes;
    if (!LoadSave_FindFile(path, found) || !LoadSave_ReadWholeFile(found, bytes)) return false;
    // The copy takes its length as an int, so larger files are refused before the cast.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return false;
    CopyFromMemory(bytes.data(), static_cast<int>(bytes.size()), sourceOffset, count, destinationOffset);
    return true;
}

void IBuffer::Base64Encode(std::string& out, int offset, int size) {
    std::string bytes;
    ExtractRange(bytes, offset, size);
    std::string text(Base64_EncodedSize(bytes.size()), '\0');
    Base64_Encode(bytes.data(), bytes.size(), text.data());
    // Cuts the string at the first zero byte, dropping whatever room the size calculation left
    // unused.
    text.resize(std::strlen(text.c_str()));
    out = std::move(text);
}

bool IBuffer::Base64Decode(const char* text, int destinationOffset, int count) {
    if (!text) return false;
    const size_t expected = Base64_DecodedSize(text);
    if (expected == 0 || expected > static_cast<size_t>(INT_MAX)) return false;
    std::string bytes(expected, '\0');
    // The first size comes from the text's length alone, so the string is cut to the number of
    // bytes really decoded.
    bytes.resize(Base64_Decode(text, bytes.size(), reinterpret_cast<uint8_t*>(bytes.data()), false));
    if (bytes.empty()) return false;
    CopyFromMemory(bytes.data(), static_cast<int>(bytes.size()), 0, count, destinationOffset);
    return true;
}

// Feeds a digest the range the digest operations cover: the buffer's size (not its used size);
// a wrap buffer's range may run around the end.
template <typename Feed>
static bool DigestRange(const IBuffer& buffer, int offset, int size, Feed feed) {
    if (buffer.m_Size <= 0) return false;
    int64_t count = size < 0 ? buffer.m_Size : size;
    int64_t start = offset;
    if (buffer.m_Type == eBuffer_Wrap) {
        start = PositiveMod(start, buffer.m_Size);
    } else {
        start = std::clamp<int64_t>(start, 0, buffer.m_Size - 1);
        // Only buffers that do not wrap have the count cut. A wrap buffer given a count above its
        // size feeds some bytes again.
        count = std::min<int64_t>(count, buffer.m_Size - start);
    }
    // With size 10, start 7 and count 5, the digest gets the bytes 7 to 9 and then 0 to 1, the
    // same as one continuous run.
    while (count > 0) {
        start %= buffer.m_Size;
        int64_t piece = std::min<int64_t>(count, buffer.m_Size - start);
        feed(buffer.m_pData + start, static_cast<size_t>(piece));
        start += piece;
        count -= piece;
    }
    return true;
}

bool IBuffer::MD5(std::string& out, int offset, int size) {
    MD5Context context;
    MD5_Init(&context);
    // An empty buffer gives false and leaves the output as it was.
    if (!DigestRange(*this, offset, size, [&](const uint8_t* bytes, size_t n) { MD5_Update(&context, bytes, n); }))
        return false;
    MD5_Final(&context);
    // 32 hex digits and the terminator.
    char hex[33];
    MD5_ToHex(&context, hex);
    out = hex;
    return true;
}

bool IBuffer::SHA1(std::string& out, int offset, int size) {
    SHA1Context context;
    SHA1_Reset(&context);
    if (!DigestRange(*this, offset, size, [&](const uint8_t* bytes, size_t n) { SHA1_Input(&context, bytes, n); }))
        return false;
    // The digest must be completed before it can be written out as hex.
    if (!SHA1_Result(&context)) return false;
    // 40 hex digits and the terminator.
    char hex[41];
    SHA1_ToHex(&context, hex);
    out = hex;
    return true;
}

bool IBuffer::Compress(int offset, int size, std::string& out) {
    std::string bytes;
    if (!ExtractRange(bytes, offset, size) || bytes.empty()) return false;
    // compressBound gives zlib's worst case, so incompressible data, which comes out slightly
    // larger, still fits.
    uLong capacity = std::max<uLong>(bytes.size() / 100 + bytes.size() + 12, compressBound(bytes.size()));
    out.resize(capacity);
    // Carries the capacity in and the compressed length out, which is why the string is resized to
    // it afterwards.
    uLongf length = capacity;
    if (compress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                 bytes.size()) != Z_OK) {
        out.clear();
        return false;
    }
    out.resize(length);
    return true;
}

bool IBuffer::Decompress(std::string& out) {
    // The zeroed fields make zlib use its default allocation functions.
    z_stream stream{};
    stream.next_in = m_pData;
    // The input is the used part from the start of the buffer, whatever the position is.
    stream.avail_in = static_cast<uInt>(std::max(m_UsedSize, 0));
    int result = inflateInit(&stream);
    if (result != Z_OK) {
        ReleaseConsole->Output("inflateInit failed with error:%d\n", result);
        return false;
    }
    // Starts at twice the input, with at least 8192 bytes, and later grows by the same step
    // because the inflated size is not known beforehand.
    const size_t step = std::max<size_t>(8192, 2 * static_cast<size_t>(std::max(m_UsedSize, 0)));
    std::string inflated(step, '\0');
    size_t length = 0;
    while (true) {
        if (length == inflated.size()) {
            if (inflated.size() + step > static_cast<size_t>(kMaxInflatedSize)) {
                // Leaves through the common failure path below, which reports the error and
                // releases the stream.
                result = Z_MEM_ERROR;
                break;
            }
            inflated.resize(inflated.size() + step);
        }
        // Set again on each pass because resizing the string may have moved its memory.
        stream.next_out = reinterpret_cast<Bytef*>(inflated.data() + length);
        stream.avail_out = static_cast<uInt>(inflated.size() - length);
        result = inflate(&stream, Z_NO_FLUSH);
        length = inflated.size() - stream.avail_out;
        if (result == Z_STREAM_END) break;
        if (result != Z_OK) break;
        // If the output is full as well, zlib may still hold data to deliver, so the loop gives it
        // more room instead of stopping.
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            result = Z_BUF_ERROR;  // the data ends before the stream does
            break;
        }
    }
    if (result != Z_STREAM_END) {
        ReleaseConsole->Output("inflate failed with error:%d %s\n", result, stream.msg ? stream.msg : "");
        inflateEnd(&stream);
        return false;
    }
    // Frees zlib's internal state; the failure path above does the same. The output is assigned
    // only after a complete stream.
    inflateEnd(&stream);
    inflated.resize(length);
    out = std::move(inflated);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Surfaces

void IBuffer::GetSurface(int surface, int mode, int offset, int rowGap) {
    int width = 0, height = 0;
    if (!g_SurfaceHost || !g_SurfaceHost->GetSize(surface, width, height) || width <= 0 || height <= 0) return;
    if (offset < 0 || rowGap < 0) return;
    const int64_t row = static_cast<int64_t>(width) * 4;
    // Every row, gaps included, must stay inside the buffer.
    if (offset + height * (row + rowGap) - rowGap > m_Size) return;
    // The pixels go to a temporary block first, so a failed read leaves the buffer unchanged. The
    // host fills rows without gaps; the loop below spreads them out.
    std::string pixels(static_cast<size_t>(row * height), '\0');
    if (!g_SurfaceHost->ReadPixels(surface, reinterpret_cast<uint8_t*>(pixels.data()))) return;
    int64_t at = offset;
    for (int y = 0; y < height; ++y) {
        std::memcpy(m_pData + at, pixels.data() + y * row, static_cast<size_t>(row));
        at += row + rowGap;
    }
    // The last row has no gap after it, so the one added by the loop is taken off. Three rows of
    // 16 bytes with a gap of 8 from offset 0 end at 64, not 72.
    RaiseUsedSize(at - rowGap);
}

void IBuffer::SetSurface(int surface, int offset, int rowGap) {
    int width = 0, height = 0;
    if (!g_SurfaceHost || !g_SurfaceHost->GetSize(surface, width, height) || width <= 0 || height <= 0) return;
    // The product is taken in 64 bits, and the whole picture must lie inside the buffer because
    // the host gets a pointer straight into it.
    if (offset < 0 || offset + static_cast<int64_t>(width) * height * 4 > m_Size) return;
    g_SurfaceHost->WritePixels(surface, m_pData + offset);
}

// ---------------------------------------------------------------------------------------------
// Buffer_Fast

int Buffer_Fast::Write(int type, const BufferValue& value) {
    // This variant handles unsigned bytes alone and skips alignment, growth and wrapping. It
    // returns -4 for another type and -2 when the position is outside the buffer.
    if (type != eBuffer_U8) return -4;
    if (m_Position < 0 || m_Position >= m_Size) return -2;
    m_pData[m_Position++] = static_cast<uint8_t>(value.AsInteger());
    m_UsedSize = std::max(m_UsedSize, m_Position);
    return 0;
}

int Buffer_Fast::Read(int type, BufferValue& out) {
    out = BufferValue::Number(0);
    if (type != eBuffer_U8) return -4;
    if (m_Position < 0 || m_Position >= m_Size) return -2;
    // The byte comes back as a Real, whereas IBuffer::Read gives an Int for the same type. A
    // failed read leaves 0 rather than -3.
    out = BufferValue::Number(m_pData[m_Position++]);
    return 0;
}

bool Buffer_Fast::Peek(int offset, int type, BufferValue& out) {
    // Cleared before the checks, so a refused peek gives 0 as well as false.
    out = BufferValue::Number(0);
    if (type != eBuffer_U8 || offset < 0 || offset >= m_Size) return false;
    out = BufferValue::Number(m_pData[offset]);
    return true;
}

void Buffer_Fast::Poke(int offset, int type, const BufferValue& value) {
    if (type != eBuffer_U8 || offset < 0 || offset >= m_Size) return;
    m_pData[offset] = static_cast<uint8_t>(value.AsInteger());
    // The offset counts from zero, so the used part ends one past it.
    m_UsedSize = std::max(m_UsedSize, offset + 1);
}

// ---------------------------------------------------------------------------------------------
// Block copies

int Buffer_CopyMemory(IBuffer* destination, const uint8_t* source, int sourceLength, int sourceOffset, int count,
                      int destinationOffset, bool grow, bool destinationWraps, bool sourceWraps) {
    // Returns -1 when nothing can be copied, otherwise the offset just after the copied bytes.
    if (!destination || !source || sourceLength < 1) return -1;
    int64_t from = sourceOffset;
    int64_t n = PrepareSource(sourceLength, from, count, sourceWraps);
    // A negative destination offset is treated as 0, not counted back from the end.
    int64_t to = std::max(destinationOffset, 0);
    if (grow && destination->m_Type == eBuffer_Grow) {
        if (to + n > destination->m_Size) {
            // Grows to exactly the end of the copy. The data pointer is read from the destination
            // only afterwards, since Resize replaces it.
            if (to + n > INT_MAX || !destination->Resize(static_cast<int>(to + n))) return -1;
        }
    } else {
        if (destination->m_Size < 1) return -1;
        if (destinationWraps) {
            to = PositiveMod(to, destination->m_Size);
        } else {
            if (to >= destination->m_Size) return -1;
            n = std::min<int64_t>(n, destination->m_Size - to);
        }
    }
    if (n <= 0) return static_cast<int>(to);
    CopyPieces(destination->m_pData, destination->m_Size, to, source, sourceLength, from, n);
    int64_t end = to + n;
    // In a 10-byte wrap buffer, 5 bytes at offset 8 end at 13, so the whole buffer is used and the
    // result is 3. An end exactly at the size is returned as 10.
    if (end > destination->m_Size) {
        destination->m_UsedSize = destination->m_Size;  // the copy ran around the end
        end %= destination->m_Size;
    } else {
        destination->m_UsedSize = std::max<int>(destination->m_UsedSize, static_cast<int>(end));
    }
    return static_cast<int>(end);
}

// The same range rules as Buffer_CopyMemory for plain memory, so there is no growth and no used
// size to maintain.
int Buffer_CopyToMemory(uint8_t* destination, int destinationLength, const uint8_t* source, int sourceLength,
                        int sourceOffset, int count, int destinationOffset, bool destinationWraps, bool sourceWraps) {
    if (!destination || !source || sourceLength < 1 || destinationLength < 1) return -1;
    int64_t from = sourceOffset;
    int64_t n = PrepareSource(sourceLength, from, count, sourceWraps);
    int64_t to = std::max(destinationOffset, 0);
    if (destinationWraps) {
        to = PositiveMod(to, destinationLength);
    } else {
        if (to >= destinationLength) return -1;
        n = std::min<int64_t>(n, destinationLength - to);
    }
    if (n <= 0) return static_cast<int>(to);
    CopyPieces(destination, destinationLength, to, source, sourceLength, from, n);
    int64_t end = to + n;
    // Unlike in Buffer_CopyMemory, an end exactly at the length wraps too: 2 bytes at 8 in a
    // 10-byte block return 0.
    if (destinationWraps) end %= destinationLength;
    return static_cast<int>(end);
}

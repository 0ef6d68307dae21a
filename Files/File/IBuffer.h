#pragma once
// The runner's byte buffer: a block of memory with a kind, an alignment, a read/write position and
// a used size, with typed reads and writes, seek, peek, poke, fill, copy, file save and load,
// Base64, digests and zlib compression. Scripts reach buffers through the buffer built-ins; the
// runner uses them for buffered files, game saves, network packets and vertex data.
//
// Values travel as plain BufferValue records. The script-facing layer converts arguments with the
// fetcher each data type names (VLGetInt32 for u8/s8/s16/s32, VLGetUint32 for u16/u32, VLGetReal
// for f16/f64, VLGetFloat for f32, VLGetBool for bool, ScriptValue_ToInt64 for u64, VLGetString for
// string/text) and turns read values into script values of the kind BufferValue::kind names.

#include <cstdint>
#include <optional>
#include <string>

enum eBufferKind : int {
    eBuffer_Fixed = 0,
    eBuffer_Grow = 1,
    eBuffer_Wrap = 2,
    eBuffer_Fast = 3,
    eBuffer_VBuffer = 4,
};

enum eBufferType : int {
    eBuffer_U8 = 1,
    eBuffer_S8 = 2,
    eBuffer_U16 = 3,
    eBuffer_S16 = 4,
    eBuffer_U32 = 5,
    eBuffer_S32 = 6,
    eBuffer_F16 = 7,
    eBuffer_F32 = 8,
    eBuffer_F64 = 9,
    eBuffer_Bool = 10,
    eBuffer_String = 11,
    eBuffer_U64 = 12,
    eBuffer_Text = 13,
};

enum eBufferSeek : int {
    eBuffer_SeekStart = 0,
    eBuffer_SeekRelative = 1,
    eBuffer_SeekEnd = 2,
};

struct BufferValue {
    enum Kind { Real, Int32, Int64, String };
    Kind kind = Real;
    double real = 0.0;
    int64_t integer = 0;
    std::string text;

    static BufferValue Number(double value);
    static BufferValue Int(int32_t value);
    static BufferValue Long(int64_t value);
    static BufferValue Text(std::string value);

    double AsReal() const;
    int64_t AsInteger() const;  // reals truncated toward zero; NaN gives 0
};

// Bytes of a data type; 0 for strings, texts and unknown types.
int Buffer_SizeOfType(int type);
// The alignment a request asks for: the smallest power of two not below (request AND 511), at
// least 1 (0 and 1 give 1, 3 gives 4, 600 gives 128, 512 gives 1).
int Buffer_NormaliseAlignment(int requested);

// Reads and writes the pixels of a surface; the graphics layer installs it.
struct BufferSurfaceHost {
    virtual ~BufferSurfaceHost() = default;
    virtual bool GetSize(int surface, int& width, int& height) = 0;
    virtual bool ReadPixels(int surface, uint8_t* out) = 0;        // width * height * 4 bytes
    virtual bool WritePixels(int surface, const uint8_t* in) = 0;  // width * height * 4 bytes
};
void Buffer_SetSurfaceHost(BufferSurfaceHost* host);

class IBuffer {
public:
    IBuffer();                                   // no memory, size 0, alignment 1, grow
    IBuffer(int size, int kind, int alignment);  // zero-filled, owns its block
    // Wraps memory that exists; the used size starts at 0 (callers set it).
    IBuffer(void* data, int size, int kind, int alignment, bool owns);
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // 0 done, -1 bad type or a value without text for a text type, -2 no room.
    virtual int Write(int type, const BufferValue& value);
    // Only u8 (else -4): count bytes at the position without alignment; -2 no room.
    virtual int WriteRaw(int type, const void* bytes, int count);
    // 0, or -1 with the value -3 when nothing can be read, -1 with the value 0 for a bad type.
    virtual int Read(int type, BufferValue& out);
    virtual int Seek(int base, int offset);
    // No alignment, position untouched. False (out untouched) when nothing was read.
    virtual bool Peek(int offset, int type, BufferValue& out);
    virtual void Poke(int offset, int type, const BufferValue& value);
    virtual bool Save(const char* path, int offset, int size);
    virtual bool Load(const char* path, int sourceOffset, int count, int destinationOffset);
    virtual void Base64Encode(std::string& out, int offset, int size);
    virtual bool Base64Decode(const char* text, int destinationOffset, int count);
    virtual bool MD5(std::string& out, int offset, int size);   // false: out untouched
    virtual bool SHA1(std::string& out, int offset, int size);  // false: out untouched
    // False (nothing changes) for a negative size, memory the buffer does not own, or no memory.
    // A buffer in use (m_RefCount above 0) is the fatal "Cannot resize buffer" and stays as it is.
    virtual bool Resize(int newSize);
    virtual void Copy(int sourceOffset, int size, IBuffer* destination, int destinationOffset);
    virtual void Fill(int offset, int size, int type, const BufferValue& value, int stride, bool zeroGaps);
    virtual void GetSurface(int surface, int mode, int offset, int rowGap);
    virtual void SetSurface(int surface, int offset, int rowGap);
    virtual bool Compress(int offset, int size, std::string& out);
    virtual bool Decompress(std::string& out);

    int ReadData(void* bytes, int size, int count);
    int WriteData(const void* bytes, int size, int count);
    std::optional<std::string> ReadString();  // a buffer_string read; nullopt when none
    int WriteString(const char* text);        // a buffer_string write; null writes "\x04"
    int CopyFromMemory(const void* block, int blockSize, int sourceOffset, int count, int destinationOffset);
    // The written bytes of a range: the offset clamped into the used size, a negative size meaning
    // all of it. False for a buffer with nothing written (out empty).
    bool ExtractRange(std::string& out, int offset, int size) const;

    uint8_t* m_pBlock = nullptr;
    int m_BlockSize = 0;
    uint8_t* m_pData = nullptr;
    int m_Size = 0;
    int m_Alignment = 1;
    int m_Type = eBuffer_Grow;
    int m_Position = 0;
    int m_UsedSize = 0;
    int m_AlignmentPhase = 0;
    bool m_OwnsBlock = true;
    int m_RefCount = 0;  // asynchronous loads in flight and buffer sounds; above 0: not deleted or moved

protected:
    void AlignPosition();
    void ReduceWrapPosition();  // brings a wrap buffer's position into the buffer, moving the phase
    void CopyIn(int offset, const uint8_t* bytes, int64_t length);  // wraps around the end
    void CopyOut(int offset, uint8_t* bytes, int64_t length) const;
    void RaiseUsedSize(int64_t end);
    bool GrowToHold(int64_t needed);  // doubling, or straight to needed from size 0
};

class Buffer_Standard : public IBuffer {
public:
    using IBuffer::IBuffer;
};

// u8 values only, no alignment, growth or wrap.
class Buffer_Fast : public IBuffer {
public:
    using IBuffer::IBuffer;
    int Write(int type, const BufferValue& value) override;
    int Read(int type, BufferValue& out) override;
    bool Peek(int offset, int type, BufferValue& out) override;
    void Poke(int offset, int type, const BufferValue& value) override;
};

// Copies count bytes (negative: all) of a source block into a buffer. -1 for no destination, no
// source, a source shorter than 1 byte, or a destination offset outside a buffer that does not
// wrap; otherwise the destination offset after the last byte written.
int Buffer_CopyMemory(IBuffer* destination, const uint8_t* source, int sourceLength, int sourceOffset, int count,
                      int destinationOffset, bool grow, bool destinationWraps, bool sourceWraps);
// The same into a plain memory block (no growth).
int Buffer_CopyToMemory(uint8_t* destination, int destinationLength, const uint8_t* source, int sourceLength,
                        int sourceOffset, int count, int destinationOffset, bool destinationWraps, bool sourceWraps);

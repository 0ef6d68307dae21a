#pragma once
// CStream: the runner's growable byte stream. Little-endian integers and doubles, texts with a
// 32-bit length in front, raw bytes, an upper-case hexadecimal text form, and zlib blocks.
//
// The size is the data block's capacity, not the count of bytes written: a write that does not
// fit doubles the block (or grows it to just fit, when that is larger). Reads never go past the
// data: past the end they yield zero bytes and zero values.

#include <cstddef>
#include <cstdint>

class CStream {
public:
    // An owned stream of size zero-filled bytes, position 0.
    explicit CStream(int64_t size = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // Frees owned data (data null, size 0); a borrowed stream keeps its view.
    void Free();
    // Reads the given bytes from position 0; the caller sets borrowed when it keeps ownership.
    void Attach(void* bytes, int64_t length);

    uint8_t* GetData() const { return data; }
    int32_t GetSize() const { return static_cast<int32_t>(size); }
    int32_t GetPosition() const { return static_cast<int32_t>(position); }
    void SetPosition(int32_t newPosition) { position = static_cast<uint32_t>(newPosition); }
    // Origin 0: from the start; 1: from the position; 2: from the end. Returns the position.
    int32_t Seek(int32_t offset, int16_t origin);

    int32_t ReadInteger();
    int64_t ReadInt64();
    double ReadReal();
    // Copies up to length bytes; returns the count.
    int64_t ReadBytes(void* destination, int64_t length);
    int64_t Read(void* destination, int64_t length) { return ReadBytes(destination, length); }
    // A new NUL-terminated memory-manager block with the stored text, or null for length 0.
    // Returns the number of text bytes read.
    int64_t ReadString(char** outText);

    // Appends at the position; returns the count written, 0 on failure or for length 0.
    int64_t Write(const void* bytes, int64_t length);
    void WriteInteger(int32_t value);
    void WriteInt64(int64_t value);
    void WriteReal(double value);
    // The length (0 for null), then the bytes, without a NUL.
    void WriteString(const char* text);

    // Replaces the data by the bytes of the leading hexadecimal digit pairs; position 0.
    void FromHex(const char* text);
    // A new NUL-terminated memory-manager text of the bytes before the position, two upper-case
    // digits each; null when the position is 0.
    void ToHex(char** outText) const;

    // Takes bytes from the source at its position: all of it for length 0 (from its start), a
    // view of the next length bytes with share set, else a copy. Returns the bytes taken.
    int64_t CopyFrom(CStream* source, int64_t length, bool share);
    // Replaces the data by a file's bytes from the offset on, through the installed reader (the
    // save area first, else the game bundle). Nothing more happens when the file is in neither.
    void LoadFile(const char* name, int64_t offset);
    // Replaces each byte of [start, start + length) — to the end when length < 1 — by its image
    // under the inverse of a byte permutation fixed by the seed.
    void Unscramble(uint32_t seed, int64_t start, int64_t length);

    uint8_t borrowed = 0;  // 1: the data belongs to someone else; never freed or grown here
    int64_t size = 0;
    int64_t position = 0;
    uint8_t* data = nullptr;

private:
    bool MakeRoom(int64_t needed, int line);
    int64_t Remaining() const;
    template <typename T>
    T ReadValue();
    template <typename T>
    void WriteValue(T value);
};

// Frees and deletes the stream; null: nothing.
void CStream_Delete(CStream* stream);

// Reads a whole file into a new memory-manager block; null when it is in neither the save area
// nor the bundle. The file layer installs it.
using StreamFileReader = uint8_t* (*)(const char* name, int64_t* outSize);
void CStream_SetFileReader(StreamFileReader reader);

// Inflates the zlib stream in `in` from its position, appending to `out`. A zlib status:
// Z_OK when the stream end was reached, else an error.
int CStream_Inflate(CStream* in, CStream* out);
// A new stream holding the inflated bytes of the compressed block (a 32-bit length L, then L
// bytes of a zlib stream) at the source's position, at position 0; null on a zlib error.
CStream* ZDecompressStream(CStream* source);

/*
 * Moves typed values, texts and raw bytes in and out of one memory block at a shared position, and
 * inflates zlib data from one stream into another. Reads are bounded by Remaining; writes ask
 * MakeRoom first, which may move the block, so a pointer into the data can be stale after a write.
 * The borrowed flag decides ownership: FromHex, LoadFile and a copying CopyFrom let go of a view
 * before they take storage of their own. ZDecompressStream joins the parts by viewing the
 * compressed bytes through CopyFrom and handing that view to CStream_Inflate.
 */
#include "Files/Support/Support_Stream.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Files/Base/Console.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int64_t kLargestWrite = 0x7FFFFFFF;
constexpr size_t kInflateChunk = 16384;

// Atomic, so that one thread may install a reader while another loads a file.
std::atomic<StreamFileReader> g_fileReader{nullptr};

void* ZlibAlloc(void*, uInt items, uInt itemSize) {
    // The product is taken in size_t, not in zlib's narrower uInt.
    return MemoryManager::Alloc(static_cast<size_t>(items) * itemSize, __FILE__, __LINE__, true);
}

void ZlibFree(void*, void* block) { MemoryManager::Free(block); }

}  // namespace

CStream::CStream(int64_t initialSize) {
    if (initialSize > 0) {
        data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(initialSize), __FILE__, __LINE__, true));
        if (data) size = initialSize;
    }
}

CStream::~CStream() { Free(); }

void CStream::Free() {
    // A view stays in place with its flag set, so a caller that wants an empty stream must clear
    // the fields itself. The position is kept in either case.
    if (borrowed) return;
    Mem_Free(data);
    data = nullptr;
    size = 0;
}

void CStream_Delete(CStream* stream) { delete stream; }

// The old block is not freed here, so a stream that owns one needs Free first. Null bytes make the
// stream empty, which is how CopyFrom lets go of a view.
void CStream::Attach(void* bytes, int64_t length) {
    data = static_cast<uint8_t*>(bytes);
    size = bytes ? std::max<int64_t>(length, 0) : 0;
    position = 0;
}

int32_t CStream::Seek(int32_t offset, int16_t origin) {
    switch (origin) {
        // The cast turns a negative offset into a position far past the end (-1 gives 4294967295),
        // where reads find nothing. Origin 1 has no such cast and can go below 0.
        case 0: position = static_cast<uint32_t>(offset); break;
        case 1: position += offset; break;
        // The sum wraps at 32 bits: size 6 with offset -4 gives 2.
        case 2: position = static_cast<uint32_t>(static_cast<uint32_t>(size) + static_cast<uint32_t>(offset)); break;
        default: break;
    }
    return static_cast<int32_t>(position);
}

// Bytes readable at the position: none before the start or at and past the end.
int64_t CStream::Remaining() const {
    if (!data || position < 0 || position >= size) return 0;
    return size - position;
}

template <typename T>
T CStream::ReadValue() {
    int64_t available = Remaining();
    if (available == 0) return 0;
    uint8_t bytes[sizeof(T)] = {};
    std::memcpy(bytes, data + position, static_cast<size_t>(std::min<int64_t>(available, sizeof(T))));
    // Advances by the full width even when fewer bytes were left: a 4-byte read at position 4 of 6
    // ends at 8.
    position += sizeof(T);
    T value;
    std::memcpy(&value, bytes, sizeof(T));  // little-endian host
    return value;
}

int32_t CStream::ReadInteger() { return ReadValue<int32_t>(); }
int64_t CStream::ReadInt64() { return ReadValue<int64_t>(); }
double CStream::ReadReal() { return ReadValue<double>(); }

int64_t CStream::ReadBytes(void* destination, int64_t length) {
    if (!destination || length <= 0) return 0;
    int64_t count = std::min(length, Remaining());
    if (count == 0) return 0;
    std::memcpy(destination, data + position, static_cast<size_t>(count));
    position += count;
    return count;
}

int64_t CStream::ReadString(char** outText) {
    *outText = nullptr;
    int64_t available = Remaining();
    uint8_t lengthBytes[4] = {};
    // A length word cut off by the end of the data is filled up with zero bytes, as in ReadValue.
    int64_t lengthRead = std::min<int64_t>(available, 4);
    if (lengthRead > 0) std::memcpy(lengthBytes, data + position, static_cast<size_t>(lengthRead));
    position += lengthRead;
    uint32_t length;
    std::memcpy(&length, lengthBytes, 4);
    if (length == 0) return 0;
    // A length word larger than the data left reads what is there; the rest of the text would
    // only be zeros, so the block is sized to the data, not to an untrusted length word.
    int64_t stored = std::min<int64_t>(length, Remaining());
    // The extra byte is the terminator. Nothing below writes it, so the block has to come
    // zero-filled.
    auto* text = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(stored) + 1, __FILE__, __LINE__, true));
    if (!text) return 0;
    int64_t count = ReadBytes(text, stored);
    *outText = text;
    return count;
}

// Makes sure that needed bytes fit at the position; on false the stream is unchanged. With size 8
// and position 8, 4 more bytes need 12, so the doubled 16 is taken; with size 0 the block becomes
// exactly 4. The line is the caller's, handed on to the allocator.
bool CStream::MakeRoom(int64_t needed, int line) {
    if (position < 0) return false;
    if (size - position >= needed) return true;
    if (borrowed) return false;  // someone else's block is never grown
    int64_t grown = size * 2;
    if (position + needed >= grown) grown = position + needed;
    auto* block = static_cast<uint8_t*>(MemoryManager::ReAlloc(data, static_cast<size_t>(grown), __FILE__, line));
    if (!block) return false;
    data = block;
    size = grown;
    return true;
}

// Writes the whole length or nothing, so comparing the result with the length is enough to detect
// a failure.
int64_t CStream::Write(const void* bytes, int64_t length) {
    if (length <= 0 || length > kLargestWrite || !bytes) return 0;
    if (!MakeRoom(length, __LINE__)) return 0;
    std::memmove(data + position, bytes, static_cast<size_t>(length));
    position += length;
    return length;
}

template <typename T>
void CStream::WriteValue(T value) {
    if (!MakeRoom(sizeof(T), __LINE__)) return;
    std::memcpy(data + position, &value, sizeof(T));  // little-endian host
    position += sizeof(T);
}

void CStream::WriteInteger(int32_t value) { WriteValue(value); }
void CStream::WriteInt64(int64_t value) { WriteValue(value); }
void CStream::WriteReal(double value) { WriteValue(value); }

void CStream::WriteString(const char* text) {
    int64_t length = text ? static_cast<int64_t>(std::strlen(text)) : 0;
    if (!MakeRoom(4, __LINE__)) return;
    uint32_t word = static_cast<uint32_t>(length);
    std::memcpy(data + position, &word, 4);
    position += 4;
    if (length != 0) Write(text, length);
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

void CStream::FromHex(const char* text) {
    if (!text || !*text) return;
    int64_t pairs = 0;
    // The first digit is tested before the second is read, so the scan never passes the NUL. It
    // stops at the first incomplete or invalid pair: "123" gives one pair, "zz" none, which
    // empties the stream.
    while (text[2 * pairs] && text[2 * pairs + 1] && HexValue(text[2 * pairs]) >= 0 &&
           HexValue(text[2 * pairs + 1]) >= 0) {
        ++pairs;
    }
    if (borrowed) {
        // The viewed block is not ours to resize: the stream takes a block of its own.
        data = nullptr;
        borrowed = 0;
    }
    if (pairs > 0 || data) {
        auto* block =
            static_cast<uint8_t*>(MemoryManager::ReAlloc(data, static_cast<size_t>(pairs), __FILE__, __LINE__));
        // A null block is a failure only when bytes were asked for.
        if (!block && pairs > 0) return;
        data = block;
    }
    size = pairs;
    position = 0;
    for (int64_t i = 0; i < pairs; ++i) {
        data[i] = static_cast<uint8_t>(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
    }
}

void CStream::ToHex(char** outText) const {
    static const char kDigits[] = "0123456789ABCDEF";
    *outText = nullptr;
    // The position may lie past the data: 1000 on a 6-byte block still gives 6 bytes.
    int64_t count = std::min(position, data ? size : 0);
    if (count <= 0) return;
    auto* text = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(count) * 2 + 1, __FILE__, __LINE__, true));
    if (!text) return;
    for (int64_t i = 0; i < count; ++i) {
        text[2 * i] = kDigits[data[i] >> 4];
        text[2 * i + 1] = kDigits[data[i] & 15];
    }
    *outText = text;
}

// Length 0 ignores share and copies the whole source. Both copying forms write at this stream's
// own position, so an owned stream keeps what stands before it. A shared view points into the
// source's block and is valid only while that block is neither freed nor moved by growth.
int64_t CStream::CopyFrom(CStream* source, int64_t length, bool share) {
    if (length == 0) {
        // A copy of the whole source: this stream owns what it receives.
        if (borrowed) Attach(nullptr, 0);
        borrowed = 0;
        source->position = 0;
        Write(source->data, source->size);
        source->position = source->size;
        return source->size;
    }
    int64_t taken = std::min(length, source->Remaining());
    if (share) {
        Free();
        borrowed = 1;
        data = source->data ? source->data + std::max<int64_t>(source->position, 0) : nullptr;
        size = taken;
        // The view starts at its own end, so a caller that wants to read it must set the position
        // to 0.
        position = taken;
        source->position += taken;
        return taken;
    }
    if (borrowed) Attach(nullptr, 0);  // never write into a viewed block
    borrowed = 0;
    if (taken > 0) Write(source->data + source->position, taken);
    source->position += taken;
    return taken;
}

void CStream_SetFileReader(StreamFileReader reader) { g_fileReader.store(reader); }

void CStream::LoadFile(const char* name, int64_t offset) {
    Free();
    if (borrowed) {
        data = nullptr;
        size = 0;
        borrowed = 0;
    }
    StreamFileReader reader = g_fileReader.load();
    int64_t fileSize = 0;
    uint8_t* file = reader ? reader(name, &fileSize) : nullptr;
    if (!file) return;
    if (offset <= 0) {
        // Without an offset the reader's block is adopted as it is, and Free later releases it.
        data = file;
        size = fileSize;
        return;
    }
    // With an offset only the tail is copied and the whole file is freed: 6 bytes from offset 2
    // leave 4.
    int64_t kept = fileSize - offset;
    if (kept > 0) {
        data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(kept), __FILE__, __LINE__, false));
        if (data) {
            std::memcpy(data, file + offset, static_cast<size_t>(kept));
            size = kept;
        }
    }
    Mem_Free(file);
}

void CStream::Unscramble(uint32_t seed, int64_t start, int64_t length) {
    if (!data || start < 0 || start >= size) return;
    int64_t end = length < 1 ? size : std::min(size, start + length);

    // A Fisher-Yates shuffle of the byte values driven by a linear congruential sequence.
    uint8_t permutation[256];
    uint8_t inverse[256];
    for (int i = 0; i < 256; ++i) permutation[i] = static_cast<uint8_t>(i);
    uint32_t x = seed;
    for (int i = 255; i > 0; --i) {
        x = x * 214013u + 2531011u;
        // The high half of x picks a partner in 0..i. Seed 1234 first gives x = 266623053, whose
        // high half 4068 modulo 256 is 228, so entries 255 and 228 are swapped.
        int j = static_cast<int>((x >> 16) % static_cast<uint32_t>(i + 1));
        std::swap(permutation[i], permutation[j]);
    }
    // The bytes are mapped through the inverse, so the whole table must be shuffled before this
    // step.
    for (int i = 0; i < 256; ++i) inverse[permutation[i]] = static_cast<uint8_t>(i);
    for (int64_t i = start; i < end; ++i) data[i] = inverse[data[i]];
}

int CStream_Inflate(CStream* in, CStream* out) {
    z_stream z{};
    z.zalloc = ZlibAlloc;
    z.zfree = ZlibFree;
    int status = inflateInit(&z);
    if (status != Z_OK) return status;

    uint8_t input[kInflateChunk];
    uint8_t output[kInflateChunk];
    do {
        int64_t got = in->ReadBytes(input, kInflateChunk);
        // Input that runs out before the stream end leaves the loop with a status other than
        // Z_STREAM_END, which becomes Z_DATA_ERROR below.
        if (got == 0) break;
        z.avail_in = static_cast<uInt>(got);
        z.next_in = input;
        do {
            // A completely filled output buffer may mean that more is waiting, so the same input
            // is continued until a call leaves space over.
            z.avail_out = kInflateChunk;
            z.next_out = output;
            status = inflate(&z, Z_NO_FLUSH);
            // No dictionary is ever supplied, so a stream that asks for one cannot go on.
            if (status == Z_NEED_DICT) status = Z_DATA_ERROR;
            if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
                inflateEnd(&z);
                return status;
            }
            int64_t produced = static_cast<int64_t>(kInflateChunk - z.avail_out);
            if (produced > 0 && out->Write(output, produced) != produced) {
                inflateEnd(&z);
                return Z_ERRNO;
            }
        } while (z.avail_out == 0);
    } while (status != Z_STREAM_END);
    inflateEnd(&z);
    return status == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
}

CStream* ZDecompressStream(CStream* source) {
    auto* result = new CStream();
    CStream temporary;
    int32_t length = 0;
    if (source->position < source->size) length = source->ReadInteger();
    if (length != 0) {
        // The unsigned cast keeps a length with the top bit set positive; CopyFrom then cuts it to
        // what is left. The view also confines the chunked reads of CStream_Inflate to this block,
        // so the source ends right behind it.
        temporary.CopyFrom(source, static_cast<uint32_t>(length), true);
    } else {
        // Length 0, also the result at the end of the source, takes the whole source from its
        // first byte, length word included.
        temporary.CopyFrom(source, 0, false);
    }
    temporary.position = 0;
    ReleaseConsole->Output("ZDecompressStream %d\n", length);
    if (CStream_Inflate(&temporary, result) != Z_OK) {
        CStream_Delete(result);
        return nullptr;
    }
    ReleaseConsole->Output("Done ZDecompressStream\n");
    // The size stays the block's capacity, which may exceed the count of inflated bytes.
    result->position = 0;
    return result;
}

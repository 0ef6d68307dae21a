#pragma once
// The body of an HTTP answer while it arrives on a worker thread, kept once. An announced length
// gets one block of its size, in which the body lands in place; a body of unknown length is kept
// in pieces, joined once when it is whole. Either way the script receives the joined block itself
// (a text from the memory manager, NUL-terminated), not a copy, and a failed body is freed at once.

#include <cstddef>
#include <cstdint>
#include <vector>

class HttpBody {
public:
    HttpBody() = default;
    ~HttpBody();
    HttpBody(const HttpBody&) = delete;
    HttpBody& operator=(const HttpBody&) = delete;

    // Makes room for an announced length (the caller has bounded it).
    void Expect(size_t length);
    void Append(const uint8_t* bytes, size_t count);
    size_t size() const { return m_size; }
    // Joins the pieces into the one block (nothing moves when the announced block held it all).
    void Join();
    // After Join: the bytes, or null when there are none.
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(m_block); }
    // After Join: hands the block over, for the memory manager's Mem_Free; the body is empty after.
    char* Take();
    // Frees everything (a failed request keeps nothing).
    void Release();

private:
    static constexpr size_t kFirstPiece = 1024 * 1024;
    static constexpr size_t kLargestPiece = 32 * 1024 * 1024;
    char* m_block = nullptr;
    size_t m_blockCapacity = 0;  // bytes, the NUL's place not counted
    size_t m_inBlock = 0;
    std::vector<std::vector<uint8_t>> m_pieces;
    size_t m_size = 0;
};

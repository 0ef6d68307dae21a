#include "Files/Networking/HttpBody.h"

#include <algorithm>
#include <cstring>

#include "Platform/MemoryManager.h"

namespace {
// Without clearing: pages of a large block are only touched as the body fills them.
char* NewBlock(size_t capacity) {
    return static_cast<char*>(MemoryManager::Alloc(capacity + 1, __FILE__, __LINE__, false));
}
}  // namespace

HttpBody::~HttpBody() { Release(); }

void HttpBody::Expect(size_t length) {
    if (m_block || m_size > 0 || length == 0) return;
    m_block = NewBlock(length);
    if (m_block) m_blockCapacity = length;
}

void HttpBody::Append(const uint8_t* bytes, size_t count) {
    m_size += count;
    if (m_pieces.empty() && m_blockCapacity - m_inBlock >= count) {
        if (count > 0) std::memcpy(m_block + m_inBlock, bytes, count);
        m_inBlock += count;
        return;
    }
    while (count > 0) {
        if (m_pieces.empty() || m_pieces.back().size() == m_pieces.back().capacity()) {
            // Each piece as large as the body so far: few pieces, and the largest ones are big
            // enough that the system takes them back the moment the join frees them.
            m_pieces.emplace_back();
            m_pieces.back().reserve(std::max({kFirstPiece, count, std::min(m_size, kLargestPiece)}));
        }
        std::vector<uint8_t>& piece = m_pieces.back();
        const size_t taken = std::min(count, piece.capacity() - piece.size());
        piece.insert(piece.end(), bytes, bytes + taken);
        bytes += taken;
        count -= taken;
    }
}

void HttpBody::Join() {
    if (!m_pieces.empty()) {
        char* joined = NewBlock(m_size);
        if (!joined) return;  // the failure callback has reported it
        if (m_inBlock > 0) std::memcpy(joined, m_block, m_inBlock);
        size_t at = m_inBlock;
        for (std::vector<uint8_t>& piece : m_pieces) {
            std::memcpy(joined + at, piece.data(), piece.size());
            at += piece.size();
            std::vector<uint8_t>().swap(piece);  // given back while the rest is joined
        }
        m_pieces.clear();
        Mem_Free(m_block);
        m_block = joined;
        m_blockCapacity = m_size;
        m_inBlock = m_size;
    }
    if (m_block) m_block[m_inBlock] = '\0';
}

char* HttpBody::Take() {
    char* block = m_block;
    m_block = nullptr;
    m_blockCapacity = 0;
    m_inBlock = 0;
    m_size = 0;
    return block;
}

void HttpBody::Release() {
    Mem_Free(m_block);
    m_block = nullptr;
    m_blockCapacity = 0;
    m_inBlock = 0;
    m_pieces.clear();
    m_pieces.shrink_to_fit();
    m_size = 0;
}

/*
 * Assembles a FORM file from chunks that are filled in any order and may refer to each other
 * before their positions are known. A ChunkBlob collects bytes, labels and fixups, where a fixup
 * names a word to patch and the place it should point to. FormWriter pools the texts that fixups
 * name, fixes the position of each chunk, lays out the bytes, and patches the fixups last. The
 * string table is sized first and written during layout, because its entries hold absolute file
 * offsets.
 */
#include "tools/gamedata/FormWriter.h"

#include <cstring>

namespace {

// Overwrites four existing bytes, low byte first, whatever the host's byte order; at + 4 must not
// pass the end.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at) {
    // The casts come before the shifts because a byte would be promoted to int, where a shift by
    // 24 can reach the sign bit.
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Rounds up to a multiple of four: 7 gives 8, and 8 stays 8.
uint32_t Align4(uint64_t size) { return static_cast<uint32_t>((size + 3) & ~uint64_t{3}); }

}  // namespace

void ChunkBlob::U16(uint16_t value) {
    U8(static_cast<uint8_t>(value));
    U8(static_cast<uint8_t>(value >> 8));
}

void ChunkBlob::U32(uint32_t value) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(value >> (8 * i)));
}

// Copying the bits keeps the float's exact representation; a cast would convert 0.5 to 0.
void ChunkBlob::F32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    U32(bits);
}

void ChunkBlob::U64(uint64_t value) {
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
}

void ChunkBlob::Bytes(const void* data, size_t size) {
    auto p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

void ChunkBlob::Align(uint32_t to) {
    while (m_bytes.size() % to) m_bytes.push_back(0);
}

void ChunkBlob::SetU32(uint32_t at, uint32_t value) { PutU32(m_bytes, at, value); }

// Marks the current end of the blob, so call it just before writing what the label names. Build
// repeats the duplicate check across chunks.
void ChunkBlob::Label(const std::string& name) {
    if (!m_labels.emplace(name, Size()).second) throw BuildError("the label " + name + " is defined twice");
}

// Writes a placeholder first, so the word to patch is the last four bytes.
void ChunkBlob::Ref(const Place& target) {
    U32(0);
    RefAt(Size() - 4, target);
}

// Adds no bytes itself: the word at this offset must exist by the time Build patches it.
void ChunkBlob::RefAt(uint32_t at, const Place& target) {
    Fixup fixup;
    fixup.localSite = true;
    fixup.sitePos = at;
    fixup.target = target;
    m_fixups.push_back(std::move(fixup));
}

void ChunkBlob::OptionalTextRef(const std::string* text) {
    if (text) {
        TextRef(*text);
    } else {
        U32(0);
    }
}

void ChunkBlob::RelRef(const Place& target) {
    Fixup fixup;
    fixup.localSite = true;
    // Taken before the placeholder is written, so it is the position of the word itself, from
    // which the distance is measured.
    fixup.sitePos = Size();
    fixup.target = target;
    fixup.relativeToSite = true;
    m_fixups.push_back(std::move(fixup));
    U32(0);
}

ChunkBlob& FormWriter::AddChunk(const std::string& tag) {
    if (tag.size() != 4) throw BuildError("a chunk tag must have four characters: \"" + tag + "\"");
    // Each chunk is allocated on its own, so the returned blob reference and the pointers in
    // m_order stay valid when the vector grows.
    m_chunks.push_back(std::make_unique<Chunk>());
    m_chunks.back()->tag = tag;
    m_order.push_back(m_chunks.back().get());
    return m_chunks.back()->blob;
}

void FormWriter::AddStringTable() {
    if (m_hasStringTable) throw BuildError("the file has two string tables (STRG)");
    AddChunk("STRG");
    m_order.back()->stringTable = true;
    m_hasStringTable = true;
}

void FormWriter::AddTableString(const std::string& text) {
    // A listed text must be new, because a repeat would get no slot of its own and shift the
    // indices of the texts after it.
    if (m_textIndex.count(text)) throw BuildError("the string table lists \"" + text + "\" twice");
    PoolText(text);
}

void FormWriter::PoolText(const std::string& text) {
    // The new index is the size before the push, so m_textIndex and m_texts stay in step; a known
    // text keeps its first index.
    if (m_textIndex.emplace(text, m_texts.size()).second) m_texts.push_back(text);
}

uint32_t FormWriter::TableIndex(const std::string& text) {
    PoolText(text);
    return static_cast<uint32_t>(m_textIndex[text]);
}

// Must run before the table is sized, since a text pooled later would have no room in it. Labels
// name places rather than texts and are left out.
void FormWriter::CollectTexts() {
    auto pool = [this](const Place& place) {
        if (place.kind != Place::Kind::Label) PoolText(place.name);
    };
    for (Chunk* chunk : m_order) {
        for (const Fixup& fixup : chunk->blob.Fixups()) {
            if (!fixup.localSite) pool(fixup.site);
            pool(fixup.target);
            if (fixup.hasBase) pool(fixup.base);
        }
    }
}

ChunkBlob FormWriter::MakeStringTable(std::map<std::string, uint32_t>& textAt, std::map<std::string, uint32_t>& entryAt,
                                      uint32_t dataOffset) const {
    ChunkBlob blob;
    blob.U32(static_cast<uint32_t>(m_texts.size()));
    // Entries start after the count and one offset per text. With dataOffset 100 and the texts
    // "ab" and "cde", the first entry is at 112 and its characters at 116; it takes 4 + 2 + 1 = 7
    // bytes, padded to 8, so the second is at 120.
    uint32_t at = dataOffset + 4 + 4 * static_cast<uint32_t>(m_texts.size());
    for (const std::string& text : m_texts) {
        blob.U32(at);
        entryAt[text] = at;
        textAt[text] = at + 4;
        at += Align4(4 + text.size() + 1);
    }
    for (const std::string& text : m_texts) {
        // The length leaves out the terminating zero. The padding must match the Align4 step
        // above, or the offsets already written would miss their entries.
        blob.U32(static_cast<uint32_t>(text.size()));
        blob.Bytes(text.data(), text.size());
        blob.U8(0);
        blob.Align(4);
    }
    return blob;
}

std::vector<uint8_t> FormWriter::Build() {
    CollectTexts();
    if (!m_texts.empty() && !m_hasStringTable) AddStringTable();

    // The same sum that MakeStringTable arrives at; the chunks after the table are placed by it
    // before the table exists.
    uint32_t tableSize = 4 + 4 * static_cast<uint32_t>(m_texts.size());
    for (const std::string& text : m_texts) tableSize += Align4(4 + text.size() + 1);

    // Positions of every chunk's data, and the labels they define.
    std::map<std::string, uint32_t> labels;
    std::vector<uint32_t> dataAt;
    // The first chunk follows the eight bytes of the FORM tag and size. Each chunk has its own
    // eight-byte header, hence the + 8 for its data.
    uint64_t at = 8;
    for (Chunk* chunk : m_order) {
        dataAt.push_back(static_cast<uint32_t>(at + 8));
        for (const auto& [name, offset] : chunk->blob.Labels()) {
            if (!labels.emplace(name, static_cast<uint32_t>(at + 8 + offset)).second) {
                throw BuildError("the label " + name + " is defined twice");
            }
        }
        at += 8 + (chunk->stringTable ? tableSize : chunk->blob.Size());
        if (at > 0x7FFFFFFF) throw BuildError("the file would be larger than 2 GiB");
    }

    std::map<std::string, uint32_t> textAt;
    std::map<std::string, uint32_t> entryAt;
    std::vector<uint8_t> file(8, 0);
    std::memcpy(file.data(), "FORM", 4);
    for (size_t i = 0; i < m_order.size(); ++i) {
        Chunk* chunk = m_order[i];
        // The table can be made only now that its own data position is known, and it fills textAt
        // and entryAt for the patching below.
        if (chunk->stringTable) chunk->blob = MakeStringTable(textAt, entryAt, dataAt[i]);
        const std::vector<uint8_t>& bytes = chunk->blob.Bytes();
        size_t header = file.size();
        file.resize(header + 8);
        std::memcpy(file.data() + header, chunk->tag.data(), 4);
        PutU32(file, header + 4, static_cast<uint32_t>(bytes.size()));
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    PutU32(file, 4, static_cast<uint32_t>(file.size() - 8));

    auto resolve = [&](const Place& place) -> int64_t {
        switch (place.kind) {
            case Place::Kind::Text: return textAt.at(place.name);
            case Place::Kind::StringEntry: return entryAt.at(place.name);
            case Place::Kind::Label: break;
        }
        auto found = labels.find(place.name);
        if (found == labels.end()) throw BuildError("nothing in the file is called " + place.name);
        return found->second + place.addend;
    };
    // Patching waits until the whole file is laid out, because a reference may point to a later
    // chunk.
    for (size_t i = 0; i < m_order.size(); ++i) {
        for (const Fixup& fixup : m_order[i]->blob.Fixups()) {
            // A local site is an offset in its own chunk; any other site is a named place, looked
            // up like a target.
            int64_t site = fixup.localSite ? dataAt[i] + fixup.sitePos : resolve(fixup.site);
            if (site < 8 || site + 4 > static_cast<int64_t>(file.size())) {
                throw BuildError("a reference to " + fixup.target.name + " would be written outside the file");
            }
            int64_t value = resolve(fixup.target);
            // The stored value is an absolute file offset unless the fixup asks for the distance
            // from its own word or from a base.
            if (fixup.relativeToSite) {
                value -= site;
            } else if (fixup.hasBase) {
                value -= resolve(fixup.base);
            }
            uint32_t word = GetU32(file, site);
            // Bits outside the mask keep what the chunk wrote: with the mask 0x00FFFFFF, the word
            // 0x05000000 and the value 0x10 give 0x05000010.
            word = (word & ~fixup.mask) | (static_cast<uint32_t>(value) & fixup.mask);
            PutU32(file, site, word);
        }
    }
    return file;
}

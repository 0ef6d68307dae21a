/*
 * Builds small debug data files in memory and checks what the DebugData lookups return for whole
 * and for damaged ones. DebugFile appends words, texts and chunks to a byte vector; chunks are
 * written with zero offsets first and patched with Set once the position of each record is known.
 * Block() must come last, since it fills in the two lengths that depend on the final size. The
 * damage cases start from GoodFile, change one thing and state which of the three lookups should
 * still succeed.
 */
#include "Files/Debug/DebugData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A debug data file: FORM, DBGI {count, offsets}, SCPT {count, offsets}, INST {count, offsets},
// then the records the offsets point at. Offsets count from the start of the file.
struct DebugFile {
    std::vector<uint8_t> bytes;
    size_t lastLength = 0;  // where the last chunk's length word is; Block() sets it

    void Word(uint32_t value) {
        size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &value, 4);
    }
    void Set(size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
    // Pads to a multiple of 4 so that the next word is aligned. "inst_creation" takes 13 bytes
    // plus its zero and is padded to 16. An unterminated text is padded with 'x', because a zero
    // there would end it after all.
    void Text(const char* text, bool terminated = true) {
        bytes.insert(bytes.end(), text, text + std::strlen(text));
        if (terminated) bytes.push_back(0);
        while (bytes.size() % 4) bytes.push_back(terminated ? 0 : 'x');
    }
    // Returns the offset of the chunk's first data word, which is the count; entry i is therefore
    // patched at the result + 4 + 4 * i.
    size_t Chunk(const char* tag, std::vector<uint32_t> words) {
        bytes.insert(bytes.end(), tag, tag + 4);
        Word(static_cast<uint32_t>(4 * words.size()));
        size_t at = bytes.size();
        for (uint32_t w : words) Word(w);
        return at;
    }
    // Needs lastLength set beforehand: left at 0, the first Set would overwrite the FORM tag. The
    // last chunk is stretched to cover everything appended after its header, and the FORM length
    // is the file size less its 8-byte header.
    GameFileBlock Block() {
        Set(lastLength, static_cast<uint32_t>(bytes.size() - lastLength - 4));
        Set(4, static_cast<uint32_t>(bytes.size() - 8));
        return GameFileBlock::Copy(bytes.data(), bytes.size());
    }
};

// Code index 0: a line table {0, 0}, {8, 6} and the source "a = 1\nb = 2\n"; index 1: none.
DebugFile GoodFile(size_t* dbgi, size_t* scpt, size_t* inst) {
    DebugFile f;
    f.bytes = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    *dbgi = f.Chunk("DBGI", {2, 0, 0});
    *scpt = f.Chunk("SCPT", {2, 0, 0});
    *inst = f.Chunk("INST", {1, 0});
    // An empty chunk with an unwanted tag checks that the walk steps over a length of 0 and still
    // reaches what follows.
    f.Chunk("JUNK", {});
    // The records lie in a chunk of their own that the reader passes over.
    f.bytes.insert(f.bytes.end(), {'D', 'A', 'T', 'A', 0, 0, 0, 0});
    f.lastLength = f.bytes.size() - 4;
    size_t table = f.bytes.size();
    // N counts words and not pairs: 4 words make the two entries {0, 0} and {8, 6}.
    f.Word(4);
    for (uint32_t w : {0u, 0u, 8u, 6u}) f.Word(w);
    size_t sourceText = f.bytes.size();
    f.Text("a = 1\nb = 2\n");
    size_t sourceRecord = f.bytes.size();
    f.Word(static_cast<uint32_t>(sourceText));
    size_t name = f.bytes.size();
    f.Text("inst_creation");
    size_t instRecord = f.bytes.size();
    f.Word(static_cast<uint32_t>(name));
    // Only index 0 is patched. Index 1 keeps offset 0 in "DBGI" and "SCPT", which reads as no
    // entry.
    f.Set(*dbgi + 4, static_cast<uint32_t>(table));
    f.Set(*scpt + 4, static_cast<uint32_t>(sourceRecord));
    f.Set(*inst + 4, static_cast<uint32_t>(instRecord));
    return f;
}

TEST(DebugData, AGoodFileGivesEveryTableTextAndName) {
    size_t dbgi, scpt, inst;
    DebugFile f = GoodFile(&dbgi, &scpt, &inst);
    GameFileBlock block = f.Block();
    DebugData data;
    ASSERT_TRUE(DebugData_Open(block, &data));
    EXPECT_EQ(DebugData_LineTableCount(data), 2u);
    EXPECT_EQ(DebugData_SourceCount(data), 2u);
    EXPECT_EQ(DebugData_InstanceCount(data), 1u);
    DebugLineTable table;
    ASSERT_TRUE(DebugData_LineTable(data, 0, &table));
    EXPECT_EQ(table.entryCount, 2u);
    uint32_t second[2];
    // Each pair takes 8 bytes, so the second one starts at byte 8.
    std::memcpy(second, table.entries + 8, 8);
    EXPECT_EQ(second[0], 8u);
    EXPECT_EQ(second[1], 6u);
    EXPECT_FALSE(DebugData_LineTable(data, 1, &table));
    EXPECT_FALSE(DebugData_LineTable(data, 2, &table));
    EXPECT_FALSE(DebugData_LineTable(data, -1, &table));
    EXPECT_STREQ(DebugData_Source(data, 0), "a = 1\nb = 2\n");
    EXPECT_EQ(DebugData_Source(data, 1), nullptr);
    EXPECT_STREQ(DebugData_InstanceName(data, 0), "inst_creation");
    EXPECT_EQ(DebugData_InstanceName(data, 1), nullptr);
}

// The debugger link asks for the names of instance creation code one after another: entries in
// order, an entry whose record is missing answers none, and so does every entry past the count.
TEST(DebugData, InstanceNamesComeInTheirEntriesOrder) {
    DebugFile f;
    f.bytes = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    const size_t inst = f.Chunk("INST", {3, 0, 0, 0});
    // INST is the last chunk here, so its length word lies just before its data, and Block() makes
    // the chunk take in the names and records appended below.
    f.lastLength = inst - 4;
    const char* texts[] = {"first", nullptr, "third"};
    for (uint32_t i = 0; i < 3; ++i) {
        if (!texts[i]) continue;
        const size_t name = f.bytes.size();
        f.Text(texts[i]);
        // The entry is set before the record is written, while the size of the file is still the
        // offset the record will get.
        f.Set(inst + 4 + 4 * i, static_cast<uint32_t>(f.bytes.size()));
        f.Word(static_cast<uint32_t>(name));
    }
    GameFileBlock block = f.Block();
    DebugData data;
    ASSERT_TRUE(DebugData_Open(block, &data));
    ASSERT_EQ(DebugData_InstanceCount(data), 3u);
    EXPECT_STREQ(DebugData_InstanceName(data, 0), "first");
    EXPECT_EQ(DebugData_InstanceName(data, 1), nullptr);
    EXPECT_STREQ(DebugData_InstanceName(data, 2), "third");
    for (int32_t entry : {3, 4, -1}) EXPECT_EQ(DebugData_InstanceName(data, entry), nullptr) << entry;
    EXPECT_EQ(DebugData_Source(data, 0), nullptr);
    DebugLineTable table;
    EXPECT_FALSE(DebugData_LineTable(data, 0, &table));
}

// Every damage answers "none" for what it touches, and never reads outside the block.
TEST(DebugData, DamagedOffsetsCountsAndTextsAnswerNone) {
    // The three flags say whether each lookup for entry 0 should still succeed, and lineCount what
    // DebugData_LineTableCount should return. Damage to one chunk must leave the other two
    // readable.
    struct Case {
        const char* what;
        void (*damage)(DebugFile& f, size_t dbgi, size_t scpt, size_t inst);
        bool lineTable, source, name;
        uint32_t lineCount;
    } cases[] = {
        {"line table past the end", [](DebugFile& f, size_t d, size_t, size_t) { f.Set(d + 4, 0x7FFFFFF0); }, false,
         true, true, 2},
        {"line table not on a word",
         [](DebugFile& f, size_t d, size_t, size_t) {
             uint32_t at;
             std::memcpy(&at, f.bytes.data() + d + 4, 4);
             // Moving the offset by 2 keeps it inside the block but off the 4-byte boundary that
             // line tables need.
             f.Set(d + 4, at + 2);
         },
         false, true, true, 2},
        {"line table longer than the file",
         [](DebugFile& f, size_t d, size_t, size_t) {
             uint32_t at;
             std::memcpy(&at, f.bytes.data() + d + 4, 4);
             // 0x40000000 words are 2^32 bytes, a size that becomes 0 in 32-bit arithmetic and
             // would then seem to fit.
             f.Set(at, 0x40000000);
         },
         false, true, true, 2},
        {"count beyond the chunk", [](DebugFile& f, size_t d, size_t, size_t) { f.Set(d, 1000000); }, true, true, true,
         2},
        {"source record past the end", [](DebugFile& f, size_t, size_t s, size_t) { f.Set(s + 4, 0xFFFFFFF0); }, true,
         false, true, 2},
        {"source text offset past the end",
         [](DebugFile& f, size_t, size_t s, size_t) {
             uint32_t at;
             std::memcpy(&at, f.bytes.data() + s + 4, 4);
             // The size of the file is the first offset outside it, so this tests the exact edge
             // of the range.
             f.Set(at, static_cast<uint32_t>(f.bytes.size()));
         },
         true, false, true, 2},
        {"name without its terminator",
         [](DebugFile& f, size_t, size_t, size_t i) {
             // The name runs to the end of the file.
             uint32_t record;
             std::memcpy(&record, f.bytes.data() + i + 4, 4);
             // The record is pointed at the old end of the file, and the four letters are then
             // added exactly there with no zero after them.
             f.Set(record, static_cast<uint32_t>(f.bytes.size()));
             f.bytes.insert(f.bytes.end(), {'n', 'a', 'm', 'e'});
         },
         true, true, false, 2},
    };
    for (const Case& c : cases) {
        size_t dbgi, scpt, inst;
        DebugFile f = GoodFile(&dbgi, &scpt, &inst);
        c.damage(f, dbgi, scpt, inst);
        GameFileBlock block = f.Block();
        DebugData data;
        if (!DebugData_Open(block, &data)) {
            // Reported without stopping the test, so that the remaining cases still run.
            ADD_FAILURE() << c.what << ": the chunks themselves are whole";
            continue;
        }
        DebugLineTable table;
        EXPECT_EQ(DebugData_LineTable(data, 0, &table), c.lineTable) << c.what;
        EXPECT_EQ(DebugData_Source(data, 0) != nullptr, c.source) << c.what;
        EXPECT_EQ(DebugData_InstanceName(data, 0) != nullptr, c.name) << c.what;
        EXPECT_EQ(DebugData_LineTableCount(data), c.lineCount) << c.what;
    }

    // Not a FORM file, or a chunk running past the end: no debug data at all.
    size_t dbgi, scpt, inst;
    DebugFile f = GoodFile(&dbgi, &scpt, &inst);
    // Twenty bytes hold the FORM header, the DBGI header and one of its three words, so the 12
    // bytes that DBGI announces run past the end.
    GameFileBlock truncated = GameFileBlock::Copy(f.bytes.data(), 20);
    DebugData data;
    EXPECT_FALSE(DebugData_Open(truncated, &data));
    EXPECT_EQ(DebugData_LineTableCount(data), 0u);
    EXPECT_EQ(DebugData_Source(data, 0), nullptr);
}

}  // namespace

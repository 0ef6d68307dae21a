/*
 * Checks the text form of the containers from both sides: filled structures are written and
 * compared with fixed digits or read back, and hand-built texts are fed to the readers. One helper
 * turns a structure into its text, the other turns a sequence of stream writes into the same
 * hexadecimal digits, so a test can lay out headers, counts and values that no container would
 * write itself. Refused texts are judged by three things together: the false result, the console
 * line and what the structure holds afterwards.
 */
#include "Files/DataStructures/DsText.h"

#include <functional>
#include <string>

#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsSequences.h"
#include "Files/DataStructures/DsTesting.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

namespace {

using DsTextTest = DsTest;

// Works for each container with a WriteToString method. The text comes back as a memory-manager
// block owned by the caller, so it is copied into a std::string and freed here; a null text
// becomes an empty string.
template <typename T>
std::string Written(const T& structure) {
    char* text = nullptr;
    structure.WriteToString(&text);
    std::string out = text ? text : "";
    Mem_Free(text);
    return out;
}

// Builds a text the way a damaged or hand-made save would hold it.
std::string Hex(const std::function<void(CStream&)>& fill) {
    // The stream collects raw bytes and ToHex turns them into digits, low byte first:
    // WriteInteger(302), which is 0x12E, becomes 2E010000.
    CStream stream;
    fill(stream);
    char* text = nullptr;
    stream.ToHex(&text);
    std::string out = text ? text : "";
    Mem_Free(text);
    return out;
}

TEST_F(DsTextTest, ListsWriteTheGoldenTexts) {
    CDS_List list;
    // Header 302 followed by a count of 0, four bytes each.
    EXPECT_EQ(Written(list), "2E01000000000000");
    list.Add(Real(1));
    // After the header come count 1, kind 0 for a real, and the eight bytes of 1.0
    // (0x3FF0000000000000) in little-endian order, which is why F03F stands last.
    EXPECT_EQ(Written(list), "2E0100000100000000000000000000000000F03F");
    CDS_List strings;
    strings.Add(Str("abc"));
    // Header, count 1, kind 1 for a string, length 3, then the three bytes of abc without a
    // terminating zero.
    EXPECT_EQ(Written(strings),
              "2E010000"
              "01000000"
              "01000000"
              "03000000"
              "616263");
    // A nesting mark is not written: the element reads back as a plain real.
    CDS_List marked;
    marked.Add(MarkedMap(4));
    CDS_List back;
    ASSERT_TRUE(back.ReadFromString(Written(marked).c_str(), false));
    // Compares the raw kind field, not Kind(), because a mark left in the word has to make this
    // fail.
    EXPECT_EQ(back.Get(0)->kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(back.Get(0)->real, 4.0);
}

// Pins the order of the values in the text, which a round trip alone could not show: a writer and
// a reader that both went row by row would still agree with each other.
TEST_F(DsTextTest, GridsWriteColumnByColumnAndQueuesEverySlot) {
    CDS_Grid grid(2, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 2; ++x) grid.SetCell(x, y, Real(10 * x + y));
    // Cells hold 10 * x + y, so the order can be read off the numbers: 0, 1, 2 is the column x = 0
    // and 10, 11, 12 the column x = 1.
    const std::string expected = Hex([](CStream& s) {
        s.WriteInteger(602);
        s.WriteInteger(2);
        s.WriteInteger(3);
        for (double v : {0, 1, 2, 10, 11, 12}) {
            s.WriteInteger(VALUE_REAL);
            s.WriteReal(v);
        }
    });
    EXPECT_EQ(Written(grid), expected);
    CDS_Grid back(0, 0);
    ASSERT_TRUE(back.ReadFromString(expected.c_str(), false));
    EXPECT_EQ(back.Width(), 2);
    EXPECT_EQ(back.Cell(1, 2)->real, 12.0);

    CDS_Queue queue;
    // Five values go in and two come out, so the text holds header 202 (0xCA), end position 5,
    // start position 2 and 16 slots (0x10).
    for (int i = 0; i < 5; ++i) queue.Enqueue(Real(i));
    queue.Dequeue();
    queue.Dequeue();
    const std::string text = Written(queue);
    EXPECT_EQ(text.substr(0, 32),
              "CA000000"
              "05000000"
              "02000000"
              "10000000");
    // The 32 digits are the four leading integers. Each of the 16 slots, used or not, takes 4
    // bytes of kind and 8 of real, which makes 24 digits.
    EXPECT_EQ(text.size(), 32u + 16 * 24);
    CDS_Queue queueBack;
    ASSERT_TRUE(queueBack.ReadFromString(text.c_str(), false));
    // The size is not stored; it follows from the positions, 5 - 2 = 3, and the head is the value
    // 2 that was enqueued third.
    EXPECT_EQ(queueBack.Size(), 3);
    EXPECT_EQ(queueBack.Head()->real, 2.0);
}

TEST_F(DsTextTest, EveryContainerAndValueKindRoundTrips) {
    ScriptValue array = TestArray({1, 2});
    ScriptValue nested;
    ScriptValue_SetElement(&nested, &array, PackedIndex(1, 0));  // rows 0 (empty) and 1
    const ScriptValue values[] = {Real(-2.5),
                                  ScriptValue::Bool(true),
                                  ScriptValue::Int32(-7),
                                  ScriptValue::Int64(int64_t{1} << 40),
                                  ScriptValue(),
                                  Str("text").value,
                                  nested};
    CDS_List list;
    for (const ScriptValue& v : values) list.Add(v);
    CDS_List listBack;
    ASSERT_TRUE(listBack.ReadFromString(Written(list).c_str(), false));
    ASSERT_EQ(listBack.Size(), list.Size());
    for (int32_t i = 0; i < list.Size(); ++i) {
        EXPECT_EQ(listBack.Get(i)->Kind(), list.Get(i)->Kind()) << i;
        // Arrays are left out of the comparison here; their rows and items are checked one by one
        // below.
        if (!list.Get(i)->IsArray()) EXPECT_EQ(Ds_Compare(*listBack.Get(i), *list.Get(i)), 0) << i;
    }
    // Index 6 is the nested array. Its row 0 was never assigned and must come back as an empty
    // row, so that row 1 keeps its place.
    const RefArray* rows = listBack.Get(6)->arr;
    ASSERT_EQ(rows->rowCount, 2);
    EXPECT_EQ(rows->rows[0].length, 0);
    EXPECT_EQ(rows->rows[1].items[0].arr->rows[0].items[1].real, 2.0);
    EXPECT_EQ(Written(listBack), Written(list));

    CDS_Stack stack;
    CDS_Priority priority;
    CDS_Map map;
    // Uses the first five values, without the string and the array. The undefined value is pushed
    // last and gets the highest priority, 4, so it must be both the top of the stack and the
    // maximum after reading.
    for (int i = 0; i < 5; ++i) {
        stack.Push(values[i]);
        priority.Add(values[i], Real(i));
        map.Add(Real(i), values[i]);
    }
    CDS_Stack stackBack;
    CDS_Priority priorityBack;
    CDS_Map mapBack;
    ASSERT_TRUE(stackBack.ReadFromString(Written(stack).c_str(), false));
    ASSERT_TRUE(priorityBack.ReadFromString(Written(priority).c_str(), false));
    ASSERT_TRUE(mapBack.ReadFromString(Written(map).c_str()));
    // Equal texts stand for equal contents here, which spares a walk through each container.
    EXPECT_EQ(Written(stackBack), Written(stack));
    EXPECT_EQ(Written(priorityBack), Written(priority));
    EXPECT_EQ(Written(mapBack), Written(map));
    EXPECT_EQ(stackBack.Top()->Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(priorityBack.FindMax()->Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    ScriptValue_Free(&array);
    ScriptValue_Free(&nested);
    ScriptValue_Free(const_cast<ScriptValue*>(&values[6]));
}

TEST_F(DsTextTest, OldHeadersReadOnlyRealsStringsAndArraysWithAPayload) {
    auto listWithBool = [](int32_t header) {
        return Hex([header](CStream& s) {
            s.WriteInteger(header);
            s.WriteInteger(2);
            s.WriteInteger(VALUE_BOOL);
            // Under header 301 a bool is its kind alone, under 302 a real follows it.
            if (header == 302) s.WriteReal(1.0);
            s.WriteInteger(VALUE_REAL);
            s.WriteReal(2.0);
        });
    };
    CDS_List old, current;
    ASSERT_TRUE(old.ReadFromString(listWithBool(301).c_str(), false));
    EXPECT_EQ(old.Get(0)->Kind(), static_cast<uint32_t>(VALUE_BOOL));
    EXPECT_EQ(old.Get(0)->real, 0.0);
    // Proves the reader stayed in step: had it taken eight payload bytes for the bool under 301,
    // it would have swallowed the next kind and half of the 2.0.
    EXPECT_EQ(old.Get(1)->real, 2.0);
    ASSERT_TRUE(current.ReadFromString(listWithBool(302).c_str(), false));
    EXPECT_EQ(current.Get(0)->real, 1.0);
    EXPECT_EQ(current.Get(1)->real, 2.0);

    // Lower-case digits read too.
    CDS_List lower;
    ASSERT_TRUE(lower.ReadFromString("2e0100000100000000000000000000000000f03f", false));
    EXPECT_EQ(lower.Get(0)->real, 1.0);
}

TEST_F(DsTextTest, LegacyValuesCarryKindRealAndString) {
    const std::string text = Hex([](CStream& s) {
        s.WriteInteger(302);
        s.WriteInteger(2);
        s.WriteInteger(VALUE_REAL);
        s.WriteReal(4.5);
        // In the legacy layout each value has both a real and a string whatever its kind, so the
        // unused field must still be written or the next kind would be read from the wrong place.
        s.WriteString(nullptr);
        s.WriteInteger(VALUE_STRING);
        s.WriteReal(0);
        s.WriteString("hi");
    });
    CDS_List list;
    // The true flag selects the legacy layout; the header is the current 302, so it cannot tell
    // the two apart.
    ASSERT_TRUE(list.ReadFromString(text.c_str(), true));
    EXPECT_EQ(list.Get(0)->kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(list.Get(0)->real, 4.5);
    EXPECT_EQ(TextOf(list.Get(1)), "hi");
}

TEST_F(DsTextTest, OldCharacterFormOfMaps) {
    CDS_Map map;
    // An entry is a kind digit, a key and a value separated by colons. With 0 both are reals, most
    // significant digits first: 3FF0000000000000 is 1.0 and 4000000000000000 is 2.0.
    ASSERT_TRUE(map.ReadFromString("0:3FF0000000000000:4000000000000000"));
    ASSERT_EQ(map.Size(), 1);
    EXPECT_EQ(map.FindEntry(Real(1))->value.real, 2.0);

    // With 3 both key and value are strings of two digits per byte: 616263 is abc and 78 is x. A
    // comma starts the next entry. The size of 2 also shows that the earlier entry was dropped.
    ASSERT_TRUE(map.ReadFromString("3:616263:78,0:4000000000000000:4008000000000000"));
    EXPECT_EQ(map.Size(), 2);
    EXPECT_EQ(TextOf(&map.FindEntry(Str("abc"))->value), "x");
    EXPECT_EQ(map.FindEntry(Real(2))->value.real, 3.0);

    // A repeated key gives two entries; over-long and cut-off fields stay within the text.
    ASSERT_TRUE(map.ReadFromString("0:3FF0000000000000:0,0:3FF0000000000000:1"));
    EXPECT_EQ(map.Size(), 2);
    // The key has more than 16 digits; the surplus is skipped up to the colon and the key is still
    // 1.0.
    EXPECT_TRUE(map.ReadFromString("0:3FF00000000000000000000000:4"));
    EXPECT_EQ(map.FindFirst()->key.real, 1.0);
    // Texts that stop after the kind, inside a field or before the value. Unlike the byte form,
    // the character form accepts them and returns true.
    for (const char* cut : {"1:", "3:6", "0:3FF0000000000000", "0:3FF0000000000000:", "2:"}) {
        EXPECT_TRUE(map.ReadFromString(cut)) << cut;
    }
}

TEST_F(DsTextTest, WrongHeadersLeaveListsAndEmptyMaps) {
    CDS_List list;
    list.Add(Real(3));
    CDS_Map map;
    map.Add(Real(1), Real(1));
    // An empty text, characters that are not digits, and the headers 303 (2F010000) and 403
    // (93010000), each one above the current header of lists and maps.
    for (const char* wrong : {"", "zz", "2F010000", "9301000000000000"}) {
        EXPECT_FALSE(list.ReadFromString(wrong, false)) << wrong;
        EXPECT_FALSE(map.ReadFromString(wrong)) << wrong;
    }
    EXPECT_FALSE(list.ReadFromString(nullptr, false));
    // The list keeps its value through each refusal, while the map is emptied even though nothing
    // was read.
    EXPECT_EQ(list.Size(), 1);
    EXPECT_EQ(map.Size(), 0);
}

TEST_F(DsTextTest, DamagedTextsAreRefusedInsteadOfReadPastTheirEnd) {
    // The stated count and the number of values that really follow are set separately, so the two
    // can disagree.
    auto listText = [](int32_t count, int values) {
        return Hex([=](CStream& s) {
            s.WriteInteger(302);
            s.WriteInteger(count);
            for (int i = 0; i < values; ++i) {
                s.WriteInteger(VALUE_REAL);
                s.WriteReal(i);
            }
        });
    };
    auto nestedArrays = [](int depth) {
        // Each level is an array of one row with one item, and that item is the next level; the
        // real written last closes the innermost one.
        return Hex([=](CStream& s) {
            s.WriteInteger(302);
            s.WriteInteger(1);
            for (int i = 0; i < depth; ++i) {
                s.WriteInteger(VALUE_ARRAY);
                s.WriteInteger(1);  // one row
                s.WriteInteger(1);  // of one item
            }
            s.WriteInteger(VALUE_REAL);
            s.WriteReal(1);
        });
    };
    // In the fourth text seven bytes follow the count: four for the kind and three of the eight a
    // real needs. In the last one a string claims 1000 bytes while four are left.
    const std::string damaged[] = {
        listText(5, 1),                         // count larger than the values
        listText(0x7FFFFFFF, 0),                // a count no text can hold
        listText(-1, 0),                        // negative
        listText(1, 0) + "00000000000000",      // a value cut short
        nestedArrays(DS_TEXT_MAX_NESTING + 1),  // deeper than allowed
        Hex([](CStream& s) {                    // a string longer than the text
            s.WriteInteger(302);
            s.WriteInteger(1);
            s.WriteInteger(VALUE_STRING);
            s.WriteInteger(1000);
            s.WriteInteger(0);
        }),
    };
    for (const std::string& text : damaged) {
        CDS_List list;
        // The value 42 is there to show that a refused text changes nothing, even when some of its
        // values could be read first.
        list.Add(Real(42));
        OutputCapture console;
        EXPECT_FALSE(list.ReadFromString(text.c_str(), false)) << text;
        EXPECT_NE(console.text.find("Data structure text refused"), std::string::npos) << text;
        ASSERT_EQ(list.Size(), 1) << text;
        EXPECT_EQ(list.Get(0)->real, 42.0);
    }
    // Exactly 64 levels must still pass, so the limit itself is allowed and 65 is the first depth
    // refused.
    CDS_List deepButAllowed;
    EXPECT_TRUE(deepButAllowed.ReadFromString(nestedArrays(DS_TEXT_MAX_NESTING).c_str(), false));

    // Other containers: counts, sizes and positions that the data cannot back.
    const struct {
        const char* what;
        std::string text;
    } containers[] = {
        {"grid", Hex([](CStream& s) {
             s.WriteInteger(602);
             // 100000 * 100000 is 10,000,000,000 cells, more than 32 bits hold, so the product has
             // to be formed in 64 bits before it is compared with the data.
             s.WriteInteger(100000);
             s.WriteInteger(100000);
         })},
        {"grid", Hex([](CStream& s) {
             s.WriteInteger(602);
             // The product of -2 and -2 is a plausible 4, so each side needs its own sign check.
             s.WriteInteger(-2);
             s.WriteInteger(-2);
         })},
        {"grid", Hex([](CStream& s) {
             s.WriteInteger(602);
             // With a height of 0 there are no cells, and a check of cells against bytes left
             // would pass; the width has to be limited by itself. The next text does the same with
             // the height.
             s.WriteInteger(1 << 29);
             s.WriteInteger(0);
         })},
        {"grid", Hex([](CStream& s) {
             s.WriteInteger(602);
             s.WriteInteger(0);
             s.WriteInteger(0x7FFFFFFF);
         })},
        {"queue", Hex([](CStream& s) {
             s.WriteInteger(202);
             // End position 9 lies outside the single slot.
             s.WriteInteger(9);
             s.WriteInteger(0);
             s.WriteInteger(1);
             s.WriteInteger(VALUE_UNDEFINED);
         })},
        {"queue", Hex([](CStream& s) {
             s.WriteInteger(202);
             // Start position 1 lies behind end position 0, which would give a negative size.
             s.WriteInteger(0);
             s.WriteInteger(1);
             s.WriteInteger(1);
             s.WriteInteger(VALUE_UNDEFINED);
         })},
        {"stack", Hex([](CStream& s) {
             s.WriteInteger(102);
             s.WriteInteger(3);
         })},
        {"priority", Hex([](CStream& s) {
             s.WriteInteger(502);
             // One entry is announced, but the text ends before its priority.
             s.WriteInteger(1);
             s.WriteInteger(VALUE_UNDEFINED);
         })},
        {"map", Hex([](CStream& s) {
             s.WriteInteger(402);
             // Two entries are announced, but the text ends after the first key.
             s.WriteInteger(2);
             s.WriteInteger(VALUE_UNDEFINED);
         })},
    };
    for (const auto& c : containers) {
        OutputCapture console;
        bool read = true;
        if (std::string(c.what) == "grid") {
            CDS_Grid grid(1, 1);
            read = grid.ReadFromString(c.text.c_str(), false);
            // The 1 by 1 grid must keep its size when the text is refused.
            EXPECT_EQ(grid.Width(), 1);
        } else if (std::string(c.what) == "queue") {
            CDS_Queue queue;
            read = queue.ReadFromString(c.text.c_str(), false);
            EXPECT_TRUE(queue.Empty());
        } else if (std::string(c.what) == "stack") {
            CDS_Stack stack;
            read = stack.ReadFromString(c.text.c_str(), false);
        } else if (std::string(c.what) == "priority") {
            CDS_Priority priority;
            read = priority.ReadFromString(c.text.c_str(), false);
        } else {
            CDS_Map map;
            read = map.ReadFromString(c.text.c_str());
            EXPECT_TRUE(map.Empty());
        }
        EXPECT_FALSE(read) << c.what << " " << c.text;
        EXPECT_NE(console.text.find("Data structure text refused"), std::string::npos) << c.what;
    }
}

TEST_F(DsTextTest, KindsFromATextNeverCarryNestingMarks) {
    // A real list is created so that its handle can be planted in the text under a list mark.
    const int32_t victim = DsList_Create();
    const std::string text = Hex([victim](CStream& s) {
        s.WriteInteger(302);
        s.WriteInteger(1);
        s.WriteInteger(static_cast<int32_t>(KIND_MARK_LIST | VALUE_REAL));
        s.WriteReal(victim);
    });
    CDS_List list;
    ASSERT_TRUE(list.ReadFromString(text.c_str(), false));
    EXPECT_EQ(list.Get(0)->kind, static_cast<uint32_t>(VALUE_REAL));
    list.Clear();
    // If the mark had survived reading, the element would pass for a nested list that Clear may
    // destroy; the list behind the handle must still exist.
    EXPECT_NE(DsList_Find(victim), nullptr);
}

// An unsupported kind is no reason to refuse the text: writing and reading each print a line, the
// read succeeds and the element becomes undefined.
TEST_F(DsTextTest, UnsupportedKindsAreReportedAndReadBackUndefined) {
    int dummy;
    ScriptValue object;
    object.kind = VALUE_OBJECT;
    object.obj = reinterpret_cast<VLObjectBase*>(&dummy);
    CDS_List list;
    list.Add(object);
    // Capturing starts before the write, since the first message is printed there and the second
    // by the read further down.
    OutputCapture console;
    const std::string text = Written(list);
    EXPECT_EQ(console.text, "Attempting to WriteValue for unsupported type 6\n");
    CDS_List back;
    ASSERT_TRUE(back.ReadFromString(text.c_str(), false));
    EXPECT_TRUE(back.Get(0)->IsUndefined());
    EXPECT_NE(console.text.find("Attempting to ReadValue for unsupported type 6\n"), std::string::npos);
}

}  // namespace

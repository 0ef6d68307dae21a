/*
 * Checks how script values are printed, compared and saved. Printing tests collect the text form
 * in a buffer and compare it with the exact expected string, including arrays that contain
 * themselves. Comparison runs a table of kind pairs through one function and expects -1, 0 or 1.
 * The binary tests write values to a stream in memory and read them back from it, first whole and
 * then cut short at every byte. Object pointers with made-up addresses stand in where just the
 * pointer matters, so code under test must not read through them.
 */
#include "Files/Code/ValueText.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/ValueBinary.h"
#include "Files/Code/ValueCompare.h"
#include "Files/Code/ValueTesting.h"
#include "Files/javascript/JS_Object.h"
#include "Platform/MemoryManager.h"

namespace {
// Each use is an outermost print call, so arrays printed by an earlier use print in full again.
// The text is copied into the std::string before the buffer frees it.
std::string Text(const ScriptValue& v) {
    TextBuffer buffer;
    ScriptValue_AppendText(buffer, v);
    return buffer.Text();
}

VLObjectBase* FakeObject(uintptr_t address) { return reinterpret_cast<VLObjectBase*>(address); }

// Fills in kind and pointer directly, so it can carry null or a made-up address.
ScriptValue PlainObjectValue(VLObjectBase* object) {
    ScriptValue v;
    v.kind = VALUE_OBJECT;
    v.obj = object;
    return v;
}
}  // namespace

// Whole numbers drop the decimals and others get two. -1.005 prints as "-1.00" because the nearest
// double lies slightly closer to zero than the decimal number.
TEST(ValueText, ScalarsPrintAsScriptsSeeThem) {
    struct Case {
        ScriptValue value;
        const char* expected;
    } cases[] = {
        {ScriptValue::Real(3.0), "3"},   {ScriptValue::Real(2.5), "2.50"},        {ScriptValue::Real(-0.0), "0"},
        {ScriptValue::Real(NAN), "NaN"}, {ScriptValue::Real(-1.005), "-1.00"},    {ScriptValue::Real(INFINITY), "inf"},
        {ScriptValue::Bool(true), "1"},  {ScriptValue::Bool(false), "0"},         {ScriptValue::Int64(-5), "-5"},
        {ScriptValue::Int32(-7), "-7"},  {ScriptValue::Undefined(), "undefined"}, {PlainObjectValue(nullptr), "null"},
        {ScriptValue::Null(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.value), c.expected) << c.expected;

    // A whole number, but outside the int64 range, so it is printed through "%.2f" and keeps its
    // decimals.
    std::string big = Text(ScriptValue::Real(1e300));
    EXPECT_EQ(big.size(), 301u + 3u);  // 301 digits and ".00"
    EXPECT_EQ(big.substr(big.size() - 3), ".00");
}

TEST(ValueText, ArraysPrintRowByRow) {
    ScriptValue row = TestArray({1, 2});
    EXPECT_EQ(Text(row), "{ { 1,2 },  }");

    ScriptValue grid;
    ScriptValue word = TestString("a");
    // Setting row 1 first leaves row 0 without items, and an empty row still prints its braces.
    ScriptValue_SetElement(&grid, &word, PackedIndex(1, 0));
    EXPECT_EQ(Text(grid), "{ {  }, { a },  }");

    ScriptValue noRows;
    // An array record without rows: the row loop never runs, and the opening and closing braces
    // meet with two spaces between them.
    noRows.kind = VALUE_ARRAY;
    noRows.arr = RefArray_Create(&noRows);
    EXPECT_EQ(Text(noRows), "{  }");
    for (ScriptValue* v : {&row, &grid, &word, &noRows}) ScriptValue_Free(v);
}

TEST(ValueText, AnArrayPrintsOnceInEachOutermostCall) {
    ScriptValue self = TestArray({0});
    // The array becomes its own only element. The inner visit finds the stamp set by the outer one
    // and prints "undefined" between its braces.
    ScriptValue_SetElement(&self, &self, 0);
    EXPECT_EQ(Text(self), "{ { { undefined } },  }");
    EXPECT_EQ(Text(self), "{ { { undefined } },  }");  // a second call prints it fully again

    ScriptValue inner = TestArray({1});
    ScriptValue twice;
    ScriptValue_SetElement(&twice, &inner, 0);
    ScriptValue_SetElement(&twice, &inner, 1);
    // The guard works per record and not per path: inner is no cycle here, yet its second
    // appearance prints as "undefined" too.
    EXPECT_EQ(Text(twice), "{ { { { 1 },  },{ undefined } },  }");
    ScriptValue_Free(&inner);
    ScriptValue_Free(&twice);
}

TEST(ValueText, ObjectsAndUnsetValues) {
    // An object without a "toString" of its own prints as the standard one names it.
    ScriptValue object;
    JS_MakePlainObject(&object);
    EXPECT_EQ(Text(object), "[object Object]");
    EXPECT_EQ(Text(PlainObjectValue(nullptr)), "null");
    EXPECT_FATAL(Text(ScriptValue::Unset()), "STRING argument is unset");

    // 1024 is just the working size; the text comes back in a block of its own, which the caller
    // frees.
    char* text = ScriptValue_ToNewText(ScriptValue::Real(12), 1024);
    EXPECT_STREQ(text, "12");
    Mem_Free(text);
}

// 1 means greater but also not comparable: NaN gives 1 on either side, as do an object against
// itself and two null values. Pointers order in reverse, the lower address giving 1. The tolerance
// covers two numbers, so 0.1 + 0.2 equals 0.3, while 1 and 1.00002 differ by more than 1e-5.
// Against a string it does not apply: "12" is below 12.000001. A number against an int64 drops its
// fraction, so 7.9 equals 7.
TEST(ValueCompare, PairsOfKindsFollowTheirRules) {
    const double eps = 1e-5;
    ScriptValue abc = TestString("abc"), abd = TestString("abd"), empty = TestString(""), x = TestString("x"),
                twelve = TestString("12"), twoX = TestString("2x"), yes = TestString("true"), arrayA = TestArray({1});
    // A string value without a record. It equals the empty string but gives 1 against "x".
    ScriptValue nullText;
    nullText.kind = VALUE_STRING;
    nullText.str = nullptr;
    // Shares the record of arrayA, while arrayC below has equal items in a record of its own.
    // Arrays are equal only when they share the record.
    ScriptValue arrayB = arrayA;
    ScriptValue arrayC = TestArray({1});
    ScriptValue object = PlainObjectValue(FakeObject(0x1000));

    struct Case {
        const char* name;
        // The references bind to temporaries written in the table. Brace initialization of an
        // aggregate keeps those alive as long as the table; a constructor in Case would leave them
        // dangling.
        const ScriptValue& a;
        const ScriptValue& b;
        int expected;
    } cases[] = {
        {"0.1+0.2 vs 0.3", ScriptValue::Real(0.1 + 0.2), ScriptValue::Real(0.3), 0},
        {"1 vs 1.00002", ScriptValue::Real(1), ScriptValue::Real(1.00002), -1},
        {"inf vs inf", ScriptValue::Real(INFINITY), ScriptValue::Real(INFINITY), 0},
        {"NaN vs 1", ScriptValue::Real(NAN), ScriptValue::Real(1), 1},
        {"1 vs NaN", ScriptValue::Real(1), ScriptValue::Real(NAN), 1},
        {"bool vs number", ScriptValue::Bool(true), ScriptValue::Real(1), 0},
        {"abc vs abd", abc, abd, -1},
        {"abd vs abc", abd, abc, 1},
        {"empty vs null record", empty, nullText, 0},
        {"x vs null record", nullText, x, 1},
        {"1 vs abc (no number)", ScriptValue::Real(1), abc, 1},
        {"1 vs 2x (leading number)", ScriptValue::Real(1), twoX, -1},
        {"12 vs 12.000001 (strings exact)", twelve, ScriptValue::Real(12.000001), -1},
        {"int32 vs number in floats", ScriptValue::Int32(3), ScriptValue::Real(3.000001), 0},
        {"number vs int64", ScriptValue::Real(7.9), ScriptValue::Int64(7), 0},
        {"int64 vs int32", ScriptValue::Int64(-1), ScriptValue::Int32(1), -1},
        {"string vs int32", twelve, ScriptValue::Int32(12), 0},
        {"int64 vs string", ScriptValue::Int64(13), twelve, 1},
        {"string vs bool", yes, ScriptValue::Bool(true), 0},
        {"same array record", arrayA, arrayB, 0},
        {"equal arrays, two records", arrayA, arrayC, 1},
        {"ptr below ptr", ScriptValue::Ptr(FakeObject(0x10)), ScriptValue::Ptr(FakeObject(0x20)), 1},
        {"ptr above ptr", ScriptValue::Ptr(FakeObject(0x20)), ScriptValue::Ptr(FakeObject(0x10)), -1},
        {"undefined vs undefined", ScriptValue::Undefined(), ScriptValue::Undefined(), 0},
        {"object vs itself", object, object, 1},
        {"number vs undefined", ScriptValue::Real(0), ScriptValue::Undefined(), -1},
        {"undefined vs number", ScriptValue::Undefined(), ScriptValue::Real(0), 1},
        {"null vs null", ScriptValue::Null(), ScriptValue::Null(), 1},
    };
    // With 0 as the last argument, a string that holds no number gives 1 instead of an error.
    for (const Case& c : cases) EXPECT_EQ(ScriptValue_Compare(c.a, c.b, eps, 0), c.expected) << c.name;

    // With 1 as the last argument the failed conversion is fatal, and the message names the type
    // the other operand asked for.
    EXPECT_FATAL(ScriptValue_Compare(ScriptValue::Real(1), abc, eps, 1), "unable to convert string \"abc\" to float");
    EXPECT_FATAL(ScriptValue_Compare(abc, ScriptValue::Int64(1), eps, 1), "unable to convert string \"abc\" to int64");
    for (ScriptValue* v : {&abc, &abd, &empty, &x, &twelve, &twoX, &yes, &arrayA, &arrayB, &arrayC})
        ScriptValue_Free(v);
}

namespace {
// A little-endian byte stream in memory, as the byte buffer lays the fields out.
class MemoryStream : public ValueBinaryStream {
public:
    std::vector<uint8_t> bytes;
    // Moved by reads alone; writes always append at the end, so one stream can be filled and then
    // read from the start.
    size_t position = 0;

    void WriteS32(int32_t v) override { Put(&v, 4); }
    void WriteF64(double v) override { Put(&v, 8); }
    void WriteString(const char* text) override { Put(text, std::strlen(text) + 1); }
    void WriteU64(uint64_t v) override { Put(&v, 8); }
    int32_t ReadS32() override { return Get<int32_t>(); }
    double ReadF64() override { return Get<double>(); }
    uint64_t ReadU64() override { return Get<uint64_t>(); }
    // Returns null and leaves the position alone when no NUL comes before the end. Otherwise the
    // text is copied with its NUL into a block from Mem_Alloc, and the position moves past the
    // NUL.
    char* ReadString() override {
        size_t end = position;
        while (end < bytes.size() && bytes[end] != 0) ++end;
        if (end >= bytes.size()) return nullptr;
        char* text = static_cast<char*>(Mem_Alloc(end - position + 1));
        std::memcpy(text, bytes.data() + position, end - position + 1);
        position = end + 1;
        return text;
    }
    size_t Remaining() const override { return bytes.size() - position; }

private:
    // Copies the bytes as the host holds them, so the little-endian layout depends on a
    // little-endian host.
    void Put(const void* data, size_t n) {
        auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    template <typename T>
    T Get() {
        // Starts zeroed, so a field with too few bytes left reads as 0.
        T v{};
        if (position + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + position, sizeof v);
        position += sizeof v;
        return v;
    }
};
}  // namespace

TEST(ValueBinary, ValuesReadBackEqual) {
    ScriptValue nested = TestArray({1.5, 2});
    ScriptValue array;
    ScriptValue word = TestString("saved");
    // -2^40 does not fit 32 bits, so saving it as an int32 would show in the text compared below.
    ScriptValue big = ScriptValue::Int64(-(1LL << 40));
    ScriptValue_SetElement(&array, &word, 0);
    ScriptValue_SetElement(&array, &big, 1);
    ScriptValue_SetElement(&array, &nested, PackedIndex(1, 0));
    ScriptValue marked = ScriptValue::Real(42);
    // The mark makes the whole kind word differ from VALUE_REAL. The kind word is saved with its
    // mark but the number is not, so 42 reads back as 0.
    marked.kind |= KIND_MARK_MAP;

    ScriptValue values[] = {array,
                            ScriptValue::Bool(true),
                            ScriptValue::Int32(-3),
                            ScriptValue::Ptr(FakeObject(0x1234)),
                            PlainObjectValue(FakeObject(0x1000)),
                            marked,
                            ScriptValue::Undefined()};
    MemoryStream stream;
    // All values go into one stream and are read in the same order, so a reader that takes too
    // many or too few bytes for one value upsets those after it.
    for (const ScriptValue& v : values) ScriptValue_WriteToBuffer(v, stream);
    for (const ScriptValue& v : values) {
        ScriptValue back;
        ASSERT_TRUE(ScriptValue_ReadFromBuffer(&back, stream));
        EXPECT_EQ(back.kind, v.kind);
        // Switches on the whole kind word, marks included, which gives the marked number a case of
        // its own.
        switch (v.kind) {
            case VALUE_OBJECT: EXPECT_EQ(back.obj, nullptr); break;  // objects are not saved
            case VALUE_REAL | KIND_MARK_MAP: EXPECT_EQ(back.real, 0); break;
            case VALUE_ARRAY:
                // Arrays compare by record, and the one read back has a new record, so its
                // contents are checked through the text form.
                EXPECT_EQ(Text(back), "{ { saved,-1099511627776 }, { { { 1.50,2 },  } },  }");
                // The new record names the value it was read into as its owner.
                EXPECT_EQ(back.arr->owner, &back);
                break;
            // A tolerance of 0 asks for exact equality.
            default: EXPECT_EQ(ScriptValue_Compare(back, v, 0, 0), 0) << v.kind; break;
        }
        ScriptValue_Free(&back);
    }
    EXPECT_EQ(stream.Remaining(), 0u);
    for (ScriptValue& v : values) ScriptValue_Free(&v);
    // The array in values is a copy that holds its own share of the record, so the original is
    // freed separately, as are the values set as elements.
    for (ScriptValue* v : {&nested, &array, &word}) ScriptValue_Free(v);
}

TEST(ValueBinary, DamagedDataEndsTheReadWithoutCrashing) {
    ScriptValue array = TestArray({1, 2, 3});
    MemoryStream whole;
    ScriptValue_WriteToBuffer(array, whole);
    ScriptValue_Free(&array);

    // Stops one byte short of the full length, so even a single missing byte at the end has to
    // fail the read.
    for (size_t cut = 0; cut < whole.bytes.size(); ++cut) {  // every truncation
        MemoryStream part;
        part.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + cut);
        ScriptValue back;
        EXPECT_FALSE(ScriptValue_ReadFromBuffer(&back, part)) << cut;
        // A failed read may leave a partly filled value, which must still be fit to free.
        ScriptValue_Free(&back);
    }
    MemoryStream huge;  // an array claiming two billion rows
    huge.WriteS32(VALUE_ARRAY);
    // The stream ends after this row count. The read must fail on the missing rows and leave an
    // array whose row count is still 0, not the claimed one.
    huge.WriteS32(2000000000);
    ScriptValue back;
    EXPECT_FALSE(ScriptValue_ReadFromBuffer(&back, huge));
    EXPECT_TRUE(back.IsArray());
    EXPECT_EQ(back.arr->rowCount, 0);
    ScriptValue_Free(&back);
}

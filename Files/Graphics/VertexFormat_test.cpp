/*
 * Checks the vertex format built-ins through the function table and then looks at the formats they
 * leave behind. The tests cover layout and masks, id numbering, the limit of 32 elements, refused
 * custom elements, misuse of the begin, add and end sequence, and the lookup cache. The format
 * under construction and the id counter are shared state, so the fixture resets them before each
 * test; the exact ids expected here depend on that.
 */
#include "Files/Graphics_API/Device/VertexFormat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/VertexFormat_Functions.h"

namespace {

using ::testing::HasSubstr;

class VertexFormats : public ::testing::Test {
protected:
    // The last error is cleared because tests compare it with the empty string, and the format
    // reset makes the first id 0x1000000 again.
    void SetUp() override {
        Function_AddTable(VertexFormat_Builtins);
        g_Headless = true;
        g_LastError.clear();
        VertexFormat_ResetForNewRun();
    }

    // Calls a built-in by name and returns its result.
    ScriptValue Call(const char* name, std::initializer_list<double> arguments = {}) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        TRoutine routine = nullptr;
        BuiltinFunction* record = nullptr;
        int32_t count = 0;
        Function_GetInfo(index, &record, &routine, &count);
        // Room for four arguments, the most a call may pass. The routine is run directly, without
        // comparing argc with the registered count, so a test can pass a wrong number on purpose.
        ScriptValue args[4];
        int argc = 0;
        for (double a : arguments) args[argc++] = ScriptValue::Real(a);
        ScriptValue result;
        routine(result, nullptr, nullptr, argc, args);
        return result;
    }

    // Takes full built-in names and returns the id of the finished format.
    int32_t Build(std::initializer_list<const char*> adds) {
        Call("vertex_format_begin");
        for (const char* add : adds) Call(add);
        ScriptValue id = Call("vertex_format_end");
        return static_cast<int32_t>(id.real);
    }
};

TEST_F(VertexFormats, PositionColourAndTexcoordLayOutTwentyBytes) {
    EXPECT_EQ(Call("vertex_format_begin").real, -1.0);
    Call("vertex_format_add_position");
    Call("vertex_format_add_colour");
    Call("vertex_format_add_textcoord");
    ScriptValue id = Call("vertex_format_end");
    ASSERT_TRUE(id.IsNumber());
    EXPECT_EQ(id.real, 16777216.0);

    const CVertexFormat* f = VertexFormat_Find(16777216);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->elementCount, 3);
    // Position takes 8 bytes, colour 4 and texcoord 8, so the offsets are 0, 8 and 12 and the
    // stride is 20.
    EXPECT_EQ(f->elements[0].offset, 0);
    EXPECT_EQ(f->elements[1].offset, 8);
    EXPECT_EQ(f->elements[2].offset, 12);
    EXPECT_EQ(f->stride, 20);
    // One bit per usage: 22 is 2 for position, 4 for colour and 16 for texture coordinates. The
    // element mask has one bit per element instead, so three elements give 7.
    EXPECT_EQ(f->usageMask, 22u);
    EXPECT_EQ(f->elementMask, 7u);
    ASSERT_NE(f->inputElements, nullptr);
    EXPECT_STREQ(f->inputElements[1].semanticName, "COLOR");
    EXPECT_EQ(f->inputElements[1].format, InputFormat_R8G8B8A8_UNorm);
    EXPECT_EQ(f->inputElements[2].alignedByteOffset, 12);
    EXPECT_EQ(g_LastError, "");
}

TEST_F(VertexFormats, IdsCountUpAndAreNeverReused) {
    int32_t first = Build({"vertex_format_add_position"});
    int32_t second = Build({"vertex_format_add_position_3d"});
    EXPECT_EQ(first, 0x1000000);
    EXPECT_EQ(second, 0x1000001);
    Call("vertex_format_delete", {static_cast<double>(first)});
    EXPECT_EQ(VertexFormat_Find(first), nullptr);
    Call("vertex_format_delete", {static_cast<double>(first)});  // a second delete does nothing
    // The deleted first id is not handed out again, so an old id kept by a script cannot come to
    // mean another format.
    EXPECT_EQ(Build({"vertex_format_add_normal"}), 0x1000002);
    ASSERT_NE(VertexFormat_Find(second), nullptr);
    EXPECT_EQ(VertexFormat_Find(second)->stride, 12);
}

// Both ways of adding an element must respect the limit, and a refused one must leave count,
// stride and mask alone.
TEST_F(VertexFormats, ThirtyTwoElementsFitAndTheThirtyThirdIsRefused) {
    Call("vertex_format_begin");
    for (int i = 0; i < 32; ++i) Call("vertex_format_add_colour");
    EXPECT_EQ(g_LastError, "");
    Call("vertex_format_add_normal");
    EXPECT_THAT(g_LastError, HasSubstr("vertex_format_add_normal(): Too many elements"));
    g_LastError.clear();
    // Type 1 and usage 1 are valid, so only the full format can be the reason for the refusal.
    Call("vertex_format_add_custom", {1, 1});
    EXPECT_THAT(g_LastError, HasSubstr("vertex_format_add_custom(): Too many elements"));
    ASSERT_NE(VertexFormat_Current(), nullptr);
    EXPECT_EQ(VertexFormat_Current()->elementCount, 32);
    EXPECT_EQ(VertexFormat_Current()->stride, 128);
    // With all 32 bits set, the mask cannot be made by shifting a 32-bit one by the element count,
    // as a shift by 32 is undefined.
    EXPECT_EQ(VertexFormat_Current()->elementMask, 0xFFFFFFFFu);
}

TEST_F(VertexFormats, CustomElementsAreCheckedAndBlendUsagesBecomeTexcoords) {
    Call("vertex_format_add_custom", {1, 1});
    EXPECT_THAT(g_LastError, HasSubstr("vertex_format_add_custom(): haven't started a new format."));

    Call("vertex_format_begin");
    // Types 0 and 7 lie just outside the accepted 1 to 6; usages 0 and 15 are refused in the same
    // way. Each row has one bad value, so its message shows which check caught it.
    struct {
        double type, usage;
        const char* message;
    } refused[] = {{0, 1, "vertex_format_add_custom(): illegal types"},
                   {7, 1, "vertex_format_add_custom(): illegal types"},
                   {1, 0, "vertex_format_add_custom(): illegal usage"},
                   {1, 15, "vertex_format_add_custom(): illegal usage"}};
    for (const auto& r : refused) {
        g_LastError.clear();
        Call("vertex_format_add_custom", {r.type, r.usage});
        EXPECT_THAT(g_LastError, HasSubstr(r.message)) << r.type << "," << r.usage;
    }
    EXPECT_EQ(VertexFormat_Current()->elementCount, 0);

    // Usages 5 and 6 are both stored as texture coordinates. The three elements take 4, 4 and 8
    // bytes.
    Call("vertex_format_add_custom", {1, 5});
    Call("vertex_format_add_custom", {6, 6});
    Call("vertex_format_add_texcoord");
    int32_t id = static_cast<int32_t>(Call("vertex_format_end").real);
    const CVertexFormat* f = VertexFormat_Find(id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->elements[0].usage, VertexUsage_TexCoord);
    EXPECT_EQ(f->elements[0].type, VertexType_Float1);
    EXPECT_EQ(f->stride, 4 + 4 + 8);
    // Three texture-coordinate elements get semantic indices 0, 1 and 2.
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(f->inputElements[i].semanticName, "TEXCOORD");
        EXPECT_EQ(f->inputElements[i].semanticIndex, i);
    }
    // Type 6 reaches the shader as four whole numbers, where a colour of the same size is scaled
    // to 0 to 1.
    EXPECT_EQ(f->inputElements[1].format, InputFormat_R8G8B8A8_UInt);
    EXPECT_EQ(f->inputElements[2].format, InputFormat_R32G32_Float);
}

TEST_F(VertexFormats, BuilderMisuseIsReportedAndChangesNothing) {
    // The 42 is a marker. Call makes a fresh result each time, so the routine is run by hand to
    // show that a failed end does not write to it.
    ScriptValue result = ScriptValue::Real(42);
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("vertex_format_end", &index));
    TRoutine end = nullptr;
    BuiltinFunction* record = nullptr;
    int32_t count = 0;
    Function_GetInfo(index, &record, &end, &count);
    end(result, nullptr, nullptr, 0, nullptr);
    EXPECT_THAT(g_LastError, HasSubstr("vertex_format_end(): Can't end format, you haven't started one yet."));
    EXPECT_EQ(result.real, 42.0);  // the result is left as it was

    g_LastError.clear();
    Call("vertex_format_add_position");
    EXPECT_THAT(g_LastError, HasSubstr("vertex_format_add_position(): haven't started a new format."));

    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    g_LastError.clear();
    // The result is -1 as for a successful begin, so only the error text tells the two apart.
    EXPECT_EQ(Call("vertex_format_begin").real, -1.0);
    EXPECT_THAT(g_LastError, HasSubstr("vertex_format_begin(): Can't start a new format, still creating another one."));
    EXPECT_EQ(VertexFormat_Current()->elementCount, 1);  // the first format goes on
    g_LastError.clear();
    // A format is still open here, yet the argument count is what gets reported, because it is
    // checked before the builder is asked.
    Call("vertex_format_begin", {1});
    EXPECT_THAT(g_LastError, HasSubstr("vertex_format_begin(): Illegal argument count"));
}

TEST_F(VertexFormats, UnfinishedFormatsAreNotFoundAndTheLookupCacheForgetsDeletedOnes) {
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    // This is the id the format is about to get; it cannot be found until vertex_format_end.
    EXPECT_EQ(VertexFormat_Find(0x1000000), nullptr);
    int32_t id = static_cast<int32_t>(Call("vertex_format_end").real);
    // Ids 128 apart share a bucket.
    for (int i = 1; i < 128; ++i) Build({"vertex_format_add_colour"});
    int32_t sameBucket = Build({"vertex_format_add_normal"});
    ASSERT_EQ(sameBucket & 127, id & 127);
    // Looking up the two formats in turn makes them compete for one bucket; the third lookup must
    // give the first format again, not the bucket's last occupant.
    EXPECT_EQ(VertexFormat_Find(id)->stride, 8);
    EXPECT_EQ(VertexFormat_Find(sameBucket)->stride, 12);
    EXPECT_EQ(VertexFormat_Find(id)->stride, 8);
    Call("vertex_format_delete", {static_cast<double>(id)});
    // The deleted format must be gone from the cache as well as from the table, while its
    // neighbour in the bucket stays reachable.
    EXPECT_EQ(VertexFormat_Find(id), nullptr);
    EXPECT_EQ(VertexFormat_Find(sameBucket)->stride, 12);
}

// Both bit 2 (position) and bit 4 (colour) are needed: 22 and 6 have them, 18 lacks colour and 4
// lacks position.
TEST(VertexFormatMasks, PositionAndColourTest) {
    EXPECT_TRUE(VertexFormat_HasPositionAndColour(22));
    EXPECT_TRUE(VertexFormat_HasPositionAndColour(6));
    EXPECT_FALSE(VertexFormat_HasPositionAndColour(2 | 16));
    EXPECT_FALSE(VertexFormat_HasPositionAndColour(4));
}

}  // namespace

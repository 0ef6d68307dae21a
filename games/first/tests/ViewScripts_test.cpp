// test-runs: parts
// The view compatibility scripts on the title room's view 0: reads by property code, writes that
// keep the other value of a camera pair, and codes outside 0 to 16.
#include <gtest/gtest.h>

#include "Files/Base/DebugStack.h"
#include "games/first/testing/FirstGameFixture.h"

using namespace firstgame;

namespace {

class ViewScripts : public FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(3)) << Console();
    }
    ScriptValue Get(ScriptValue code, double view) {
        Local viewValue = Real(view), result;
        ScriptValue* args[] = {&code, &viewValue};
        zsl_Script___view_get(nullptr, nullptr, &result, 2, args);
        return result;
    }
    double Set(double code, double view, double value) {
        Local codeValue = Real(code), viewValue = Real(view), newValue = Real(value), result;
        ScriptValue* args[] = {&codeValue, &viewValue, &newValue};
        zsl_Script___view_set(nullptr, nullptr, &result, 3, args);
        return ScriptValue_ToReal(result);
    }
    double Get(double code, double view = 0) { return ScriptValue_ToReal(Get(Real(code), view)); }
};

TEST_F(ViewScripts, CodesOutsideTheTableReadMinusOneAndWriteNothing) {
    DrawNoPixels();
    EXPECT_EQ(Get(17), -1);
    EXPECT_EQ(Get(-1), -1);
    const double x = Get(0), y = Get(1);
    EXPECT_EQ(Set(17, 0, 5), -1);
    EXPECT_EQ(Get(0), x);
    EXPECT_EQ(Get(1), y);
    EXPECT_EQ(g_DebugStackHead, nullptr) << "every frame was popped";
}

TEST_F(ViewScripts, ARealCodeSelectsTheSamePropertyAsTheInteger) {
    DrawNoPixels();
    EXPECT_EQ(ScriptValue_ToReal(Get(Real(2.0), 0)), Get(2));
    EXPECT_EQ(Get(2), 640);    // view 0's width in the title room: half the room
    EXPECT_EQ(Get(13), 1280);  // its port width: the whole window
}

// Writing one value of a camera pair keeps the other.
struct PairCase {
    double code, other, value;
};

class ViewScriptPairs : public ViewScripts, public ::testing::WithParamInterface<PairCase> {};

TEST_P(ViewScriptPairs, WritingOneValueOfAPairKeepsTheOther) {
    DrawNoPixels();
    const PairCase& c = GetParam();
    const double kept = Get(c.other);
    EXPECT_EQ(Set(c.code, 0, c.value), c.value);
    EXPECT_EQ(Get(c.code), c.value);
    EXPECT_EQ(Get(c.other), kept);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ViewScriptPairs,
                         ::testing::Values(PairCase{0, 1, 100},  // x keeps y
                                           PairCase{1, 0, 40},   // y keeps x
                                           PairCase{2, 3, 640},  // width keeps height
                                           PairCase{5, 6, 48},   // horizontal border keeps vertical
                                           PairCase{6, 5, 24},   // and the other way round
                                           PairCase{8, 7, 3}));  // vertical speed keeps horizontal

}  // namespace

/*
 * Checks timelines at two levels. The plain tests drive a CTimeLine directly and pin the order of
 * its moments, its lookups by position and what a moment runs. The TimeLineTable tests go through
 * the global table, filled from a JSON-described chunk or by the script built-ins, and read errors
 * back from g_LastError. That state is shared by the whole process, so the fixture empties it
 * around each test.
 */
#include "Files/timeline/TimeLine_Main.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/BuiltinCallTesting.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Run/ChunkFileTesting.h"
#include "Files/timeline/Function_TimeLine.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/timeline/TimeLine_Module.h"

namespace {

using ::testing::HasSubstr;

// Reads the steps by index, so the result shows the stored order as well as the contents.
std::vector<int32_t> Steps(const CTimeLine& timeline) {
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < timeline.Count(); ++i) steps.push_back(timeline.GetTime(i));
    return steps;
}

TEST(TimeLine, MomentsStayInStepOrder) {
    CTimeLine timeline;
    timeline.AddMoment(30, 3);
    timeline.AddMoment(10, 1);
    timeline.AddMoment(20, 2);
    EXPECT_EQ(Steps(timeline), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(timeline.GetEvent(1)->script, 2);

    // A second moment at a step is refused by AddMoment; SetMomentScript replaces what it runs.
    timeline.AddMoment(20, 9);
    EXPECT_EQ(timeline.Count(), 3);
    EXPECT_EQ(timeline.GetEvent(1)->script, 2);
    timeline.SetMomentScript(20, 9);
    EXPECT_EQ(timeline.GetEvent(1)->script, 9);

    // DeleteMoment takes a step, not an index: nothing sits at step 15, so the call changes
    // nothing.
    timeline.DeleteMoment(15);
    EXPECT_EQ(timeline.Count(), 3);
    timeline.DeleteMoment(10);
    EXPECT_EQ(Steps(timeline), (std::vector<int32_t>{20, 30}));
    EXPECT_EQ(timeline.FindMoment(30), 1);
    EXPECT_EQ(timeline.GetEvent(2), nullptr);
    // An index out of range gives 0, which is also a valid step, so callers must check the index
    // against Count() rather than the result.
    EXPECT_EQ(timeline.GetTime(-1), 0);
}

TEST(TimeLine, AtOrAfterAndAtOrBeforeLookups) {
    CTimeLine empty;
    EXPECT_EQ(empty.FindFirstAtOrAfter(3), 0);
    EXPECT_EQ(empty.FindLastAtOrBefore(3), -1);

    CTimeLine timeline;
    timeline.AddMoment(10, 0);
    timeline.AddMoment(20, 0);
    // With moments at 10 and 20, position 10.5 gives first 1 and last 0, the neighbours on either
    // side. An exact hit such as 20 gives the same index twice. Past the end, first is Count(),
    // here 2; before the start, last is -1.
    struct {
        double position;
        int32_t first, last;
    } cases[] = {{5, 0, -1}, {10, 0, 0}, {10.5, 1, 0}, {19.9, 1, 0}, {20, 1, 1}, {25, 2, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(timeline.FindFirstAtOrAfter(c.position), c.first) << c.position;
        EXPECT_EQ(timeline.FindLastAtOrBefore(c.position), c.last) << c.position;
    }
}

TEST(TimeLine, LoadedMomentsOwnTheirCodeAndClearDropsThem) {
    CTimeLine timeline;
    timeline.Load({{0, 5}, {15, -1}});
    ASSERT_EQ(timeline.Count(), 2);
    ASSERT_NE(timeline.GetEvent(0)->code, nullptr);
    EXPECT_EQ(timeline.GetEvent(0)->code->index, 5);
    EXPECT_TRUE(timeline.GetEvent(1)->Empty());
    // A moment runs either its loaded code or a script: setting the script drops the code the
    // moment held.
    timeline.SetMomentScript(0, 4);
    EXPECT_EQ(timeline.GetEvent(0)->code, nullptr);
    EXPECT_EQ(timeline.GetEvent(0)->script, 4);
    timeline.Clear();
    EXPECT_EQ(timeline.Count(), 0);
}

class TimeLineTable : public RealArgumentBuiltinTest {
protected:
    void SetUp() override {
        Function_AddTable(TimeLine_Builtins);
        TimeLine_Init();
        g_Headless = true;
        // The delete test raises an error on purpose and reads its text afterwards, so errors must
        // not abort and text from an earlier test must be gone.
        g_ErrorAborting = false;
        g_LastError.clear();
    }
    void TearDown() override {
        TimeLine_Shutdown();
        GameFile_ResetReceivers();
    }

    bool LoadFile(const std::string& chunks) { return m_chunks.Load(chunks, TimeLine_Module); }

    static std::string Name(double index) { return Text("timeline_get_name", {index}); }

    ChunkFileLoader m_chunks;
};

TEST_F(TimeLineTable, LoadsTheChunkThenAddsAfterIt) {
    // The null entry keeps its slot: it counts in TimeLine_Count but not in
    // TimeLine_CountExisting, and "tl_train" stays at index 2. A moment without a code index loads
    // as an empty event.
    ASSERT_TRUE(LoadFile(R"({"tag": "TMLN", "timelines": [
        {"name": "tl_intro", "moments": [{"step": 0, "code_index": 7}, {"step": 40}]},
        null,
        {"name": "tl_train", "moments": []}]})"));
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_EQ(TimeLine_CountExisting(), 2);
    EXPECT_EQ(TimeLine_Find("tl_train"), 2);
    EXPECT_EQ(TimeLine_Find("TL_TRAIN"), -1);
    const CTimeLine* intro = TimeLine_Data(0);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(Steps(*intro), (std::vector<int32_t>{0, 40}));
    EXPECT_EQ(intro->GetEvent(0)->code->index, 7);
    EXPECT_TRUE(intro->GetEvent(1)->Empty());
    EXPECT_TRUE(TimeLine_Prepare());

    // New timelines go after the last slot and do not fill the empty slot 1.
    EXPECT_EQ(Number("timeline_add"), 3);
    EXPECT_EQ(Number("timeline_add"), 4);
    EXPECT_EQ(Name(3), "__newtimeline3");
    EXPECT_EQ(Name(4), "__newtimeline4");
    EXPECT_EQ(Name(1), "<undefined>");
}

TEST_F(TimeLineTable, MomentsOutOfStepOrderDamageTheChunk) {
    // Step 10 after step 20 breaks the strictly increasing order, and the whole chunk is refused,
    // not just the one moment.
    EXPECT_FALSE(LoadFile(R"({"tag": "TMLN", "timelines": [
        {"name": "tl", "moments": [{"step": 20, "code_index": 1}, {"step": 10, "code_index": 2}]}]})"));
    EXPECT_EQ(TimeLine_Count(), 0);
}

TEST_F(TimeLineTable, DeletingMovesLaterTimelinesDown) {
    TimeLine_Add();
    TimeLine_Add();
    TimeLine_Add();
    EXPECT_EQ(Number("timeline_delete", {1}), 1);
    EXPECT_EQ(TimeLine_Count(), 2);
    // The name moves with its timeline, so after a deletion the number in a default name no longer
    // tells the slot.
    EXPECT_EQ(Name(1), "__newtimeline2");
    EXPECT_EQ(Number("timeline_delete", {5}), 0);
    EXPECT_THAT(g_LastError, HasSubstr("Trying to delete non-existing timeline."));
}

TEST_F(TimeLineTable, MomentBuiltins) {
    // The table starts empty, so t is 0 and t + 1 names no timeline. The queries answer -1 for a
    // missing timeline, which keeps it apart from an empty one at 0.
    const double t = Number("timeline_add");
    EXPECT_EQ(Number("timeline_max_moment", {t}), 0);
    EXPECT_EQ(Number("timeline_max_moment", {t + 1}), -1);
    EXPECT_EQ(Number("timeline_size", {t + 1}), -1);
    for (double step : {30, 10, 20}) Call("timeline_moment_add_script", {t, step, step / 10});
    // Unlike CTimeLine::AddMoment, the built-in replaces the script of an occupied step: the size
    // stays 3 and step 20 now runs 8 instead of 2.
    Call("timeline_moment_add_script", {t, 20, 8});
    EXPECT_EQ(Number("timeline_size", {t}), 3);
    EXPECT_EQ(Number("timeline_max_moment", {t}), 30);
    EXPECT_EQ(TimeLine_Data(0)->GetEvent(1)->script, 8);

    Call("timeline_moment_clear", {t, 15});
    EXPECT_EQ(Number("timeline_size", {t}), 3);
    Call("timeline_moment_clear", {t, 10});
    EXPECT_EQ(Steps(*TimeLine_Data(0)), (std::vector<int32_t>{20, 30}));

    Call("timeline_clear", {t});
    EXPECT_EQ(Number("timeline_exists", {t}), 1);
    EXPECT_EQ(Number("timeline_size", {t}), 0);
    EXPECT_EQ(Call("timeline_clear", {t}).kind, VALUE_UNDEFINED);
    // Neither the queries on the missing timeline nor clearing the unused step 15 reported an
    // error.
    EXPECT_TRUE(g_LastError.empty());
}

}  // namespace

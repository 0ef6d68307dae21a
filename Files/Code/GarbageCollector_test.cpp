/*
 * Checks which objects a collection keeps, frees, promotes or disposes of, how the pauses are
 * paced, and what the entry points do while the collector is off. The fixture plays the runtime's
 * part: global containers name the objects that data structures hold and those with a dispose
 * method, and the runtime hooks pass them to the collector. A test makes objects, ties them to the
 * global object, to another object or to g_dataStructure, collects, and looks at what is left. The
 * pacing tests feed plain numbers to the pacer.
 */
#include "Files/Code/GarbageCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <map>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/CollectorTesting.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Variable/Variable_Globals.h"

namespace {

using namespace collector_testing;

// What the data structures hold, and how often each object's dispose method ran.
std::vector<VLObjectBase*> g_dataStructure;
// Keyed by address alone, so a count can still be read after its object was freed; an address not
// yet counted reads as 0.
std::map<VLObjectBase*, int> g_disposeCalls;
std::vector<VLObjectBase*> g_disposable;

void VisitDataStructures(GCVisit visit, void* context) {
    for (VLObjectBase* object : g_dataStructure) visit(object, context);
}

// An object has a dispose method here just when a test listed it. The real 0 written out merely
// fills the result, as CallDispose ignores the function value.
bool FindDispose(VLObjectBase* object, ScriptValue* out) {
    if (std::find(g_disposable.begin(), g_disposable.end(), object) == g_disposable.end()) return false;
    *out = ScriptValue::Real(0);
    return true;
}

void CallDispose(VLObjectBase* object, const ScriptValue*) { ++g_disposeCalls[object]; }

class Collector : public ::testing::Test {
protected:
    void SetUp() override {
        // These containers outlive a test, so pointers left by the one before would be visited as
        // live objects if they were not emptied first.
        g_dataStructure.clear();
        g_disposeCalls.clear();
        g_disposable.clear();
        g_RuntimeHooks.visitDataStructureObjects = VisitDataStructures;
        g_RuntimeHooks.findDispose = FindDispose;
        g_RuntimeHooks.callFunction = CallDispose;
        StartCollector();
    }
    void TearDown() override { StopCollector(); }
};

TEST_F(Collector, KeepsWhatIsReachableAndFreesTheRestOnce) {
    VLObjectBase* inMap = Make();
    VLObjectBase* inGlobal = Make();
    VLObjectBase* inArray = Make();
    VLObjectBase* throughChild = Make();
    VLObjectBase* unreachable = Make();
    g_disposable.push_back(unreachable);
    g_dataStructure.push_back(inMap);

    ScriptValue held = ObjectValue(inGlobal);
    Variable_GlobalSet(100000, ARRAY_INDEX_NONE, &held);
    // An array held by a young object of a data structure: no barrier names it a root.
    VLObjectBase* holder = Make();
    g_dataStructure.push_back(holder);
    ScriptValue element = ObjectValue(inArray);
    ScriptValue array;
    ScriptValue_SetElement(&array, &element, 3);
    holder->AddValue("items", &array, 0);
    ScriptValue_Free(&array);
    // inArray must not be a root already, or its survival would say nothing about tracing through
    // the array in holder.
    ASSERT_FALSE(GC_IsRoot(0, inArray));
    inGlobal->AddObject("child", throughChild, 0);

    GC_Collect(0, 0, true);
    EXPECT_TRUE(Alive(inMap));
    EXPECT_TRUE(Alive(inGlobal));
    EXPECT_TRUE(Alive(inArray));
    EXPECT_TRUE(Alive(throughChild));
    EXPECT_FALSE(Alive(unreachable));
    EXPECT_TRUE(Alive(g_GlobalObject));

    GC_Collect(0, 1, true);
    GC_Collect(1, 2, true);
    EXPECT_EQ(g_disposeCalls[unreachable], 1);

    // Once the map lets go, the next collection of its generation frees it.
    g_dataStructure.erase(g_dataStructure.begin());
    GC_Collect(0, 3, true);
    EXPECT_FALSE(Alive(inMap));
}

TEST_F(Collector, YoungObjectStoredInTheGlobalObjectBecomesARoot) {
    VLObjectBase* young = Make();
    ScriptValue held = ObjectValue(young);
    // The store itself must make the object a root of generation 0, because g_dataStructure does
    // not name it when that generation is collected.
    Variable_GlobalSet(100002, ARRAY_INDEX_NONE, &held);
    EXPECT_TRUE(GC_IsRoot(0, young));
    GC_Collect(0, 0, false);
    EXPECT_TRUE(Alive(young));
}

TEST_F(Collector, ThreadedSweepDisposesFirstAndFreesLater) {
    GC_SetThreaded(true);
    VLObjectBase* plain = Make();
    VLObjectBase* disposable = Make();
    g_disposable.push_back(disposable);

    GC_Collect(0, 0, true);
    // The plain object went to the collector thread; the disposable one had its method called and
    // waits for a later collection.
    EXPECT_FALSE(Alive(plain));
    EXPECT_TRUE(Alive(disposable));
    EXPECT_EQ(g_disposeCalls[disposable], 1);

    GC_Collect(0, 1, true);
    EXPECT_FALSE(Alive(disposable));
    EXPECT_EQ(g_disposeCalls[disposable], 1);

    // A third collection is what brings the freed objects back from the thread, so the list is
    // read after it.
    GC_Collect(0, 2, true);
    // Both came back from the thread to the recycled list.
    std::vector<VLObjectBase*> recycled;
    for (VLObjectBase* at = VLObjectBase_RecycledHead(); at; at = at->next) recycled.push_back(at);
    EXPECT_NE(std::find(recycled.begin(), recycled.end(), plain), recycled.end());
    EXPECT_NE(std::find(recycled.begin(), recycled.end(), disposable), recycled.end());
}

TEST_F(Collector, ReachableAgainAfterDisposeIsKept) {
    GC_SetThreaded(true);
    VLObjectBase* object = Make();
    g_disposable.push_back(object);
    GC_Collect(0, 0, true);
    EXPECT_EQ(g_disposeCalls[object], 1);
    EXPECT_TRUE(object->flags & OBJECT_FLAG_DISPOSED);
    g_dataStructure.push_back(object);
    GC_Collect(0, 1, true);
    EXPECT_TRUE(Alive(object));
    EXPECT_FALSE(object->flags & OBJECT_FLAG_DISPOSED);
}

TEST_F(Collector, OldGenerationCollectionPromotesAndCompacts) {
    // Made first and held by nothing, gap takes a table entry ahead of young's and leaves a hole
    // there when it is freed.
    VLObjectBase* gap = Make();
    VLObjectBase* young = Make();
    g_dataStructure.push_back(young);
    ScriptValue held = ObjectValue(Make());
    Variable_GlobalSet(100000, ARRAY_INDEX_NONE, &held);
    VLObjectBase* rooted = held.obj;
    ASSERT_TRUE(GC_IsRoot(0, rooted));
    const int32_t youngEntry = young->tableIndex;

    GC_Collect(2, 0, true);
    EXPECT_FALSE(Alive(gap));
    EXPECT_EQ(young->generation, 1);
    EXPECT_EQ(rooted->generation, 1);
    EXPECT_FALSE(GC_IsRoot(0, rooted));
    EXPECT_TRUE(GC_IsRoot(1, rooted));
    // The freed entry before it was closed up.
    EXPECT_LT(young->tableIndex, youngEntry);
    // Entry and tableIndex have to agree after the move, because ObjectTable_Remove ignores an
    // object whose entry names another.
    EXPECT_EQ(g_ObjectTable.entries[young->tableIndex], young);
}

TEST_F(Collector, StepEscalatesWhenLiveOutgrowsItsBaseline) {
    for (int i = 0; i < 300; ++i) g_dataStructure.push_back(Make());
    GC_Collect(0, 0, true);
    EXPECT_EQ(GC_GetGenerationStats(0).liveBaseline, 300);
    // With 300 from the last collection as baseline, 400 more make 700 live, enough growth for the
    // step to aim at generation 1.
    for (int i = 0; i < 400; ++i) g_dataStructure.push_back(Make());
    GC_Step();
    EXPECT_EQ(GC_GetGenerationStats(0).live, 700);
    EXPECT_EQ(GC_TargetGeneration(), 1);
}

TEST_F(Collector, SmallLiveSetsStayYoung) {
    for (int i = 0; i < 50; ++i) g_dataStructure.push_back(Make());
    GC_Step();
    GC_Step();
    EXPECT_EQ(GC_TargetGeneration(), 0);
}

TEST(CollectorPacing, PauseCreepsTowardNinetyPercentOfWhatRemains) {
    struct Case {
        int64_t remaining, previousPause, pause;
    };
    const Case cases[] = {
        {10000, 0, 200},                              // 2% of the gap
        {10000, 5000, 5100},    {10000, 9000, 9020},  // at exactly 90% it still creeps
        {10000, 9500, 9000},                          // above 90%: cut to 90%
        {40000, 100000, 36000}, {0, 100, 0},          // the deadline has come: no pause
        {-500, 0, 0},                                 // past the deadline: never negative
        {-500, -1000, 0},
    };
    // Below 90% the pause grows by 2% of the gap between it and the time remaining: 10000 left
    // after a pause of 5000 gives 5000 + 2% of 5000 = 5100. Above 90% the cut wins: 36000 for
    // 40000 left after 100000.
    for (const Case& c : cases) {
        EXPECT_EQ(GC_PassPause(c.remaining, c.previousPause), c.pause) << c.remaining << " " << c.previousPause;
    }
}

TEST(CollectorPacing, DeadlineFollowsTheTimeBetweenPassesUpToTheLimit) {
    GCPacer pacer;
    GCPacer_BeginPass(pacer, 1000);
    EXPECT_FALSE(pacer.hasDeadline);
    EXPECT_EQ(GCPacer_EndPass(pacer, 1500), 0);  // the first pass waits nothing

    GCPacer_BeginPass(pacer, 21000);  // 20 ms after the previous start
    EXPECT_EQ(pacer.deadline, 41000);
    EXPECT_EQ(GCPacer_EndPass(pacer, 21500), 390);  // 0 + 2% of 19500

    GCPacer_BeginPass(pacer, 121000);  // 100 ms later: the interval is capped
    // The 39000 left at 122000 puts the limit at 40000, so the 100000 between the two starts does
    // not count in full.
    EXPECT_EQ(pacer.deadline, 121000 + kGCPassIntervalLimit);
    EXPECT_EQ(GCPacer_EndPass(pacer, 122000), 1162);  // 390 + 2% of (39000 - 390)

    GCPacer_BeginPass(pacer, 100000);  // the clock went back: the negative interval is kept
    EXPECT_EQ(pacer.deadline, 79000);
    // The deadline lies 21100 back, which gives no pause; previousPause drops to 0 too, so the
    // next pass creeps up from nothing.
    EXPECT_EQ(GCPacer_EndPass(pacer, 100100), 0);
    EXPECT_EQ(pacer.previousPause, 0);
}

TEST(CollectorThread, RunsAsTheNamedGcThread) {
    auto threadNames = [] {
        std::vector<std::string> names;
        // Linux lists a process's threads as directories here, each with its name in comm. A
        // thread that ends while they are read leaves an empty name, which matches nothing.
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::string name;
            std::getline(std::ifstream(task.path() / "comm"), name);
            names.push_back(name);
        }
        return names;
    };
    auto gcThreads = [&] {
        auto names = threadNames();
        return std::count(names.begin(), names.end(), "GC Thread");
    };
    GC_StartThread();
    GC_StartThread();  // started once, whatever ran before in this process
    EXPECT_EQ(gcThreads(), 1);
}

TEST(CollectorOff, EntriesDoNothing) {
    GC_SetEnabled(false);
    VLObjectBase* a = VLObjectBase_Alloc(1, VALUE_UNSET, false);
    VLObjectBase* b = VLObjectBase_Alloc(1, VALUE_UNSET, false);
    // An old object pointing to a young one is the case the barrier exists for, so the missing
    // root shows that it did nothing.
    b->generation = 2;
    GC_WriteBarrier(b, a);
    EXPECT_FALSE(GC_IsRoot(0, a));
    EXPECT_EQ(ContextStack_Push(a), a);
    EXPECT_EQ(ContextStack_Count(), 0);
    GC_Step();
    EXPECT_TRUE(a->tableIndex >= 0);
    VLObjectBase_Free(a, false);
    VLObjectBase_Free(b, false);
}

}  // namespace

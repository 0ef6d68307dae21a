// The data structures as roots of the object collector.
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/CollectorTesting.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsSequences.h"
#include "Files/DataStructures/DsTesting.h"
#include "Files/Variable/Variable_Globals.h"

namespace {

using namespace collector_testing;

// Runs the collector over structures that the tests fill directly. Tear-down frees the structures
// before the collector stops, the reverse of the order in which they were started.
class DsRoots : public DsTest {
protected:
    void SetUp() override {
        DsTest::SetUp();
        Ds_Init();
        StartCollector();
    }
    void TearDown() override {
        Ds_FreeAll();
        StopCollector();
    }
    int frame = 0;
    // Each collection gets the next frame number, starting from 0 for every test.
    void Collect() { GC_Collect(0, frame++, true); }
};

TEST_F(DsRoots, AnObjectHeldOnlyByAListSurvivesUntilTheListGoes) {
    VLObjectBase* held = Make();
    VLObjectBase* loose = Make();
    const int32_t list = DsList_Create();
    DsList_Find(list)->Add(ObjectValue(held));
    Collect();
    EXPECT_TRUE(Alive(held));
    // The object nobody holds is the control: its loss shows that the collection really took
    // place, so the survival of the other means something.
    EXPECT_FALSE(Alive(loose));
    DsList_Destroy(list);
    Collect();
    EXPECT_FALSE(Alive(held));
}

TEST_F(DsRoots, WhatEachKindKeepsAlive) {
    VLObjectBase* mapKey = Make();
    VLObjectBase* popped = Make();
    VLObjectBase* dequeued = Make();
    VLObjectBase* inGrid = Make();
    VLObjectBase* asPriority = Make();
    // The object is the key and the value is a plain number, so this checks that keys count as
    // roots too.
    DsMap_Find(static_cast<int32_t>(DsMap_Create()))->Add(ObjectValue(mapKey), Real(0));
    CDS_Stack* stack = DsStack_Find(DsStack_Create());
    stack->Push(ObjectValue(popped));
    stack->Pop();  // no longer a root, although it stays in its slot
    CDS_Queue* queue = DsQueue_Find(DsQueue_Create());
    queue->Enqueue(ObjectValue(dequeued));
    queue->Dequeue();  // still a root until its slot is reused or the queue cleared
    DsGrid_Find(DsGrid_Create(3, 3))->SetCell(2, 1, ObjectValue(inGrid));
    // The object is the second argument here, beside a plain number.
    DsPriority_Find(DsPriority_Create())->Add(Real(1), ObjectValue(asPriority));

    Collect();
    EXPECT_TRUE(Alive(mapKey));
    EXPECT_FALSE(Alive(popped));
    EXPECT_TRUE(Alive(dequeued));
    EXPECT_TRUE(Alive(inGrid));
    EXPECT_TRUE(Alive(asPriority));

    // Clearing removes the last hold on the dequeued object, so the next collection takes it.
    queue->Clear();
    Collect();
    EXPECT_FALSE(Alive(dequeued));
}

TEST(DsRootWalk, VisitsMapsThenListsThenStacks) {
    // No fixture is used here, so structures left by other tests are freed first; they would add
    // to the visited objects.
    Ds_FreeAll();
    int objects[3];
    // Addresses of plain ints stand in for objects. They serve only as identities to compare, and
    // no collection runs while the structures hold them.
    auto object = [&](int i) { return ObjectValue(reinterpret_cast<VLObjectBase*>(&objects[i])); };
    // The list is made before the map on purpose of the check: the expected order 0, 1, 2 then
    // reflects the kind of structure and not the time of creation.
    DsList_Find(DsList_Create())->Add(object(1));
    DsMap_Find(static_cast<int32_t>(DsMap_Create()))->Add(Real(0), object(0));
    DsStack_Find(DsStack_Create())->Push(object(2));
    std::vector<void*> seen;
    // The callback captures nothing, so the vector travels through the context pointer.
    Ds_VisitObjects([](VLObjectBase* o, void* context) { static_cast<std::vector<void*>*>(context)->push_back(o); },
                    &seen);
    EXPECT_EQ(seen, (std::vector<void*>{&objects[0], &objects[1], &objects[2]}));
    Ds_FreeAll();
}

}  // namespace

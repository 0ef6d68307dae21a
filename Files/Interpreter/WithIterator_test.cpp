// test-label: script
#include "Files/Interpreter/WithIterator.h"

#include <gtest/gtest.h>

#include <vector>

#include "Files/Object/InstanceFixture.h"

namespace {

class With : public RoomFixture {
protected:
    // The selves the body sees, and the other it sees on each pass.
    std::vector<CInstance*> Visit(int32_t target, CInstance*& self, CInstance*& other,
                                  std::vector<CInstance*>* others = nullptr) {
        std::vector<CInstance*> seen;
        // Self and other are captured by reference, because the iterator changes the caller's
        // variables in place and the body has to see each pass.
        WithIterator_Run(self, other, target, [&] {
            seen.push_back(self);
            if (others) others->push_back(other);
        });
        return seen;
    }
};

// The room list runs a, b, c, so c becomes self first and the array hands out b and then a. Other
// is the saved self on each pass, not the instance visited before.
TEST_F(With, AllVisitsTheRoomInReverseAndRestores) {
    CInstance* a = Create(2, 100001);
    CInstance* b = Create(2, 100002);
    CInstance* c = Create(2, 100003);
    CInstance* caller = a;
    CInstance* callerOther = b;
    CInstance* self = caller;
    CInstance* other = callerOther;
    std::vector<CInstance*> others;
    EXPECT_EQ(Visit(-3, self, other, &others), (std::vector<CInstance*>{c, b, a}));
    EXPECT_EQ(others, (std::vector<CInstance*>{caller, caller, caller}));
    EXPECT_EQ(self, caller);
    EXPECT_EQ(other, callerOther);
}

TEST_F(With, SpecialTargets) {
    CInstance* a = Create(2, 100001);
    CInstance* b = Create(2, 100002);
    CInstance* self = a;
    CInstance* other = b;
    std::vector<CInstance*> others;
    EXPECT_EQ(Visit(-1, self, other, &others), (std::vector<CInstance*>{a}));
    EXPECT_EQ(others, (std::vector<CInstance*>{a}));
    others.clear();
    // Target -2 swaps the two: b runs as self and sees a as other.
    EXPECT_EQ(Visit(-2, self, other, &others), (std::vector<CInstance*>{b}));
    EXPECT_EQ(others, (std::vector<CInstance*>{a}));
    EXPECT_EQ(Visit(100002, self, other), (std::vector<CInstance*>{b}));
    for (int32_t target : {-4, -5, -7}) {
        WithIterator it{};
        // Begin reports -1 without storing an array, and End must still leave self and other as
        // they were.
        EXPECT_EQ(WithIterator_Begin(&it, &self, &other, target), -1) << target;
        WithIterator_End(&it, &self, &other);
        EXPECT_EQ(self, a);
        EXPECT_EQ(other, b);
    }
    // -8 has no case of its own and 100099 belongs to no instance, so the body never runs.
    EXPECT_TRUE(Visit(-8, self, other).empty());
    EXPECT_TRUE(Visit(100099, self, other).empty());
}

TEST_F(With, ObjectTargetsSkipWhatIsNotLive) {
    CInstance* parentInstance = Create(0, 100001);
    CInstance* childInstance = Create(1, 100002);
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    // Object 0 also takes in the instance of object 1, its child.
    EXPECT_EQ(Visit(0, self, other), (std::vector<CInstance*>{childInstance, parentInstance}));

    // Each flag alone is enough to make an instance not live, whether it is looked up by object or
    // by id.
    parentInstance->instanceFlags |= INSTANCE_DEACTIVATED;
    childInstance->instanceFlags |= INSTANCE_MARKED;
    EXPECT_TRUE(Visit(0, self, other).empty());
    EXPECT_TRUE(Visit(100001, self, other).empty());

    // The parent stays deactivated, so only the child comes back.
    childInstance->instanceFlags = 0;
    EXPECT_EQ(Visit(0, self, other), (std::vector<CInstance*>{childInstance}));
}

// Fresh is reached through both pending arrays as well as the object's list, yet it has one list
// node and so one place in the walk.
TEST_F(With, InstanceWaitingInADeferredArrayIsVisitedOnce) {
    CInstance* listed = Create(2, 100001);
    CInstance* fresh = Create(2, 100002);
    Instance_PendingObjectChange.Add(fresh);
    Instance_PendingActivation.Add(fresh);
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    EXPECT_EQ(Visit(2, self, other), (std::vector<CInstance*>{fresh, listed}));
}

// The array is complete before the first pass, so marking a or creating a third instance while b
// is self changes nothing in it.
TEST_F(With, BodyChangesDoNotDisturbTheWalk) {
    CInstance* a = Create(2, 100001);
    CInstance* b = Create(2, 100002);
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    std::vector<CInstance*> seen;
    WithIterator_Run(self, other, -3, [&] {
        seen.push_back(self);
        if (self == b) {
            a->instanceFlags |= INSTANCE_MARKED;  // destroyed by the body: still visited
            Create(2, 100003);                    // created by the body: not visited
        }
    });
    EXPECT_EQ(seen, (std::vector<CInstance*>{b, a}));
}

}  // namespace

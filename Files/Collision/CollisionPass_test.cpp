// The collision pass, with the collision tree and with the legacy pair list.

#include "Files/Collision/CollisionPass.h"

#include <random>
#include <set>
#include <utility>

#include "Files/Collision/CollisionTreeTesting.h"
#include "Files/Sprite/SkeletonTesting.h"
#include "Files/Sprite/SpriteInstanceHooks.h"

namespace {

// Every behaviour of the pass holds in both ways of finding pairs.
class CollisionPassTest : public CollisionWorld, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        CollisionWorld::SetUp();
        UseTree(GetParam());
        m_box = BoxSprite(16, 16);
    }
    int m_box = -1;
};

TEST_P(CollisionPassTest, SolidInstancesMovingIntoEachOtherStayAtTheirPreviousPositions) {
    BoxObject(0, m_box, true)->AddEvent(EVENT_COLLISION, 1, 0);
    BoxObject(1, m_box, true)->AddEvent(EVENT_COLLISION, 0, 1);
    Complete();
    int leftHits = 0, rightHits = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) { ++leftHits; };
    BodyOf(1) = [&](CInstance*, CInstance*) { ++rightHits; };
    CInstance* left = PlaceAt(0, 0, 0);
    CInstance* right = PlaceAt(1, 20, 0);
    left->SetHspeed(4);
    right->SetHspeed(-4);

    for (int frame = 1; frame <= 3; ++frame) {
        Frame();
        EXPECT_EQ(left->x, 0.0f) << "frame " << frame;
        EXPECT_EQ(right->x, 20.0f) << "frame " << frame;
        EXPECT_EQ(leftHits, frame);
        EXPECT_EQ(rightHits, frame);
    }
}

TEST_P(CollisionPassTest, SolidPartnerPutsBothBackBeforeTheEventsRun) {
    BoxObject(0, m_box)->AddEvent(EVENT_COLLISION, 1, 0);
    BoxObject(1, m_box, true);
    Complete();
    CInstance* mover = PlaceAt(0, 0, 0);
    PlaceAt(1, 30, 0);
    mover->SetHspeed(20);
    float seenAt = -1;
    BodyOf(0) = [&](CInstance* self, CInstance*) { seenAt = self->x; };
    Frame();
    EXPECT_EQ(seenAt, 0.0f);
    EXPECT_EQ(mover->x, 0.0f);
}

TEST_P(CollisionPassTest, OverlappingInstancesThatStandStillCollideEveryFrame) {
    BoxObject(0, m_box)->AddEvent(EVENT_COLLISION, 1, 0);
    BoxObject(1, m_box);
    Complete();
    int hits = 0;
    BodyOf(0) = [&](CInstance*, CInstance* other) {
        EXPECT_EQ(other->objectIndex, 1);
        ++hits;
    };
    PlaceAt(0, 0, 0);
    PlaceAt(1, 8, 8);
    for (int frame = 1; frame <= 4; ++frame) {
        Frame();
        EXPECT_EQ(hits, frame);
    }
}

TEST_P(CollisionPassTest, AnInstanceCreatedByACollisionEventWaitsForTheNextPass) {
    BoxObject(0, m_box)->AddEvent(EVENT_COLLISION, 1, 0);
    BoxObject(1, m_box);
    BoxObject(2, m_box)->AddEvent(EVENT_COLLISION, 0, 1);
    Complete();
    CInstance* created = nullptr;
    int newcomerHits = 0;
    BodyOf(0) = [&](CInstance* self, CInstance*) {
        if (!created) created = PlaceAt(2, self->x, self->y);
    };
    BodyOf(1) = [&](CInstance*, CInstance*) { ++newcomerHits; };
    PlaceAt(0, 0, 0);
    PlaceAt(1, 4, 0);

    Frame();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(newcomerHits, 0);
    Frame();
    EXPECT_GE(newcomerHits, 1);
}

TEST_P(CollisionPassTest, DestroyedAndDeactivatedInstancesAreSkipped) {
    BoxObject(0, m_box)->AddEvent(EVENT_COLLISION, 1, 0);
    BoxObject(1, m_box);
    Complete();
    int hits = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) { ++hits; };
    PlaceAt(0, 0, 0);
    CInstance* gone = PlaceAt(1, 4, 0);
    CInstance* asleep = PlaceAt(1, 6, 0);
    gone->instanceFlags |= INSTANCE_MARKED;
    asleep->SetDeactivated(true);
    Frame();
    EXPECT_EQ(hits, 0);
}

INSTANTIATE_TEST_SUITE_P(TreeAndPairList, CollisionPassTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tree" : "PairList"; });

class CollisionPassModes : public CollisionWorld {};

// The pair list handles every unordered pair of one object's instances in both orders; the tree
// finds each pair once, by the first of the two to query.
TEST_F(CollisionPassModes, InstancesOfOneObjectCollideTwicePerPassOnlyWithThePairList) {
    const int box = BoxSprite(16, 16);
    for (bool tree : {false, true}) {
        UseTree(tree);
        Instance_DeleteAll();
        m_room = RoomInstanceLists();
        Object_FreeEventLists();
        Object_FreeAll();
        BoxObject(0, box)->AddEvent(EVENT_COLLISION, 0, 0);
        Complete();
        int hits = 0;
        BodyOf(0) = [&](CInstance*, CInstance*) { ++hits; };
        PlaceAt(0, 0, 0);
        PlaceAt(0, 4, 4);
        Frame();
        EXPECT_EQ(hits, tree ? 2 : 4) << (tree ? "tree" : "pair list");
    }
}

// An instance whose precise mask animates is tested every pass even when it stands still, so a
// frame that comes into contact is seen.
TEST_F(CollisionPassModes, AnimatedPreciseMasksQueryEveryPass) {
    UseTree(true);
    using namespace sprite_test;
    const int blinking = Sprite_CreateEmpty();
    std::vector<uint32_t> empty(16, _), full(16, O);
    empty[0] = O;  // one pixel in the corner, away from the partner
    MakeFrames(*Sprite_Data(blinking), 4, 4, {empty, full});
    CObject* blinker = Declare(0, "blinker");
    blinker->spriteIndex = blinking;
    blinker->AddEvent(EVENT_COLLISION, 1, 0);
    BoxObject(1, BoxSprite(2, 2));
    Complete();
    int hits = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) { ++hits; };
    CInstance* animated = PlaceAt(0, 0, 0);
    PlaceAt(1, 2, 2);
    Frame();
    EXPECT_EQ(hits, 0);
    animated->imageIndex = 1;  // the frame changes; the instance does not move
    Frame();
    EXPECT_EQ(hits, 1);
}

// Solid instances without a mask are followed as they move but never enter the tree: a pass over
// a crowd of them brings the moved ones up to date with no leaf to look at.
TEST_F(CollisionPassModes, MovedSolidsWithoutAMaskStayOutOfTheTree) {
    UseTree(true);
    BoxObject(0, BoxSprite(16, 16))->AddEvent(EVENT_COLLISION, 1, 0);
    BoxObject(1, -1, true);
    Complete();
    int hits = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) { ++hits; };
    PlaceAt(0, 0, 0);
    std::vector<CInstance*> ghosts;
    for (int i = 0; i < 8; ++i) {
        ghosts.push_back(PlaceAt(1, 40.0f + 8 * i, 0));
        ghosts.back()->SetHspeed(-4);
    }
    Frame();
    Frame();
    EXPECT_EQ(hits, 0);
    for (const CInstance* ghost : ghosts) EXPECT_FALSE(ghost->instanceFlags & INSTANCE_IN_COLLISION_TREE);
}

bool Meet(CInstance* instance, void* context) {
    static_cast<std::vector<CInstance*>*>(context)->push_back(instance);
    return true;
}

// The events of a pass come in the update list's order, each querier's partners in the order its
// search of the index meets them, a pair found once by the first of the two to query: whatever
// order the pass does its work in, a crowd of movers sees its events in exactly that order.
TEST_F(CollisionPassModes, EventsFollowTheUpdateListAndEachSearchsOrder) {
    UseTree(true);
    BoxObject(0, BoxSprite(16, 16))->AddEvent(EVENT_COLLISION, 0, 0);
    Complete();
    std::vector<std::pair<int32_t, int32_t>> events;
    BodyOf(0) = [&](CInstance* self, CInstance* other) { events.push_back({self->id, other->id}); };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> at(0, 160), speed(-3, 3);
    for (int i = 0; i < 120; ++i) {
        CInstance* mover = PlaceAt(0, at(random), at(random));
        mover->SetHspeed(speed(random));
        mover->SetVspeed(speed(random));
    }
    for (int frame = 0; frame < 12; ++frame) {
        Move();
        CollisionTree_ProcessMoved();
        std::vector<std::pair<int32_t, int32_t>> expected;
        std::set<CInstance*> queried;
        for (CInstance* self = CollisionTree_UpdateListHead(); self; self = CollisionTree_UpdateListNext(self)) {
            std::vector<CInstance*> met;
            CollisionTree_Index()->Search(CollisionTree_BoxOf(self), Meet, &met, nullptr);
            for (CInstance* other : met) {
                if (other == self || queried.count(other) || !Instance_CollisionInstance(self, other, true)) continue;
                expected.push_back({self->id, other->id});
                expected.push_back({other->id, self->id});
            }
            queried.insert(self);
        }
        events.clear();
        HandleCollision();
        ASSERT_GT(expected.size(), 20u);
        ASSERT_EQ(events, expected) << "frame " << frame;
    }
}

// Instances queued again after they moved stand on the update list out of the moved list's order:
// every querier still searches with its own box and every candidate is weighed as its own object.
TEST_F(CollisionPassModes, InstancesQueuedOutOfTheMovedOrderQueryWithTheirOwnBoxes) {
    UseTree(true);
    const int box = BoxSprite(16, 16);
    CObject* many = BoxObject(0, box);
    many->AddEvent(EVENT_COLLISION, 0, 0);
    many->AddEvent(EVENT_COLLISION, 1, 0);
    BoxObject(1, box)->AddEvent(EVENT_COLLISION, 0, 1);
    Complete();
    std::vector<std::pair<int32_t, int32_t>> events;
    auto record = [&](CInstance* self, CInstance* other) { events.push_back({self->id, other->id}); };
    BodyOf(0) = record;
    BodyOf(1) = record;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> at(0, 160), speed(-3, 3);
    std::vector<CInstance*> movers;
    for (int i = 0; i < 120; ++i) {
        movers.push_back(PlaceAt(i % 3 == 0 ? 1 : 0, at(random), at(random)));
        movers.back()->SetHspeed(speed(random));
        movers.back()->SetVspeed(speed(random));
    }
    auto hasEvent = [](const CInstance* self, const CInstance* other) {
        return self->object->HasEvent(EVENT_COLLISION, other->objectIndex);
    };
    for (int frame = 0; frame < 12; ++frame) {
        Move();
        // Every fifth queued again (to the list's head), in a shuffled order.
        std::vector<CInstance*> again;
        for (size_t i = size_t(frame) % 5; i < movers.size(); i += 5) again.push_back(movers[i]);
        std::shuffle(again.begin(), again.end(), random);
        for (CInstance* instance : again) CollisionTree_QueueUpdate(instance);
        std::vector<CInstance*> order;
        for (CInstance* self = CollisionTree_UpdateListHead(); self; self = CollisionTree_UpdateListNext(self))
            order.push_back(self);
        events.clear();
        HandleCollision();
        // Nothing solid: the events leave the index and the boxes as the searches found them.
        std::vector<std::pair<int32_t, int32_t>> expected;
        std::set<CInstance*> queried;
        for (CInstance* self : order) {
            std::vector<CInstance*> met;
            CollisionTree_Index()->Search(CollisionTree_BoxOf(self), Meet, &met, nullptr);
            for (CInstance* other : met) {
                if (other == self || queried.count(other) || !Instance_CollisionInstance(self, other, true)) continue;
                if (!hasEvent(self, other) && !hasEvent(other, self)) continue;
                if (hasEvent(self, other)) expected.push_back({self->id, other->id});
                if (hasEvent(other, self)) expected.push_back({other->id, self->id});
            }
            queried.insert(self);
        }
        ASSERT_GT(expected.size(), 20u);
        ASSERT_EQ(events, expected) << "frame " << frame;
    }
}

// A skeleton posed for its box runs its animation events in the middle of the walk over the moved
// instances; an instance they move, walked already, queries from where they put it.
TEST_F(CollisionPassModes, AnInstanceMovedByAnAnimationEventDuringTheMovedWalkQueriesFromItsNewPlace) {
    UseTree(true);
    Sprite_InstallInstanceHooks();
    const skeleton_test::HeroFilesInstalled heroFiles;
    const int hero = skeleton_test::AddSkeleton();
    ASSERT_GE(hero, 0) << console.text;
    const int box = BoxSprite(16, 16);
    BoxObject(0, box)->AddEvent(EVENT_COLLISION, 1, 0);
    BoxObject(1, box);
    CObject* posed = Declare(2, "posed");
    posed->spriteIndex = hero;
    posed->AddEvent(EVENT_COLLISION, 2, 2);  // so that the tree follows its moves
    posed->AddEvent(EVENT_OTHER, 58, 1);     // animation update
    Complete();
    CInstance* mover = nullptr;
    bool armed = false;
    BodyOf(1) = [&](CInstance*, CInstance*) {
        if (armed) mover->SetPosition(200, 0);
        armed = false;
    };
    int hits = 0;
    BodyOf(0) = [&](CInstance*, CInstance* other) {
        EXPECT_EQ(other->objectIndex, 1);
        ++hits;
    };
    PlaceAt(1, 200, 0);
    CInstance* skeleton = PlaceAt(2, 400, 400);
    mover = PlaceAt(0, 0, 0);
    HandleCollision();
    ASSERT_EQ(hits, 0);

    // The mover is walked first, then the skeleton, whose event moves the mover onto its partner.
    skeleton->SetPosition(401, 400);
    mover->SetPosition(1, 0);
    armed = true;
    HandleCollision();
    EXPECT_FALSE(armed) << "the animation event did not run";
    EXPECT_EQ(mover->x, 200.0f);
    EXPECT_EQ(hits, 1);
}

}  // namespace

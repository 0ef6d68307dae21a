#include "Files/Object/InstanceOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "Files/Object/InstanceFixture.h"

namespace {

class InstanceOrderWalk : public RoomFixture {
public:  // the cases' edits call these from lambdas
    // A room of `count` instances with ids 100001 on, in list order.
    void Fill(int count) {
        for (int i = 0; i < count; ++i) Create(i % 3, 100001 + i);
    }
    CInstance* Find(int32_t id) { return Instance_FindById(id); }
    void Remove(int32_t id) {
        if (CInstance* instance = Find(id)) InstanceList_Remove(&m_room.active, instance);
    }
    void Add(int32_t id, float depth) {
        auto* instance = new CInstance(0, 0, id, 2, true);
        instance->depth = depth;
        Instance_AddToIdMap(instance);
        InstanceList_AddByDepth(&m_room.active, instance);
    }

    enum Walk { kLinked, kKeptOrder, kLookingAhead };

    // The ids a walk visits when `edit` runs on the visit of the instance with id `at`. The
    // look-ahead must be handed instances before their visit, never after.
    std::vector<int32_t> Visited(Walk walk, int32_t at, const std::function<void()>& edit) {
        std::vector<int32_t> ids;
        auto visit = [&](CInstance* instance) {
            ids.push_back(instance->id);
            if (instance->id == at) edit();
        };
        if (walk == kLinked) {
            CInstance* next = nullptr;
            for (CInstance* instance = m_room.active.first; instance; instance = next) {
                next = instance->nextInRoom;
                visit(instance);
            }
        } else if (walk == kKeptOrder) {
            InstanceList_Walk(m_room.active, visit);
        } else {
            // Each instance meets the stages in order, far to near, all before its visit.
            std::map<int32_t, int> lastStage;
            auto ahead = [&](const CInstance* instance, LookAhead stage) {
                EXPECT_EQ(std::count(ids.begin(), ids.end(), instance->id), 0) << instance->id << " already visited";
                auto at = lastStage.emplace(instance->id, -1).first;
                EXPECT_LT(at->second, static_cast<int>(stage)) << instance->id << " met a stage again or out of order";
                at->second = static_cast<int>(stage);
            };
            InstanceList_WalkAhead(m_room.active, ahead, visit);
            EXPECT_FALSE(lastStage.empty());
        }
        return ids;
    }
};

// The walks read their order from the kept array while the list stands still, and must still visit
// exactly what a linked walk visits when a visit changes the list.
TEST_F(InstanceOrderWalk, VisitsWhatALinkedWalkVisitsWhateverTheVisitChanges) {
    struct Case {
        const char* what;
        std::function<void(InstanceOrderWalk&)> edit;
    } cases[] = {
        {"nothing", [](InstanceOrderWalk&) {}},
        {"the next one leaves", [](InstanceOrderWalk& t) { t.Remove(100007); }},
        {"the current one leaves", [](InstanceOrderWalk& t) { t.Remove(100006); }},
        {"a later one leaves", [](InstanceOrderWalk& t) { t.Remove(100015); }},
        {"an earlier one leaves", [](InstanceOrderWalk& t) { t.Remove(100002); }},
        {"one joins at the end", [](InstanceOrderWalk& t) { t.Add(200001, 0); }},
        {"one joins at the head", [](InstanceOrderWalk& t) { t.Add(200002, -10); }},
        {"another list is walked",
         [](InstanceOrderWalk& t) {
             InstanceList other;
             InstanceList_Walk(other, [](CInstance*) {});
             t.Remove(100009);
         }},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> walks[3];
        for (Walk walk : {kLinked, kKeptOrder, kLookingAhead}) {
            Instance_DeleteAll();
            m_room = RoomInstanceLists{};
            Fill(24);
            InstanceList_Walk(m_room.active, [](CInstance*) {});  // the order is kept from here
            walks[walk] = Visited(walk, 100006, [&] { c.edit(*this); });
        }
        EXPECT_EQ(walks[kKeptOrder], walks[kLinked]) << c.what;
        EXPECT_EQ(walks[kLookingAhead], walks[kLinked]) << c.what;
    }
}

TEST_F(InstanceOrderWalk, TheKeptOrderFollowsTheListAfterItChanges) {
    Fill(5);
    InstanceOrder order = InstanceList_Order(m_room.active);
    ASSERT_EQ(order.count, 5u);
    EXPECT_EQ(order.items[0]->id, 100001);
    Remove(100001);
    order = InstanceList_Order(m_room.active);
    ASSERT_EQ(order.count, 4u);
    EXPECT_EQ(order.items[0]->id, 100002);
    Add(100009, -1);
    order = InstanceList_Order(m_room.active);
    ASSERT_EQ(order.count, 5u);
    EXPECT_EQ(order.items[0]->id, 100009);
}

}  // namespace

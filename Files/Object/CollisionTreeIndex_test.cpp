// The R-tree of the collision tree against a plain list of boxes.

#include "Files/Object/CollisionTreeIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

CInstance* Tag(int i) { return reinterpret_cast<CInstance*>(static_cast<uintptr_t>(i + 1) * 16); }

bool Overlaps(const TreeBox& a, const TreeBox& b) {
    return a.maxX >= b.minX && b.maxX >= a.minX && a.maxY >= b.minY && b.maxY >= a.minY;
}

bool Collect(CInstance* instance, void* context) {
    static_cast<std::set<CInstance*>*>(context)->insert(instance);
    return true;
}

TreeBox RandomBox(std::mt19937& random, int extent) {
    std::uniform_int_distribution<int> at(-extent, extent), size(0, 40);
    const int x = at(random), y = at(random);
    return {x, y, x + size(random), y + size(random)};
}

// Random inserts, moves and removals; every search must equal a scan of the live boxes, and the
// nodes must keep between 2 and 6 branches.
TEST(CollisionIndexTest, SearchesMatchAScanThroughInsertsMovesAndRemovals) {
    std::mt19937 random(1234);
    CollisionIndex index;
    std::vector<TreeBox> boxes(600);
    std::vector<bool> present(boxes.size(), false);
    for (int round = 0; round < 6000; ++round) {
        const int i = int(random() % boxes.size());
        if (present[i]) {
            ASSERT_TRUE(index.Remove(boxes[i], Tag(i)));
            present[i] = random() % 3 != 0;  // most come back elsewhere, as moved instances do
        } else {
            present[i] = true;
        }
        if (present[i]) {
            boxes[i] = RandomBox(random, 1000);
            index.Insert(boxes[i], Tag(i));
        }
        if (round % 500 == 0) ASSERT_TRUE(index.Validate()) << "round " << round;
    }
    ASSERT_TRUE(index.Validate());
    EXPECT_EQ(index.Count(), std::count(present.begin(), present.end(), true));
    for (int query = 0; query < 200; ++query) {
        const TreeBox box = RandomBox(random, 1000);
        std::set<CInstance*> expected, found;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (present[i] && Overlaps(boxes[i], box)) expected.insert(Tag(int(i)));
        }
        index.Search(box, Collect, &found, nullptr);
        EXPECT_EQ(found, expected);
    }
}

bool Record(CInstance* instance, void* context) {
    static_cast<std::vector<CInstance*>*>(context)->push_back(instance);
    return true;
}

// Every entry in the order a search meets them: two indexes give the same order only when their
// trees hold the same entries in the same places.
std::vector<CInstance*> SearchOrder(const CollisionIndex& index) {
    std::vector<CInstance*> order;
    index.Search(index.Cover(), Record, &order, nullptr);
    return order;
}

// Removing an entry through its place walks up from its leaf instead of searching down for it; the
// tree left must be the one the search would leave, or the order in which searches meet entries
// (which decides which instance a query finds first) would change. Entries move most of the time,
// as moving instances do, and a place from a destroyed index is not taken for one of the new index.
TEST(CollisionIndexTest, RemovalThroughAPlaceLeavesTheTreeTheSearchLeaves) {
    std::mt19937 random(77);
    CollisionIndex searched;
    std::vector<TreeBox> boxes(500);
    std::vector<TreeEntryPlace> places(boxes.size());
    std::vector<bool> present(boxes.size(), false);
    {
        CollisionIndex earlier;
        for (size_t i = 0; i < boxes.size(); ++i) earlier.Insert(RandomBox(random, 800), Tag(int(i)), &places[i]);
    }
    CollisionIndex placed;
    EXPECT_FALSE(placed.Remove(boxes[0], Tag(0), &places[0]));
    EXPECT_EQ(placed.LeafOf(places[0]), nullptr);
    for (int round = 0; round < 8000; ++round) {
        const int i = int(random() % boxes.size());
        if (present[i]) {
            ASSERT_TRUE(searched.Remove(boxes[i], Tag(i)));
            // A box that no longer covers the entry still finds it through the place.
            ASSERT_TRUE(placed.Remove(TreeBox{-5000, -5000, -4999, -4999}, Tag(i), &places[i]));
            EXPECT_EQ(places[i].leaf, nullptr);
            present[i] = random() % 4 != 0;
        } else {
            present[i] = true;
        }
        if (present[i]) {
            boxes[i] = RandomBox(random, 800);
            searched.Insert(boxes[i], Tag(i));
            placed.Insert(boxes[i], Tag(i), &places[i]);
        }
        if (round % 400 == 0) {
            ASSERT_TRUE(placed.Validate()) << "round " << round;
            ASSERT_EQ(SearchOrder(placed), SearchOrder(searched)) << "round " << round;
            // The leaf a place names holds the entry; a removed entry's place names none.
            for (size_t k = 0; k < boxes.size(); ++k) {
                const CollisionIndexNode* leaf = placed.LeafOf(places[k]);
                if (!present[k]) {
                    ASSERT_EQ(leaf, nullptr) << "entry " << k;
                    continue;
                }
                ASSERT_NE(leaf, nullptr) << "entry " << k;
                ASSERT_EQ(leaf->level, 0);
                ASSERT_NE(std::find(leaf->instance, leaf->instance + leaf->count, Tag(int(k))),
                          leaf->instance + leaf->count);
            }
        }
    }
    EXPECT_TRUE(placed.Validate());
    EXPECT_EQ(SearchOrder(placed), SearchOrder(searched));
    EXPECT_EQ(placed.NodesInUse(), searched.NodesInUse());
    EXPECT_EQ(placed.RootLevel(), searched.RootLevel());
}

// Laying the nodes out again changes where they sit, never the tree: searches meet the entries in
// the same order as in a twin never laid out, through later inserts, splits and removals by place.
TEST(CollisionIndexTest, LayingOutAgainKeepsTheTreeAndThePlaces) {
    std::mt19937 random(91);
    CollisionIndex kept, laidOut;
    std::vector<TreeBox> boxes(400);
    std::vector<TreeEntryPlace> keptPlaces(boxes.size()), places(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i] = RandomBox(random, 600);
        kept.Insert(boxes[i], Tag(int(i)), &keptPlaces[i]);
        laidOut.Insert(boxes[i], Tag(int(i)), &places[i]);
    }
    int layouts = 0;
    for (int round = 0; round < 3000; ++round) {
        const int i = int(random() % boxes.size());
        ASSERT_TRUE(kept.Remove(boxes[i], Tag(i), &keptPlaces[i]));
        ASSERT_TRUE(laidOut.Remove(TreeBox{-5000, -5000, -4999, -4999}, Tag(i), &places[i]));
        boxes[i] = RandomBox(random, 600);
        kept.Insert(boxes[i], Tag(i), &keptPlaces[i]);
        laidOut.Insert(boxes[i], Tag(i), &places[i]);
        if (laidOut.CompactWhenScattered()) ++layouts;
        if (round % 300 == 0) {
            ASSERT_TRUE(laidOut.Validate()) << "round " << round;
            ASSERT_EQ(SearchOrder(laidOut), SearchOrder(kept)) << "round " << round;
        }
    }
    EXPECT_GT(layouts, 5);
    laidOut.Compact();
    EXPECT_TRUE(laidOut.Validate());
    EXPECT_EQ(SearchOrder(laidOut), SearchOrder(kept));
    EXPECT_EQ(laidOut.NodesInUse(), kept.NodesInUse());
}

// Searching for many boxes at once must meet, for each box, the entries a search of its own meets
// in the same order (that order decides which pairs, and so which events, come first), and count
// the same visits: an empty index, a root that is a leaf, and trees several levels deep, some of
// whose boxes meet nothing.
TEST(CollisionIndexTest, SearchingForManyBoxesAtOnceMeetsWhatEachSearchMeets) {
    struct Met {
        uint32_t box;
        CInstance* instance;
    };
    auto gather = [](uint32_t box, CInstance* instance, void* context) {
        static_cast<std::vector<Met>*>(context)->push_back({box, instance});
    };
    for (const int entries : {0, 4, 300, 3000}) {
        SCOPED_TRACE(entries);
        std::mt19937 random(entries + 5);
        CollisionIndex index;
        for (int i = 0; i < entries; ++i) index.Insert(RandomBox(random, 700), Tag(i));
        // Moves that split and empty nodes, so that the tree's order is not the order of insertion.
        for (int i = 0; i < entries; i += 3) {
            ASSERT_TRUE(index.Remove(index.Cover(), Tag(i)));
            index.Insert(RandomBox(random, 700), Tag(i));
        }
        std::vector<TreeBox> boxes;
        for (int i = 0; i < 90; ++i) boxes.push_back(RandomBox(random, i % 10 == 0 ? 3000 : 700));
        boxes.push_back(index.Cover());
        std::vector<Met> met;
        int32_t visits = 0;
        index.SearchEach(boxes.data(), uint32_t(boxes.size()), gather, &met, &visits);
        std::vector<Met> expected;
        int32_t expectedVisits = 0;
        for (uint32_t b = 0; b < boxes.size(); ++b) {
            std::vector<CInstance*> one;
            index.Search(boxes[b], Record, &one, &expectedVisits);
            for (CInstance* instance : one) expected.push_back({b, instance});
        }
        EXPECT_EQ(visits, expectedVisits);
        ASSERT_EQ(met.size(), expected.size());
        for (size_t k = 0; k < met.size(); ++k) {
            ASSERT_EQ(met[k].box, expected[k].box) << "visit " << k;
            ASSERT_EQ(met[k].instance, expected[k].instance) << "visit " << k;
        }
        if (entries >= 300) EXPECT_GE(index.RootLevel(), 2);
        met.clear();
        index.SearchEach(boxes.data(), 0, gather, &met, nullptr);
        EXPECT_TRUE(met.empty());
    }
}

TEST(CollisionIndexTest, RemovalTakesOnlyTheNamedEntry) {
    CollisionIndex index;
    const TreeBox box{0, 0, 10, 10};
    index.Insert(box, Tag(1));
    index.Insert(box, Tag(2));
    EXPECT_FALSE(index.Remove(box, Tag(3)));
    EXPECT_TRUE(index.Remove(box, Tag(1)));
    EXPECT_FALSE(index.Remove(box, Tag(1)));
    std::set<CInstance*> found;
    index.Search(box, Collect, &found, nullptr);
    EXPECT_EQ(found, std::set<CInstance*>{Tag(2)});
}

TEST(CollisionIndexTest, EdgesCountAndAVisitorCanStopTheSearch) {
    CollisionIndex index;
    for (int i = 0; i < 50; ++i) index.Insert({i * 10, 0, i * 10 + 9, 9}, Tag(i));
    std::set<CInstance*> found;
    int32_t visits = 0;
    index.Search({19, 9, 20, 20}, Collect, &found, &visits);  // touches box 1 at its right edge, box 2 at its left
    EXPECT_EQ(found, (std::set<CInstance*>{Tag(1), Tag(2)}));
    EXPECT_EQ(visits, 2);

    int seen = 0;
    auto stopAtFirst = [](CInstance*, void* context) {
        ++*static_cast<int*>(context);
        return false;
    };
    EXPECT_FALSE(index.Search({0, 0, 1000, 10}, stopAtFirst, &seen, nullptr));
    EXPECT_EQ(seen, 1);
    EXPECT_GE(index.RootLevel(), 1);
    EXPECT_EQ(index.Cover(), (TreeBox{0, 0, 499, 9}));
}

// The line search may return extra candidates but never misses a box the segment touches.
TEST(CollisionIndexTest, LineSearchReachesEveryBoxTheSegmentTouches) {
    std::mt19937 random(99);
    CollisionIndex index;
    std::vector<TreeBox> boxes;
    for (int i = 0; i < 400; ++i) {
        boxes.push_back(RandomBox(random, 500));
        index.Insert(boxes.back(), Tag(i));
    }
    std::uniform_real_distribution<float> at(-500, 500);
    for (int query = 0; query < 200; ++query) {
        const float x1 = at(random), y1 = at(random), x2 = at(random), y2 = at(random);
        std::set<CInstance*> found;
        index.SearchLine(x1, y1, x2, y2, Collect, &found, nullptr);
        for (size_t i = 0; i < boxes.size(); ++i) {
            // Sample the segment densely; any sample inside a box must have reached it.
            for (int step = 0; step <= 200; ++step) {
                const float t = step / 200.0f, x = x1 + (x2 - x1) * t, y = y1 + (y2 - y1) * t;
                if (x >= boxes[i].minX && x <= boxes[i].maxX && y >= boxes[i].minY && y <= boxes[i].maxY) {
                    EXPECT_TRUE(found.count(Tag(int(i)))) << "box " << i;
                    break;
                }
            }
        }
    }
}

}  // namespace

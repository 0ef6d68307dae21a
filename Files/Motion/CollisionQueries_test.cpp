// The collision, placement, position and distance built-ins, with the collision tree and without.

#include "Files/Motion/CollisionQueries.h"

#include <random>
#include <set>

#include "Files/Code/Code_Function.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsList.h"
#include "Files/Motion/Function_Motion.h"
#include "Files/Collision/CollisionTreeTesting.h"
#include "Files/Collision/Function_Collision.h"

namespace {

// Runs the collision, placement, position and distance built-ins through their script names, so
// argument unpacking and result packing are tested along with the queries. SetUp registers the
// built-in tables, Call looks a name up and invokes its function directly, and list results are
// read back with Ids or IdSet. One test compares answers with a plain loop over random instances,
// while PlacementTest runs hand-placed scenes twice, with the collision tree and with the scan.
// The world is set up before the tables are added and torn down after the functions and data
// structures are freed.
class CollisionQueryTest : public CollisionWorld {
protected:
    void SetUp() override {
        CollisionWorld::SetUp();
        Ds_FreeAll();
        Function_AddTable(Collision_Builtins);
        Function_AddTable(Collision_InstancePositionBuiltins);
        Function_AddTable(Collision_InstancePlaceBuiltins);
        Function_AddTable(Collision_PositionBuiltins);
        Function_AddTable(Motion_Builtins);
        Function_AddTable(Collision_PlaceBuiltins);
        Function_AddTable(Motion_MoveBuiltins);
        Function_AddTable(Collision_DistanceBuiltins);
        Function_AddTable(Motion_PathBuiltins);
    }
    void TearDown() override {
        Function_FreeAll();
        Ds_FreeAll();
        CollisionWorld::TearDown();
    }
    // Every argument goes in as a real, including ids, list indices and flags. The function
    // receives the count of arguments given here, not the count in its table row, so a test can
    // leave off trailing optional ones, as place_empty does with its target.
    ScriptValue Call(const char* name, std::initializer_list<double> arguments, CInstance* self = nullptr,
                     CInstance* other = nullptr) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        std::vector<ScriptValue> args;
        for (double a : arguments) args.push_back(ScriptValue::Real(a));
        ScriptValue result;
        Function_Record(index)->function(result, self, other, static_cast<int>(args.size()), args.data());
        return result;
    }
    // Reads the real field whatever the result's kind, so a boolean result compares with 0 and 1
    // like a number.
    double Real(const char* name, std::initializer_list<double> arguments, CInstance* self = nullptr,
                CInstance* other = nullptr) {
        return Call(name, arguments, self, other).real;
    }
    // Keeps the list's order and any duplicates, which the ordering tests depend on; IdSet gives
    // up both.
    static std::vector<double> Ids(int32_t list) {
        std::vector<double> ids;
        CDS_List* l = DsList_Find(list);
        for (int32_t i = 0; i < l->Size(); ++i) ids.push_back(l->Get(i)->real);
        return ids;
    }
    static std::set<double> IdSet(int32_t list) {
        std::vector<double> ids = Ids(list);
        return {ids.begin(), ids.end()};
    }
};

// Over random boxes, the tree's answers equal a plain check of every live instance, while
// instances move, change size and are destroyed between the queries.
TEST_F(CollisionQueryTest, TreeAnswersEqualABruteForceScan) {
    const int sprites[] = {BoxSprite(4, 4), BoxSprite(16, 8), BoxSprite(30, 30)};
    // Each pass builds its own world from a fixed seed, 7 with the tree and 8 without, so a
    // failure repeats on the same standard library.
    for (bool tree : {true, false}) {
        UseTree(tree);
        // Instances go first, then the room's lists, the event lists and the objects, so that the
        // loop below can declare objects 0 to 4 anew in the second pass.
        Instance_DeleteAll();
        m_room = RoomInstanceLists();
        Object_FreeEventLists();
        Object_FreeAll();
        // The remainder gives objects 0 and 3 the 4x4 box, 1 the 16x8 and 2 the 30x30; only object
        // 3 is solid.
        for (int32_t o = 0; o < 4; ++o) BoxObject(o, sprites[o % 3], o == 3);
        // Object 4 descends from object 1, so a query for 1 must also return instances of 4.
        Declare(4, "child", 1)->spriteIndex = sprites[0];
        Complete();
        std::mt19937 random(tree ? 7 : 8);
        std::uniform_real_distribution<float> at(0, 600);
        std::vector<CInstance*> all;
        for (int i = 0; i < 300; ++i) all.push_back(PlaceAt(int32_t(random() % 5), at(random), at(random)));
        CInstance* caller = all[0];
        const int32_t list = DsList_Create();

        for (int query = 0; query < 150; ++query) {
            // Some instances move, grow or go away between queries.
            for (int k = 0; k < 10; ++k) {
                // Index 0 is skipped: the caller must stay at its start position, because the
                // checks below restore and compare it through xstart and ystart.
                CInstance* instance = all[1 + random() % (all.size() - 1)];
                instance->SetPosition(at(random), at(random));
                if (random() % 4 == 0) instance->SetImageXScale(float(1 + random() % 3));
                // A marked instance stays in the vector, and its pointer is still read afterwards;
                // IsLive in the matching lambda is what excludes it from the expected answers.
                if (random() % 25 == 0) instance->instanceFlags |= INSTANCE_MARKED;
            }
            // Picks between everything, one object index from 0 to 4, and the id of one instance.
            // That id may belong to the caller or to a marked instance, in which case an empty
            // answer can be the right one.
            const int32_t targets[] = {TARGET_ALL, int32_t(random() % 5), all[random() % all.size()]->id};
            const int32_t target = targets[random() % 3];
            // States the target rule independently of the built-ins: liveness first, then all,
            // then an exact id, then the object or one of its ancestors.
            auto matches = [&](CInstance* c) {
                if (!c->IsLive()) return false;
                if (target == TARGET_ALL) return true;
                if (target >= INSTANCE_ID_BASE) return c->id == target;
                return c->objectIndex == target || (c->object && c->object->HasAncestor(target));
            };

            // The built-ins ask first: the plain checks below refresh every box they touch.
            const float x = at(random), y = at(random);
            // The offsets are at most 150 and not negative, so (x, y) is the upper left corner and
            // the plain check can use the corners as they are.
            const float x2 = x + at(random) / 4, y2 = y + at(random) / 4;
            DsList_Find(list)->Clear();
            const double count = Real("instance_place_list", {x, y, double(target), double(list), 0}, caller);
            const std::set<double> placed = IdSet(list);
            EXPECT_EQ(caller->x, caller->xstart);
            DsList_Find(list)->Clear();
            // The corners are passed swapped, lower right first, so the built-in has to give the
            // same answer for either corner order. The 0 after the precise flag is notme, so the
            // caller itself may be found.
            Real("collision_rectangle_list", {x2, y2, x, y, double(target), 1, 0, double(list), 0}, caller);
            const std::set<double> touched = IdSet(list);

            std::set<double> expected;
            // The reference answer really moves the caller to the tried place and tests each
            // instance against it there.
            caller->SetPosition(x, y);
            for (CInstance* c : all) {
                if (c != caller && matches(c) && Instance_CollisionInstance(c, caller, true)) expected.insert(c->id);
            }
            // The caller has to be back before the rectangle check, which counts it like any other
            // instance.
            caller->SetPosition(caller->xstart, caller->ystart);
            EXPECT_EQ(placed, expected) << "instance_place_list, query " << query;
            // The sets would hide an instance reported twice; comparing the returned count with
            // the set's size exposes it.
            EXPECT_EQ(count, double(expected.size()));

            expected.clear();
            for (CInstance* c : all) {
                if (matches(c) && Instance_CollisionRectangle(c, x, y, x2, y2, true)) expected.insert(c->id);
            }
            EXPECT_EQ(touched, expected) << "collision_rectangle_list, query " << query;
        }
        if (tree) EXPECT_GT(CollisionTree_Index()->Count(), 250);  // the answers came from the tree
    }
}

// Runs every case with the tree and with the scan over three 16x16 objects: 0 and 1 are not solid,
// 2 is. An instance at x covers x to x + 15, and ids count up from 100001 in the order of placing.
class PlacementTest : public CollisionQueryTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        CollisionQueryTest::SetUp();
        UseTree(GetParam());
        m_box = BoxSprite(16, 16);
        BoxObject(0, m_box);
        BoxObject(1, m_box);
        BoxObject(2, m_box, true);
        Complete();
    }
    int m_box = -1;
};

TEST_P(PlacementTest, SelfIsNeverMetAndTargetsNarrowTheSearch) {
    CInstance* caller = PlaceAt(0, 0, 0);
    CInstance* mate = PlaceAt(0, 40, 0);
    PlaceAt(1, 80, 0);
    // At x = 40 the caller would cover its mate, yet target -1 still finds nothing.
    EXPECT_EQ(Real("place_meeting", {40, 0, -1}, caller), 0);  // self
    EXPECT_EQ(Real("place_meeting", {40, 0, 0}, caller), 1);
    EXPECT_EQ(Real("place_meeting", {40, 0, double(mate->id)}, caller), 1);
    EXPECT_EQ(Real("place_meeting", {40, 0, -4}, caller), 0);
    // The only instance of object 1 covers 80 to 95, out of reach of a caller trying 40 to 55.
    EXPECT_EQ(Real("place_meeting", {40, 0, 1}, caller), 0);
    EXPECT_EQ(Real("instance_place", {80, 0, -3}, caller), 100003);
    EXPECT_EQ(Real("instance_place", {200, 0, -3}, caller), -4);
    // -1 and -2 are no targets for the shape queries.
    EXPECT_EQ(Real("collision_point", {5, 5, -1, 1, 0}, caller), -4);
    // The caller is passed as other too and covers the rectangle, so a target of -2 that was
    // resolved would find it.
    EXPECT_EQ(Real("collision_rectangle", {0, 0, 10, 10, -2, 1, 0}, caller, caller), -4);
    // notme skips the caller even when it covers the shape.
    EXPECT_EQ(Real("collision_circle", {8, 8, 4, 0, 1, 1}, caller), -4);
    EXPECT_EQ(Real("collision_circle", {8, 8, 4, 0, 1, 0}, caller), caller->id);
    // The line crosses all three boxes, but the target lets only the instance of object 1 through.
    EXPECT_EQ(Real("collision_line", {-10, 8, 100, 8, 1, 1, 1}, caller), 100003);
    EXPECT_EQ(Real("collision_ellipse", {38, 2, 50, 12, -3, 1, 1}, caller), mate->id);
}

TEST_P(PlacementTest, FreeAndEmptyPlaces) {
    CInstance* caller = PlaceAt(0, 0, 0);
    PlaceAt(1, 40, 0);                    // not solid
    CInstance* wall = PlaceAt(2, 80, 0);  // solid
    EXPECT_EQ(Real("place_free", {40, 0}, caller), 1);
    EXPECT_EQ(Real("place_free", {80, 0}, caller), 0);
    EXPECT_EQ(Real("place_empty", {40, 0}, caller), 0);
    // The optional third argument narrows the test to object 2, so the instance of object 1 at
    // this place no longer counts.
    EXPECT_EQ(Real("place_empty", {40, 0, 2}, caller), 1);
    EXPECT_EQ(Real("place_empty", {200, 0}, caller), 1);
    // Deactivating the wall must hide it from placement and point queries alike, although it still
    // stands at 80.
    wall->SetDeactivated(true);
    EXPECT_EQ(Real("place_free", {80, 0}, caller), 1);
    EXPECT_EQ(Real("position_empty", {85, 5}), 1);
    EXPECT_EQ(Real("position_empty", {45, 5}), 0);
    EXPECT_EQ(Real("instance_position", {45, 5, 1}), 100002);
}

TEST_P(PlacementTest, PlacementLeavesTheCallerExactlyWhereItWas) {
    CInstance* caller = PlaceAt(0, 10.5f, 3.25f);
    PlaceAt(1, 40, 0);
    // Brings the box up to date first, so that the edges saved here are a valid reference for the
    // comparison after the queries.
    Instance_ComputeBoundingBox(caller, true);
    const int32_t left = caller->bboxLeft, right = caller->bboxRight;
    EXPECT_EQ(Real("instance_place", {39.7, 0.4, 1}, caller), 100002);
    EXPECT_EQ(Real("place_free", {39.7, 0.4}, caller), 1);
    EXPECT_EQ(caller->x, 10.5f);
    EXPECT_EQ(caller->y, 3.25f);
    EXPECT_EQ(caller->bboxLeft, left);
    EXPECT_EQ(caller->bboxRight, right);
    // The tree still finds the caller where it really is.
    CInstance* probe = PlaceAt(1, 200, 200);
    EXPECT_EQ(Real("instance_place", {10, 3, 0}, probe), caller->id);
    // The probe covers 39 to 54 here. It would meet the caller if the tree still held it at the
    // tried x of 39.7 instead of its real 10.5.
    EXPECT_EQ(Real("instance_place", {39, 0, 0}, probe), -4);
}

// A caller moved by a script (box out of date) and then asked about a place: afterwards its box is
// the box of where it now stands, whether the query looked there or elsewhere.
TEST_P(PlacementTest, AQueryAfterAMoveLeavesTheBoxOfTheNewPosition) {
    struct Case {
        const char* name;
        std::initializer_list<double> arguments;
    };
    // The tried x of 50 is where the caller already stands after its move, and 120 is somewhere
    // else; both must leave a current box behind.
    const Case cases[] = {
        {"place_meeting", {50, 0, 1}}, {"place_meeting", {120, 0, 1}}, {"instance_place", {50, 0, -3}},
        {"place_free", {50, 0}},       {"place_empty", {120, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << *c.arguments.begin());
        CInstance* caller = PlaceAt(0, 0, 0);
        Instance_ComputeBoundingBox(caller, true);  // the box of x = 0, current
        caller->SetPosition(50, 0);                 // as a script's x = 50
        Call(c.name, c.arguments, caller);
        EXPECT_EQ(caller->x, 50.0f);
        EXPECT_EQ(Real("collision_point", {55, 5, 0, 1, 0}), caller->id);
        // The point lies only in the old box, 0 to 15, so a hit would mean the box was not
        // refreshed.
        EXPECT_EQ(Real("collision_point", {5, 5, 0, 1, 0}), -4);
        CInstance* probe = PlaceAt(1, 85, 0);  // 20 to the right of the caller's box 50..65
        EXPECT_FLOAT_EQ(Real("distance_to_object", {0}, probe), 20);
        EXPECT_EQ(Real("instance_place", {60, 0, 0}, probe), caller->id);
        // The probe would cover 10 to 25, which overlaps the old box but not the new one, 50 to
        // 65.
        EXPECT_EQ(Real("instance_place", {10, 0, 0}, probe), -4);
        // Out of the way of the next case.
        caller->SetPosition(-1000, -1000);
        probe->SetPosition(-1000, -1000);
    }
}

TEST_P(PlacementTest, Distances) {
    CInstance* caller = PlaceAt(0, 0, 0);  // box 0..15
    // The caller is the only instance and never counts as its own neighbour, so both targets give
    // the value for nothing found.
    EXPECT_EQ(Real("distance_to_object", {0}, caller), 1000000);
    EXPECT_EQ(Real("distance_to_object", {-3}, caller), 1000000);
    PlaceAt(1, 19, 20);  // gap 4 across, 5 down (boxes are inclusive)
    // The gaps are 19 - 15 = 4 and 20 - 15 = 5, so the distance is the square root of 41.
    EXPECT_FLOAT_EQ(Real("distance_to_object", {1}, caller), std::sqrt(16.0f + 25.0f));
    PlaceAt(1, 8, 8);
    EXPECT_EQ(Real("distance_to_object", {1}, caller), 0);
    // From the box corner (15, 15) the point is 3 across and 4 down, which gives 5.
    EXPECT_DOUBLE_EQ(Real("distance_to_point", {18, 19}, caller), 5);
    EXPECT_DOUBLE_EQ(Real("distance_to_point", {5, 5}, caller), 0);
}

TEST_P(PlacementTest, ListsAppendIdsInOrderOfDistanceWhenAsked) {
    CInstance* caller = PlaceAt(0, 0, 0);
    // The farther instance is placed first, so creation order and distance order differ: measured
    // from x = 0 they stand at 60 and 20.
    CInstance* far = PlaceAt(1, 60, 0);
    CInstance* near = PlaceAt(1, 20, 0);
    const int32_t list = DsList_Create();
    DsList_Find(list)->Add(ScriptValue::Real(7));  // kept: the list is not cleared first
    EXPECT_EQ(Real("collision_line_list", {0, 8, 100, 8, 1, 1, 0, double(list), 1}, caller), 2);
    EXPECT_EQ(Ids(list), (std::vector<double>{7, double(near->id), double(far->id)}));
    DsList_Find(list)->Clear();
    // Registered with four arguments: without the fifth the list is not ordered.
    EXPECT_EQ(Real("instance_position_list", {65, 5, -3, double(list)}), 1);
    EXPECT_EQ(Ids(list), (std::vector<double>{double(far->id)}));
    (void)caller;
}

TEST_P(PlacementTest, AMissingListIsReportedAndNothingIsAsked) {
    CInstance* caller = PlaceAt(0, 0, 0);
    const ScriptValue result = Call("instance_place_list", {0, 0, -3, 42, 0}, caller);
    // Only the low 24 bits of the kind are compared; anything above them is ignored.
    EXPECT_EQ(result.kind & 0xFFFFFF, uint32_t(VALUE_UNDEFINED));
    EXPECT_NE(console.text.find("Data structure with index does not exist."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(TreeAndScan, PlacementTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tree" : "Scan"; });

// With the tree, position_meeting truncates the point before the precise test; without it the
// point is rounded to nearest there.
TEST_F(CollisionQueryTest, PositionMeetingTruncatesThePointOnlyWithTheTree) {
    BoxObject(0, BoxSprite(16, 16));
    Complete();
    for (bool tree : {true, false}) {
        UseTree(tree);
        Instance_DeleteAll();
        m_room = RoomInstanceLists();
        PlaceAt(0, -5, 0);  // covers x -5 .. 10
        // The box ends at x = 10. Truncating 10.7 gives 10, a hit; rounding gives 11, a miss.
        const ScriptValue met = Call("position_meeting", {10.7, 5, -3});
        EXPECT_EQ(met.kind & 0xFFFFFF, uint32_t(VALUE_BOOL));
        EXPECT_EQ(met.real != 0, tree) << (tree ? "tree" : "scan");
    }
}

TEST_F(CollisionQueryTest, PlaceSnapped) {
    BoxObject(0, BoxSprite(4, 4));
    Complete();
    CInstance* caller = PlaceAt(0, 32.0005f, 17);
    // 32.0005 is 0.0005 from a multiple of 16, within the tolerance, and a snap of 0 leaves the y
    // axis unchecked. With a vertical snap of 16 the y of 17 is 1 off and fails.
    EXPECT_EQ(Real("place_snapped", {16, 0}, caller), 1);
    EXPECT_EQ(Real("place_snapped", {16, 16}, caller), 0);
    EXPECT_EQ(Real("place_snapped", {0, 17}, caller), 1);
    caller->SetPosition(32.002f, 17);
    // Now x is 0.002 from the grid line, just beyond the tolerance.
    EXPECT_EQ(Real("place_snapped", {16, 0}, caller), 0);
}

}  // namespace

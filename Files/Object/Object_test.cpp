/*
 * Builds small game data files from JSON, feeds their object chunk to the loader and checks the
 * object table that results: inherited events, collision events spread over descendants, record
 * fields, refusals and event lists. Several tests go through Load and then read the shared table
 * by index, which is the object's position in the JSON array. Others declare objects by hand and
 * have the lists built from those. The last test needs no table and checks the event keys and
 * their map alone.
 */
#include "Files/Object/Object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Object/CollisionSettings.h"
#include "Files/Object/ObjectChunk.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Run/GameFileChunks.h"
#include "tools/gamedata/GameData.h"

namespace {

class Objects : public ObjectWorld {
protected:
    // Builds a file from the OBJT description and hands its object chunk to the loader.
    bool Load(const std::string& objects, int version = 17, std::string* problem = nullptr) {
        std::string json = R"({"chunks": [{"tag": "GEN8", "bytecode_version": )" + std::to_string(version) +
                           R"(}, {"tag": "OBJT", "objects": )" + objects + "}]}";
        std::string error;
        EXPECT_TRUE(GameData_Build(json, m_file, error)) << error;
        m_block = GameFileBlock::Copy(m_file.data(), m_file.size());
        // Stays false when the walk meets no OBJT chunk, so a file without objects counts as not
        // loaded.
        bool loaded = false;
        std::string walk;
        GameFile_ForEachChunk(
            m_block,
            [&](const GameChunk& chunk) {
                // Returning true keeps the walk going; the GEN8 chunk is passed over because the
                // version comes from the argument.
                if (chunk.tag != ChunkTag("OBJT")) return true;
                ChunkReader reader(chunk);
                GameFileInfo info;
                info.bytecodeVersion = version;
                // The loader must run before Failed is asked, since the reader records its failure
                // while it is being read.
                loaded = Object_Load(reader, info) && !reader.Failed();
                if (problem) *problem = reader.Problem();
                return true;
            },
            &walk);
        return loaded;
    }

    // Looks through FindEvent, which also yields inherited events. The object must exist, because
    // its data is dereferenced unchecked.
    static CEvent* Collision(int32_t object, int32_t with) {
        return Object_Data(object)->FindEvent(EVENT_COLLISION, with);
    }

    std::vector<uint8_t> m_file;
    GameFileBlock m_block;
};

// Objects 0 A, 1 X, 2 Y (child of X), 3 Z (child of X), 4 W (child of Z), 5 B (child of A).
const char* kFamily = R"([
    {"name": "A", "events": [{"with": "X", "code_index": 0} %s]},
    {"name": "X"},
    {"name": "Y", "parent": 1},
    {"name": "Z", "parent": 1},
    {"name": "W", "parent": 3},
    {"name": "B", "parent": 0}
])";

// Puts extraEvent in place of the %s behind A's first event. The text must be empty or begin with
// a comma to keep the array valid JSON, and the whole result must fit 1,023 characters or it is
// cut off.
std::string Family(const char* extraEvent) {
    char text[1024];
    std::snprintf(text, sizeof text, kFamily, extraEvent);
    return text;
}

TEST_F(Objects, CollisionEventsReachEveryDescendantOfThePartner) {
    ASSERT_TRUE(Load(Family("")));
    CEvent* withX = Collision(0, 1);
    ASSERT_NE(withX, nullptr);
    // Y and Z are children of X and W is a grandchild. They share the very same event, so the
    // pointers are compared rather than the contents.
    for (int32_t descendant : {2, 3, 4}) EXPECT_EQ(Collision(0, descendant), withX) << descendant;
    // The child of A inherits A's expanded collision events.
    for (int32_t partner : {1, 2, 3, 4}) EXPECT_EQ(Collision(5, partner), withX) << partner;
    // The expansion runs down from the partner and does not mirror the event: X declares nothing,
    // so it has no event with A.
    EXPECT_EQ(Collision(1, 0), nullptr);
    EXPECT_NE(console.text.find("Collision Event time(microsecs)="), std::string::npos);
    EXPECT_TRUE(Object_Prepare());
    EXPECT_NE(console.text.find("Preparing 6 objects:\n"), std::string::npos) << console.text;
}

TEST_F(Objects, ANearerCollisionEventKeepsItsSubtree) {
    // A now has events with both X and Z. W descends from both, but Z is its parent, so W takes
    // Z's event while Y still takes X's.
    ASSERT_TRUE(Load(Family(R"(, {"with": "Z", "code_index": 1})")));
    CEvent* withX = Collision(0, 1);
    CEvent* withZ = Collision(0, 3);
    ASSERT_NE(withZ, withX);
    EXPECT_EQ(Collision(0, 2), withX);
    EXPECT_EQ(Collision(0, 4), withZ);
    EXPECT_EQ(withZ->owner, 0);
}

TEST_F(Objects, EventsAreInheritedFromTheNearestAncestorThatDeclaresThem) {
    ASSERT_TRUE(Load(R"([
        {"name": "grand", "events": [{"type": 3, "code_index": 0}, {"type": 0, "code_index": 1}]},
        {"name": "parent", "parent": 0, "events": [{"type": 0, "code_index": 2}]},
        {"name": "child", "parent": 1},
        null,
        {"name": "own", "parent": 0, "events": [{"type": 3, "code_index": 3}]}
    ])"));
    // The owner tells where the search ended. For object 2, step passes over the parent, which
    // declares create alone, and ends at 0; create already ends at 1.
    EXPECT_EQ(Object_Data(2)->FindEvent(EVENT_STEP, 0)->owner, 0);
    EXPECT_EQ(Object_Data(2)->FindEvent(EVENT_CREATE, 0)->owner, 1);
    EXPECT_EQ(Object_Data(4)->FindEvent(EVENT_STEP, 0)->owner, 4);
    EXPECT_EQ(Object_Data(2)->FindOwnEvent(EVENT_STEP, 0), nullptr);
    // The null entry keeps its slot: index 3 has no object, the next entry is still 4, and the
    // count of 5 includes the gap.
    EXPECT_FALSE(Object_Exists(3));
    EXPECT_STREQ(Object_Name(3), "<undefined>");
    EXPECT_EQ(Object_Count(), 5);
    EXPECT_TRUE(Object_Data(0)->HasAncestor(-1) == false && Object_Data(2)->HasAncestor(0));
}

TEST_F(Objects, RecordFieldsAndPhysicsFollowTheFormatVersion) {
    const char* objects = R"([{"name": "crate", "sprite": 4, "mask": 2, "depth": -10, "solid": true,
        "visible": false, "persistent": true, "physics": {"uses_physics": true, "shape": 1, "density": 2.5,
        "points": [{"x": 1, "y": 2}, {"x": 3, "y": 4}]}}])";
    ASSERT_TRUE(Load(objects));
    CObject* crate = Object_Data(0);
    EXPECT_STREQ(crate->name, "crate");
    EXPECT_EQ(crate->spriteIndex, 4);
    EXPECT_EQ(crate->maskIndex, 2);
    EXPECT_EQ(crate->depth, -10);
    // Loading may also set the expanded mark, so it is masked out. The visible flag must be
    // missing because the record says false.
    EXPECT_EQ(crate->flags & ~OBJECT_COLLISIONS_EXPANDED, OBJECT_SOLID | OBJECT_PERSISTENT | OBJECT_COLLISIONS_ENABLED);
    EXPECT_TRUE(crate->usesPhysics);
    EXPECT_FLOAT_EQ(crate->physicsDensity, 2.5f);
    ASSERT_EQ(crate->physicsPoints.size(), 2u);
    EXPECT_FLOAT_EQ(crate->physicsPoints[1].y, 4);

    // Below version 6 there is no physics block and the events follow the record at once.
    ASSERT_TRUE(Load(R"([{"name": "old", "events": [{"type": 3, "code_index": 5}]}])", 5));
    EXPECT_FALSE(Object_Data(0)->usesPhysics);
    ASSERT_NE(Object_Data(0)->FindEvent(EVENT_STEP, 0), nullptr);
    EXPECT_EQ(Object_Data(0)->FindEvent(EVENT_STEP, 0)->code->index, 5);
}

TEST_F(Objects, DamagedChunksAreRefusedWithAReason) {
    std::string problem;
    // The parents form a loop, 0 to 1 and back to 0, which a walk up the ancestors would never
    // leave.
    EXPECT_FALSE(Load(R"([{"name": "a", "parent": 1}, {"name": "b", "parent": 0}])", 17, &problem));
    EXPECT_NE(problem.find("is its own ancestor"), std::string::npos) << problem;

    // An object offset that points past the end of the file.
    ASSERT_TRUE(Load(R"([{"name": "a"}])"));
    // The damage is done to a copy of a file that has just loaded, so a refusal can come from
    // nothing but the changed bytes.
    std::vector<uint8_t> file = m_file;
    for (size_t at = 0; at + 4 <= file.size(); ++at) {
        if (std::memcmp(&file[at], "OBJT", 4) == 0) {
            // Tag, chunk length and object count take four bytes each, so the first object offset
            // starts 12 bytes after the tag. Filling its two low bytes makes it at least 65,535,
            // far beyond this small file.
            file[at + 12] = 0xFF;
            file[at + 13] = 0xFF;
            break;
        }
    }
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    std::string walk;
    bool refused = false;
    GameFile_ForEachChunk(
        block,
        [&](const GameChunk& chunk) {
            if (chunk.tag != ChunkTag("OBJT")) return true;
            ChunkReader reader(chunk);
            // Both signs are required: a false result and a reader that has noted the failure.
            refused = !Object_Load(reader, GameFileInfo{17, true}) && reader.Failed();
            return true;
        },
        &walk);
    EXPECT_TRUE(refused);
}

TEST_F(Objects, EventListsAndCollisionPairs) {
    CObject* a = Declare(0, "a");
    CObject* b = Declare(1, "b");
    // Object c has a as its parent, so it inherits a's alarm and collision events.
    Declare(2, "c", 0);
    a->AddEvent(EVENT_COLLISION, 1, 0);
    b->AddEvent(EVENT_COLLISION, 0, 0);
    a->AddEvent(EVENT_ALARM, 12, 0);
    a->AddEvent(EVENT_ALARM, 13, 0);
    b->AddEvent(EVENT_DRAW, 77, 0);
    Complete();
    // The list holds the declaring object and its heir in index order. Alarm 13 stays unlisted
    // although a has such an event, while draw subtype 77 is listed.
    EXPECT_EQ(Object_EventList(EVENT_ALARM, 12), (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(Object_EventList(EVENT_ALARM, 13).empty());
    EXPECT_EQ(Object_EventList(EVENT_DRAW, 77), (std::vector<int32_t>{1}));
    EXPECT_TRUE(Object_EventList(EVENT_COLLISION, 1).empty());
    // a-b and b-a are one pair; c inherits a's event with b and forms its own.
    ASSERT_EQ(Object_CollisionPairs().size(), 2u);
    EXPECT_EQ(Object_CollisionPairs()[0].first, 0);
    EXPECT_EQ(Object_CollisionPairs()[0].second, 1);
    EXPECT_EQ(Object_CollisionPairs()[1].first, 1);
    EXPECT_EQ(Object_CollisionPairs()[1].second, 2);
    EXPECT_TRUE(a->flags & OBJECT_HAS_COLLISIONS);

    // With the tree in use and nothing forcing them, no pairs are listed but the flags are set.
    g_ObjectListSettings.forcePairs = false;
    // The switch is global, so it is on just for the rebuild. The checks below read the lists and
    // flags that the rebuild left behind.
    g_CollisionTreeEnabled = true;
    Object_RebuildEventLists();
    g_CollisionTreeEnabled = false;
    EXPECT_TRUE(Object_CollisionPairs().empty());
    EXPECT_TRUE(Object_Data(2)->flags & OBJECT_HAS_COLLISIONS);
}

TEST_F(Objects, AddedObjectsTakeTheNextIndexAndFindIsExact) {
    Declare(0, "Player");
    Declare(3, "player");
    Object_SetCount(100);
    // The next index follows the count, not the highest object declared: with a count of 100 the
    // new object is 100, although 3 was the last one in use.
    EXPECT_EQ(Object_Add(), 100);
    EXPECT_STREQ(Object_Name(100), "__newobject100");
    EXPECT_EQ(Object_Find("player"), 3);
    EXPECT_EQ(Object_Find("PLAYER"), -1);
    EXPECT_EQ(Object_Find("__newobject100"), 100);
}

// The hash of the event map must spread keys that differ only in the kind word.
TEST(EventKeys, KeysKeepKindAndSignedSubtype) {
    for (int32_t kind : {0, 4, 14}) {
        // A negative subtype must not spill into the kind when both are packed into one 64-bit
        // key.
        for (int32_t sub : {0, 1, -1, 255, 100000}) {
            int64_t key = EventKey(kind, sub);
            EXPECT_EQ(EventKey_Kind(key), kind);
            EXPECT_EQ(EventKey_Subtype(key), sub);
        }
    }
    EventMap map(8);
    for (int32_t kind = 0; kind < 15; ++kind) {
        // 15 kinds times the 42 subtypes from -2 to 39 give 630 distinct keys. The pointer is a
        // dummy that is stored but not dereferenced here.
        for (int32_t sub = -2; sub < 40; ++sub) map.Insert(EventKey(kind, sub), reinterpret_cast<CEvent*>(intptr_t{1}));
    }
    EXPECT_EQ(map.count, 15 * 42);
    EXPECT_GE(map.FindIndex(EventKey(14, -2)), 0);
    // Subtype 40 is one past the last inserted, and a missing key gives a negative index.
    EXPECT_LT(map.FindIndex(EventKey(14, 40)), 0);
}

}  // namespace

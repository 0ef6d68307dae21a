// The ds_map_ built-ins: adding, setting and replacing pairs, nesting lists and maps with their
// index checks, iteration, the lock discipline, and the map-filling entry points.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Files/Base/ErrorHooks.h"
#include "Files/DataStructures/DsBuiltinTesting.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/Function_DsMap.h"

namespace {

// Runs the map built-ins by name and checks their results, their console reports and, through
// DsMap_Find, the stored kinds and bucket counts that scripts cannot read. The later tests go
// beyond single calls: one starts threads from inside an error dialog to show that the lock is
// released while a report waits, and one calls the C++ entry points directly. Expected messages
// that contain an index rely on the first map taking slot 0.
class MapBuiltinsTest : public DsBuiltinTest {
protected:
    double NewMap() { return CallReal("ds_map_create"); }
    double Find(double map, ScriptValue key) { return CallReal("ds_map_find_value", {N(map), std::move(key)}); }
};

TEST_F(MapBuiltinsTest, AddKeepsAnExistingKeySetAndReplaceOverwrite) {
    const double map = NewMap();
    // Add answers 1 when it stored the pair and 0 when the key was already there, in which case
    // the old value 1 stays.
    EXPECT_EQ(CallReal("ds_map_add", {N(map), S("k"), N(1)}), 1);
    EXPECT_EQ(CallReal("ds_map_add", {N(map), S("k"), N(2)}), 0);
    EXPECT_EQ(Find(map, S("k")), 1);
    Call("ds_map_set", {N(map), S("k"), N(3)});
    EXPECT_EQ(Find(map, S("k")), 3);
    EXPECT_EQ(CallReal("ds_map_replace", {N(map), S("new"), N(4)}), 0);  // added
    EXPECT_EQ(CallReal("ds_map_replace", {N(map), S("new"), N(5)}), 1);  // replaced
    EXPECT_EQ(Find(map, S("new")), 5);
    // Only two keys were used, k and new, so overwriting must not have left duplicate entries
    // behind.
    EXPECT_EQ(CallReal("ds_map_size", {N(map)}), 2);
}

TEST_F(MapBuiltinsTest, PreAndPostSetters) {
    const double map = NewMap();
    Call("ds_map_set", {N(map), S("k"), N(1)});
    EXPECT_EQ(CallReal("ds_map_set_post", {N(map), S("k"), N(2)}), 1);
    // A new key has no old value to answer, so the post form gives back the value just stored, 2.
    EXPECT_EQ(CallReal("ds_map_set_post", {N(map), S("fresh"), N(2)}), 2);
    EXPECT_EQ(CallReal("ds_map_set_pre", {N(map), S("k"), N(6)}), 6);
    EXPECT_EQ(Find(map, S("k")), 6);
    EXPECT_EQ(CallReal("ds_map_set_pre", {N(-1), S("k"), N(8)}), 8);  // reported, value returned
    EXPECT_EQ(Printed("Data structure with index does not exist."), 1u);
}

TEST_F(MapBuiltinsTest, AddListAcceptsOnlyAPlainRealNamingALiveList) {
    const double map = NewMap();
    const double list = CallReal("ds_list_create");
    struct Case {
        const char* what;
        ScriptValue index;
    } refused[] = {
        {"an int32 index", ScriptValue::Int32(static_cast<int32_t>(list))},
        {"a string index", S("0")},
        {"a dead index", N(list + 5)},
        {"a negative index", N(-1)},
    };
    for (Case& c : refused) {
        // Clearing the captured text makes the expected count of 1 apply to this case alone.
        console.text.clear();
        EXPECT_EQ(CallReal("ds_map_add_list", {N(map), S("k"), c.index}), 0) << c.what;
        EXPECT_EQ(Printed("Invalid list index for value"), 1u) << c.what;
        ScriptValue_Free(&c.index);
    }
    EXPECT_EQ(CallReal("ds_map_size", {N(map)}), 0);

    EXPECT_EQ(CallReal("ds_map_add_list", {N(map), S("k"), N(list)}), 1);
    // AddNested overwrites the whole kind word with the mark. That loses nothing, since a plain
    // real has kind word 0.
    EXPECT_EQ(DsMap_Find(static_cast<int32_t>(map))->FindEntry(S("k"))->value.kind, KIND_MARK_LIST);
    ScriptValue read = Call("ds_map_find_value", {N(map), S("k")});
    EXPECT_EQ(read.kind, static_cast<uint32_t>(VALUE_REAL));  // no mark in what scripts read

    Call("ds_map_destroy", {N(map)});
    EXPECT_EQ(CallReal("ds_exists", {N(list), N(2)}), 0);  // owned, so destroyed with the map
}

TEST_F(MapBuiltinsTest, ReplaceListAcceptsAnyNumericIndex) {
    const double map = NewMap();
    const double list = CallReal("ds_list_create");
    // The 0 here means the key was new and the pair was added, not that the call failed. The next
    // check proves the value was stored, with its int32 kind kept beside the mark.
    EXPECT_EQ(CallReal("ds_map_replace_list", {N(map), S("k"), ScriptValue::Int32(static_cast<int32_t>(list))}), 0);
    EXPECT_EQ(DsMap_Find(static_cast<int32_t>(map))->FindEntry(S("k"))->value.kind, VALUE_INT32 | KIND_MARK_LIST);
    // This 0 is a refusal instead, and only the printed message tells the two apart.
    EXPECT_EQ(CallReal("ds_map_replace_list", {N(map), S("k"), N(list + 3)}), 0);
    EXPECT_EQ(Printed("Invalid list index for value"), 1u);
}

TEST_F(MapBuiltinsTest, AMapNeverNestsItself) {
    const double map = NewMap();
    // The map's index names a live map, so the validity check alone would let it through; the
    // comparison with the map's own index is what stops it. Accepting it would make the map own
    // itself.
    EXPECT_EQ(CallReal("ds_map_replace_map", {N(map), S("k"), N(map)}), 0);
    EXPECT_EQ(Printed("Unable to use same map for replace"), 1u);
    EXPECT_EQ(CallReal("ds_map_add_map", {N(map), S("k"), N(map)}), 0);
    EXPECT_EQ(CallReal("ds_map_size", {N(map)}), 0);

    const double other = NewMap();
    EXPECT_EQ(CallReal("ds_map_add_map", {N(map), S("k"), N(other)}), 1);
    // The key k already exists here, but index other + 9 names no live map, so the call is refused
    // before Replace is reached.
    EXPECT_EQ(CallReal("ds_map_replace_map", {N(map), S("k"), N(other + 9)}), 0);
    EXPECT_EQ(Printed("Invalid map index for value"), 1u);
}

TEST_F(MapBuiltinsTest, IterationAnswersUndefinedAtEitherEnd) {
    const double map = NewMap();
    EXPECT_TRUE(Call("ds_map_find_first", {N(map)}).IsUndefined());
    EXPECT_TRUE(Call("ds_map_find_last", {N(map)}).IsUndefined());
    Call("ds_map_add", {N(map), S("a"), N(1)});
    Call("ds_map_add", {N(map), N(2), N(2)});
    // The order of the two keys is left open, so the test finds out which came first. The text is
    // copied out before the key is freed, and a key that is not a string must be the number 2.
    const std::string first = [&] {
        ScriptValue key = Call("ds_map_find_first", {N(map)});
        std::string text = key.IsString() ? TextOf(&key) : "2";
        ScriptValue_Free(&key);
        return text;
    }();
    // Starting from the first key, one step must reach the other key and a second step must run
    // off the end.
    ScriptValue second = Call("ds_map_find_next", {N(map), first == "a" ? S("a") : N(2)});
    EXPECT_FALSE(second.IsUndefined());
    EXPECT_TRUE(Call("ds_map_find_next", {N(map), second}).IsUndefined());
    ScriptValue_Free(&second);
    EXPECT_EQ(Printed("ERROR!!!"), 0u);
}

TEST_F(MapBuiltinsTest, CreateTakesAnOptionalBucketCount) {
    const double map = CallReal("ds_map_create", {N(16)});
    EXPECT_EQ(DsMap_Find(static_cast<int32_t>(map))->BucketCount(), 16);
    const double plain = CallReal("ds_map_create");
    EXPECT_EQ(DsMap_Find(static_cast<int32_t>(plain))->BucketCount(), 256);
    const double refused = CallReal("ds_map_create", {N(-4)});  // no defined meaning: the default
    EXPECT_EQ(DsMap_Find(static_cast<int32_t>(refused))->BucketCount(), 256);
}

TEST_F(MapBuiltinsTest, CopyAndClearAndTextRoundTrip) {
    const double map = NewMap();
    Call("ds_map_add", {N(map), S("a"), N(1)});
    const double copy = NewMap();
    Call("ds_map_copy", {N(copy), N(map)});
    // Clearing the source after the copy shows that the copy holds pairs of its own.
    Call("ds_map_clear", {N(map)});
    EXPECT_EQ(CallReal("ds_map_empty", {N(map)}), 1);
    EXPECT_EQ(Find(copy, S("a")), 1);
    const std::string text = CallText("ds_map_write", {N(copy)});
    // The trailing 1 is the legacy argument, which F_DsMapRead reads and ignores, so the text must
    // load as usual.
    Call("ds_map_read", {N(map), S(text.c_str()), N(1)});
    EXPECT_EQ(Find(map, S("a")), 1);
    EXPECT_EQ(CallReal("ds_map_exists", {N(map), S("b")}), 0);
    Call("ds_map_delete", {N(map), S("a")});
    EXPECT_EQ(CallReal("ds_map_exists", {N(map), S("a")}), 0);
}

// While an error dialog waits for the user, a worker thread can still build its result map.
TEST_F(MapBuiltinsTest, TheDsMutexIsFreeWhileAnErrorDialogWaits) {
    // These are static because the hook below is a lambda without captures, which cannot use
    // ordinary locals of the test.
    static std::vector<std::thread> workers;
    static std::atomic<int> finishedWhileWaiting{0};
    finishedWhileWaiting = 0;
    const ErrorHooks saved = g_ErrorHooks;
    g_Headless = false;
    g_ShowErrorDialogs = true;
    g_ErrorHooks.showErrorForm = [](const ErrorForm&) {
        // The flag is shared with the worker because the hook may give up and return while the
        // worker is still blocked; a local flag would be gone when the worker sets it.
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers.emplace_back([done] {
            DsMap_Create();
            *done = true;
        });
        // The wait is bounded so that a lock still held shows up as a failed count below, not as a
        // test that hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!*done && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        if (*done) ++finishedWhileWaiting;
        return 0;  // continue
    };
    // Two kinds of report are covered: a map index that does not exist, and a live map given a bad
    // list index. Each opens one dialog, so the hook should count 2.
    Call("ds_map_add", {N(-1), S("k"), N(1)});
    Call("ds_map_add_list", {N(NewMap()), S("k"), N(77)});
    g_ErrorHooks = saved;
    g_Headless = true;
    for (std::thread& worker : workers) worker.join();  // a blocked worker ends once the lock is free
    workers.clear();
    EXPECT_EQ(finishedWhileWaiting, 2);
    EXPECT_EQ(Printed("ERROR!!!"), 2u);
}

TEST_F(MapBuiltinsTest, EntryPointsForOtherSubsystems) {
    const auto map = static_cast<int32_t>(NewMap());
    // Like ds_map_add, these keep the first value: the second call answers false and ip still
    // reads 127.0.0.1.
    EXPECT_TRUE(DsMap_AddString(map, "ip", "127.0.0.1"));
    EXPECT_FALSE(DsMap_AddString(map, "ip", "again"));
    EXPECT_TRUE(DsMap_AddReal(map, "port", 80));
    EXPECT_EQ(CallText("ds_map_find_value", {N(map), S("ip")}), "127.0.0.1");
    EXPECT_EQ(Find(map, S("port")), 80);
    // A map destroyed meanwhile is not written into.
    EXPECT_FALSE(DsMap_AddString(map + 1, "ip", "x"));
    EXPECT_FALSE(DsMap_AddReal(-1, "port", 1));

    EXPECT_TRUE(DsMap_Add(map, S("k"), N(1)));
    EXPECT_FALSE(DsMap_Add(map, S("k"), N(2)));
    OutputConsole = ReleaseConsole;  // the fatal report must reach standard output
    // DsMap_AddString answers a missing map with a quiet false, while DsMap_Add treats it as
    // fatal. With the map in slot 0, map + 1 gives the index 1 in the message.
    EXPECT_FATAL(DsMap_Add(map + 1, S("k"), N(1)), "Data structure with index 1, does not exist");
}

}  // namespace

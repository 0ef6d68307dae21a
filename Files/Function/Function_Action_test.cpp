// The action library on a small object world: the direction grid, the relative flag, lives and
// their event, the dice, the private particle slots and the web page through a recording browser.
#include "Files/Function/Function_Action.h"

#include <gtest/gtest.h>

#include "Files/Function/ActionTesting.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/ScriptValue.h"
#include "Files/OS/OS_Url.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Support/Support_Random.h"
#include "host/os/Os.h"
#include "tests/support/ScopedEnvironment.h"
#include "Files/OS/OS_Module.h"

namespace fs = std::filesystem;

namespace {

// Builds a string argument for Act, which takes its arguments as script values.
ScriptValue Text(const char* text) {
    ScriptValue value;
    ScriptValue_SetString(&value, text);
    return value;
}
class Actions : public ObjectWorld {
protected:
    void SetUp() override {
        // The reset comes first, so it cannot undo the object and instance that are set up below
        // it.
        Runner_ResetAll();
        ObjectWorld::SetUp();
        Declare(0, "obj_thing");
        Complete();
        self = Place(0);
        // The starting point (5, 5) is the base for the relative checks: an offset of (10, 0) must
        // end at (15, 5).
        self->SetPosition(5, 5);
    }
    void TearDown() override {
        ParticleSystem_DestroyAll();
        ParticleType_DestroyAll();
        ObjectWorld::TearDown();
    }
    CInstance* self = nullptr;
};

TEST_F(Actions, RegisteredNamesAreUniqueAndEndWithTheRelativeFlag) {
    std::vector<std::string> names;
    for (const BuiltinRow& row : Action_Builtins) {
        // rfind with start position 0 can match only at the very beginning, so a result of 0 means
        // that the name has the prefix.
        EXPECT_EQ(std::string(row.name).rfind("action_", 0), 0u) << row.name;
        for (const std::string& seen : names) EXPECT_NE(seen, row.name);
        names.push_back(row.name);
    }
    EXPECT_EQ(names.front(), "action_move");
    EXPECT_EQ(names.back(), "action_set_relative");
}

// The grid: cell 4 stops, a grid of no '1' changes nothing (speed included), and a text that is
// not 9 characters is refused.
TEST_F(Actions, MoveReadsItsDirectionGrid) {
    // Directions are given in degrees. Cell 1 gives 270 and cell 7 gives 90, so the text lists the
    // grid from its bottom row up. The rows that expect 90 and 2 expect the starting values to be
    // left alone, while a chosen direction takes its speed, 4, from the second argument.
    const struct {
        const char* grid;
        float direction, speed;
        bool error;
    } cases[] = {
        {"000010000", 0, 0, false},  {"000000000", 90, 2, false},  {"00000100", 90, 2, true},
        {"0000000001", 90, 2, true}, {"010000000", 270, 4, false}, {"000000010", 90, 4, false},
    };
    for (const auto& c : cases) {
        // Set again for each case, so that "unchanged" is measured from 90 and 2 and not from what
        // the previous grid left behind.
        self->SetDirection(90);
        self->SetSpeed(2);
        g_LastError.clear();
        Act("action_move", {Text(c.grid), N(4)}, self);
        EXPECT_FLOAT_EQ(self->direction, c.direction) << c.grid;
        EXPECT_FLOAT_EQ(self->speed, c.speed) << c.grid;
        // Compares presence with the expected flag, so an error that should not be there fails the
        // case as well as a missing one.
        EXPECT_EQ(g_LastError.find("Wrong argument to action_move().") != std::string::npos, c.error) << c.grid;
    }
}

TEST_F(Actions, TheRelativeFlagOffsetsUntilTheNextEventStarts) {
    Act("action_set_relative", {N(1)}, self);
    Act("action_move_to", {N(10), N(0)}, self);
    EXPECT_FLOAT_EQ(self->x, 15);
    EXPECT_FLOAT_EQ(self->y, 5);
    // An alarm that is off takes the plain value; a running one adds to it.
    self->SetAlarm(0, -1);
    Act("action_set_alarm", {N(30), N(0)}, self);
    EXPECT_EQ(self->GetAlarm(0), 30);
    // The flag is still on from the start of the test: 30 + 5 = 35.
    Act("action_set_alarm", {N(5), N(0)}, self);
    EXPECT_EQ(self->GetAlarm(0), 35);

    Object_Data(0)->AddEvent(EVENT_STEP, 0, 0);
    Complete();
    // Starts as true, so the test also fails if the event body never runs.
    bool seenInEvent = true;
    BodyOf(0) = [&](CInstance*, CInstance*) { seenInEvent = g_ArgumentRelative; };
    Instance_PerformEvent(self, self, EVENT_STEP, 0);
    EXPECT_FALSE(seenInEvent);
    // Cleared by hand, so the last move does not depend on what the event left in the flag. A
    // relative move from 15 would give 25 instead of 10.
    g_ArgumentRelative = false;
    Act("action_move_to", {N(10), N(0)}, self);
    EXPECT_FLOAT_EQ(self->x, 10) << "absolute again";
}

// Losing the last life runs the no-more-lives event once; being at none already runs nothing.
TEST_F(Actions, SetLifeRunsTheNoMoreLivesEventOnlyOnTheWayDown) {
    Object_Data(0)->AddEvent(EVENT_OTHER, 6, 0);
    Complete();
    int runs = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) { ++runs; };
    // The event needs a count above 0 before and one of 0 or less after. 3 with a relative -3
    // reaches 0 and runs it once; 1 with a relative 2 rises to 3 and runs nothing; -1 set to -5
    // falls further but was already below the line.
    const struct {
        int32_t before;
        double value;
        bool relative;
        int32_t after;
        int runs;
    } cases[] = {
        {3, 0, false, 0, 1}, {0, 0, false, 0, 0}, {3, -3, true, 0, 1}, {1, 2, true, 3, 0}, {-1, -5, false, -5, 0}};
    for (const auto& c : cases) {
        runs = 0;
        g_GameValues.lives = c.before;
        g_ArgumentRelative = c.relative;
        Act("action_set_life", {N(c.value)}, self);
        g_ArgumentRelative = false;
        EXPECT_EQ(g_GameValues.lives, c.after) << c.before << " " << c.value;
        EXPECT_EQ(runs, c.runs) << c.before << " " << c.value;
    }
}

TEST_F(Actions, DiceOfOneSideOrLessAlwaysComeTrue) {
    // A fixed seed makes the throws repeatable, so the bounds below cannot fail by chance on some
    // runs only.
    Random_SetSeed(7);
    int trues = 0;
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(Act("action_if_dice", {N(1)}).real, 1);
        EXPECT_EQ(Act("action_if_dice", {N(0.5)}).real, 1);
        trues += Act("action_if_dice", {N(6)}).real == 1 ? 1 : 0;
    }
    // 300 throws of a six-sided die should come true about 50 times; the bounds leave wide room on
    // both sides.
    EXPECT_GT(trues, 20);
    EXPECT_LT(trues, 100) << "about one in six";
}

TEST_F(Actions, ParticleSlotsMakeTheirTypesAndEmittersOnFirstUse) {
    Act("action_partsyst_create", {N(0)});
    ASSERT_NE(g_ActionParticles.system, -1);
    for (int i = 0; i < ActionParticles::kSlots; ++i) {
        // Creating the system turns the slots to -1, which marks a slot whose type or emitter has
        // not been made yet.
        EXPECT_EQ(g_ActionParticles.types[i], -1);
        EXPECT_EQ(g_ActionParticles.emitters[i], -1);
    }
    g_LastError.clear();
    // A burst does not make a missing emitter: slot 0 is still -1, so the call reports an error.
    Act("action_partemit_burst", {N(0), N(0), N(5)});
    EXPECT_NE(g_LastError.find("The particle emitter must first be created."), std::string::npos);

    // Slots outside 0..15 do nothing at all.
    const int32_t types = ParticleType_Count();
    g_LastError.clear();
    // -1 and 16 lie just outside the range on either side, and 1e9 lies far beyond it.
    for (double slot : {-1.0, 16.0, 1e9}) {
        Act("action_parttype_life", {N(slot), N(10), N(20)});
        Act("action_partemit_create", {N(slot), N(0), N(0), N(10), N(0), N(10)});
        Act("action_partemit_burst", {N(slot), N(0), N(5)});
        // Emitter slot 0 is still empty, which by itself reports the error seen above. Silence
        // here means that the type slot is range-checked before the emitter is looked up.
        Act("action_partemit_burst", {N(0), N(slot), N(5)});
    }
    EXPECT_EQ(ParticleType_Count(), types);
    EXPECT_EQ(g_LastError, "");

    // This first use of slot 3 makes its particle type, which the bursts below name as their
    // second argument.
    Act("action_parttype_life", {N(3), N(50), N(50)});
    Act("action_partemit_create", {N(2), N(0), N(0), N(10), N(0), N(10)});
    Act("action_partemit_burst", {N(2), N(3), N(5)});
    EXPECT_EQ(ParticleSystem_CountParticles(g_ActionParticles.system), 5);

    // A destroyed emitter leaves its slot empty, so the next create makes a working one.
    Act("action_partemit_destroy", {N(2)});
    EXPECT_EQ(g_ActionParticles.emitters[2], -1);
    Act("action_partemit_create", {N(2), N(0), N(0), N(10), N(0), N(10)});
    Act("action_partemit_burst", {N(2), N(3), N(4)});
    // The 5 particles of the first burst outlive their emitter, so the 4 new ones bring the count
    // to 9.
    EXPECT_EQ(ParticleSystem_CountParticles(g_ActionParticles.system), 9);
}

// A recording "xdg-open" first on the search path writes its argument count and arguments.
class ActionWebpage : public Actions {
protected:
    void SetUp() override {
        Actions::SetUp();
        // The process id keeps test runs going on at the same time out of each other's directory.
        dir = fs::temp_directory_path() / ("action_web_" + std::to_string(HostOs_ProcessId()));
        fs::create_directories(dir);
        // The script writes to a .part file and renames it at the end, so once the record exists
        // it is complete. The temporary stream closes at the end of this statement, before the
        // script can be started.
        std::ofstream(dir / "xdg-open")
            << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >> \"$RECORD.part\"\n"
               "mv \"$RECORD.part\" \"$RECORD\"\n";
        fs::permissions(dir / "xdg-open", fs::perms::owner_all);
        record = dir / "record.txt";
        // The old search path stays behind the new directory because the script itself still needs
        // to find mv.
        path = std::make_unique<ScopedEnvironment>("PATH", (dir.string() + ":" + std::getenv("PATH")).c_str());
        recordVariable = std::make_unique<ScopedEnvironment>("RECORD", record.c_str());
    }
    void TearDown() override {
        path.reset();
        recordVariable.reset();
        OS_Reset();
        fs::remove_all(dir);
        Actions::TearDown();
    }
    // The browser runs as a process of its own, so the record is polled for. After 60 seconds
    // without one the result is an empty text, which fails the comparison instead of hanging the
    // test.
    std::string Recorded() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::ifstream file(record);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    fs::path dir, record;
    // Held by pointer so that the overrides can begin in SetUp and end in TearDown, before the
    // directory is removed.
    std::unique_ptr<ScopedEnvironment> path, recordVariable;
};

TEST_F(ActionWebpage, TheAddressIsTheBrowsersOneArgument) {
    g_LastError.clear();
    Act("action_webpage", {Text("https://example.org/a b;$(touch x)")});
    // The leading 1 is the argument count: the space, the semicolon and the $( ) arrive as plain
    // characters of a single argument.
    EXPECT_EQ(Recorded(), "1\nhttps://example.org/a b;$(touch x)\n");
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_EQ(g_LastError, "");
}

TEST_F(ActionWebpage, RefusedOrUnstartableAddressesReportTheFailure) {
    for (const char* url : {"file:///etc/passwd", "https://example.org/\n-x", "", "/bin/sh"}) {
        g_LastError.clear();
        Act("action_webpage", {Text(url)});
        EXPECT_NE(g_LastError.find("Failed to open the webpage."), std::string::npos) << url;
    }
    // The search path is now this directory alone, so an xdg-open installed on the machine cannot
    // step in once the recording one is removed. The address below is well formed, which leaves
    // the failed start as the cause of the error.
    ScopedEnvironment empty("PATH", dir.c_str());
    fs::remove(dir / "xdg-open");
    g_LastError.clear();
    Act("action_webpage", {Text("https://example.org")});
    EXPECT_NE(g_LastError.find("Failed to open the webpage."), std::string::npos);
    // Nothing in this test deletes the record, so the check covers the addresses refused in the
    // loop too.
    EXPECT_FALSE(fs::exists(record)) << "no browser was started";
}

}  // namespace

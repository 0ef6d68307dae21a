// Pads on the platform's virtual devices: a game controller and a plain joystick attached and
// detached during a run, read through the script built-ins.
#include "Files/IO/Gamepad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/IO/Function_Gamepad.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Runner/ModuleReset.h"
#include "host/input/Gamepads.h"

namespace {

// Platform controller axes and buttons of a virtual controller.
constexpr int kLeftX = 0, kLeftY = 1, kLeftTrigger = 4;
constexpr int kButtonA = 0;

// The raw axis value that gives a trigger reading of n / 256 (triggers span the whole axis).
int16_t TriggerAt(int n) { return static_cast<int16_t>(2 * n * 128 - 32768); }

// Returns one entry of an event map as text. A real is cut to a whole number, so pad_index 0 reads
// as "0"; a missing map or key gives a marker in brackets, which then shows up in the failed
// comparison.
std::string PadMapText(int32_t map, const char* key) {
    CDS_Map* found = DsMap_Find(map);
    if (!found) return "(no map)";
    ScriptValue name;
    ScriptValue_SetString(&name, key);
    DsMapEntry* entry = found->FindEntry(name);
    ScriptValue_Free(&name);
    if (!entry) return "(no key)";
    if (entry->value.kind == VALUE_REAL) return std::to_string(static_cast<int>(entry->value.real));
    return ScriptValue_GetCString(&entry->value);
}

// Object 0 has one instance that listens for the async system event and logs each one as text such
// as "gamepad discovered 0". Tests attach virtual devices, let the pads rescan or poll, then read
// the result through the rows of the built-in table.
class Pads : public ObjectWorld {
protected:
    void SetUp() override {
        Runner_ResetAll();
        ObjectWorld::SetUp();
        ASSERT_TRUE(HostPads_Init());
        CObject* listener = Declare(0, "obj_pads");
        listener->AddEvent(EVENT_OTHER, kAsyncSystem, 0);
        Complete();
        Place(0);
        BodyOf(0) = [this](CInstance*, CInstance*) {
            events.push_back(PadMapText(Async_CurrentMap(), "event_type") + " " +
                             PadMapText(Async_CurrentMap(), "pad_index"));
        };
    }
    void TearDown() override {
        // Virtual devices belong to the platform, not to the fixture; one left attached could be
        // found by the next test. Detach takes its id off the list, so no device is detached
        // twice.
        for (int64_t id : attached) HostPads_DetachVirtual(id);
        Gamepad_Reset();
        Async_Reset();
        ObjectWorld::TearDown();
    }

    // A joystick gets 4 axes, 12 buttons and 1 hat, the numbers the raw joystick test expects
    // back. The rescan makes the pads notice the device at once, without a poll.
    int64_t Attach(bool controller) {
        const int64_t id = controller ? HostPads_AttachVirtual(true, 0, 0, 0) : HostPads_AttachVirtual(false, 4, 12, 1);
        EXPECT_GE(id, 0);
        attached.push_back(id);
        Gamepad_Rescan();
        return id;
    }
    void Detach(int64_t id) {
        HostPads_DetachVirtual(id);
        std::erase(attached, id);
        Gamepad_Rescan();
    }
    // Clearing first means that a call returns only the events delivered by this run of the queue,
    // in order.
    std::vector<std::string> Delivered() {
        events.clear();
        Async_ProcessRequests();
        return events;
    }

    // Finds the row by name and calls its function with null for both pointers ahead of the
    // argument count, so it suits built-ins that need no calling instance. An unknown name fails
    // the test and yields a default value.
    static ScriptValue Call(const char* name, std::vector<ScriptValue> args) {
        for (const BuiltinRow& row : Gamepad_Builtins) {
            if (std::strcmp(row.name, name) != 0) continue;
            ScriptValue result;
            row.function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
            return result;
        }
        ADD_FAILURE() << "no built-in " << name;
        return {};
    }
    static double Number(const char* name, std::vector<double> values) {
        std::vector<ScriptValue> args;
        for (double v : values) args.push_back(ScriptValue::Real(v));
        ScriptValue result = Call(name, args);
        return result.real;
    }
    static std::string Text(const char* name, std::vector<ScriptValue> args) {
        ScriptValue result = Call(name, std::move(args));
        std::string text = result.IsString() ? ScriptValue_GetCString(&result) : "(not a string)";
        // The text was copied into a std::string above, so it survives clearing the result.
        ScriptValue_Clear(&result);
        return text;
    }
    static ScriptValue Str(const char* text) {
        ScriptValue value;
        ScriptValue_SetString(&value, text);
        return value;
    }

    // Ids still attached; TearDown detaches what a test leaves here.
    std::vector<int64_t> attached;
    std::vector<std::string> events;
};

TEST_F(Pads, TwelveSlotsOrFourWithoutTheJoystickSlots) {
    Gamepad_Init(true);
    // Slots 0..3 are for controllers and 4..11 for joysticks; without the latter, slot 4 is
    // already out of range.
    EXPECT_EQ(Number("gamepad_get_device_count", {}), 12);
    Gamepad_Init(false);
    EXPECT_EQ(Number("gamepad_get_device_count", {}), 4);
    EXPECT_EQ(Text("gamepad_get_guid", {ScriptValue::Real(4)}), "device index out of range");
}

TEST_F(Pads, AControllerFillsSlotZeroAndItsComingAndGoingArePosted) {
    Gamepad_Init(true);
    ASSERT_TRUE(Delivered().empty());
    const int64_t pad = Attach(true);
    EXPECT_EQ(Number("gamepad_is_connected", {0}), 1);
    EXPECT_EQ(Number("gamepad_button_count", {0}), 16);
    EXPECT_EQ(Number("gamepad_axis_count", {0}), 4);
    // A connected controller still answers "none" here, while a joystick slot gives a GUID of 32
    // characters.
    EXPECT_EQ(Text("gamepad_get_guid", {ScriptValue::Real(0)}), "none");
    EXPECT_EQ(Delivered(), std::vector<std::string>{"gamepad discovered 0"});

    Detach(pad);
    EXPECT_EQ(Number("gamepad_is_connected", {0}), 0);
    EXPECT_EQ(Number("gamepad_button_count", {0}), 0);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"gamepad lost 0"});
}

TEST_F(Pads, AJoystickUnpluggedAndPluggedAgainGetsItsSlotBack) {
    Gamepad_Init(true);
    const int64_t first = Attach(false);
    EXPECT_EQ(Number("gamepad_is_connected", {4}), 1);
    EXPECT_EQ(Text("gamepad_get_guid", {ScriptValue::Real(4)}).size(), 32u);
    const int64_t second = Attach(false);
    EXPECT_EQ(Number("gamepad_is_connected", {5}), 1);
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"gamepad discovered 4", "gamepad discovered 5"}));

    // Only slot 4 is freed: the second joystick keeps slot 5, and the next attach goes into the
    // gap instead of on to slot 6.
    Detach(first);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"gamepad lost 4"});
    Attach(false);
    EXPECT_EQ(Number("gamepad_is_connected", {4}), 1);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"gamepad discovered 4"});
    Detach(second);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"gamepad lost 5"});
}

// A restarted game hears of every pad that is still connected.
TEST_F(Pads, ARestartAnnouncesTheConnectedPadsAgain) {
    Gamepad_Init(true);
    Attach(true);
    Attach(false);
    // Drains the two connect events, so the comparison below sees just those of the new
    // announcement.
    Delivered();
    Gamepad_AnnounceConnected();
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"gamepad discovered 0", "gamepad discovered 4"}));
}

TEST_F(Pads, WithoutTheJoystickSlotsAJoystickGetsNoPad) {
    Gamepad_Init(false);
    Attach(false);
    // Both the rescan in Attach and a full poll get the chance to pick the joystick up.
    Gamepad_Poll();
    EXPECT_TRUE(Delivered().empty());
}

// Stick y grows downwards on the device; the script constant reads it the same way.
TEST_F(Pads, TheControllerIsReadInThePadLayout) {
    Gamepad_Init(true);
    const int64_t pad = Attach(true);
    // 16384 / 32768 = 0.5, and kGpAxisLH + 1 is the vertical axis of the same stick.
    HostPads_SetVirtualAxis(pad, kLeftY, 16384);
    HostPads_SetVirtualButton(pad, kButtonA, true);
    Gamepad_Poll();
    EXPECT_NEAR(Number("gamepad_axis_value", {0, kGpAxisLH + 1}), 0.5, 1e-6);
    EXPECT_EQ(Number("gamepad_button_check", {0, kGpFace1}), 1);
    EXPECT_EQ(Number("gamepad_button_check_pressed", {0, kGpFace1}), 1);
    // Pressed and released are differences between two polls: with no change on the device, this
    // second poll ends "pressed" while the button is still held.
    Gamepad_Poll();
    EXPECT_EQ(Number("gamepad_button_check_pressed", {0, kGpFace1}), 0);
    HostPads_SetVirtualButton(pad, kButtonA, false);
    Gamepad_Poll();
    EXPECT_EQ(Number("gamepad_button_check_released", {0, kGpFace1}), 1);
    EXPECT_EQ(Number("gamepad_button_check", {0, kGpFace1}), 0);
}

TEST_F(Pads, TheDeadZoneRescalesWhatIsLeftOfTheAxis) {
    Gamepad_Init(true);
    const int64_t pad = Attach(true);
    Number("gamepad_set_axis_deadzone", {0, 0.25});
    struct Case {
        int16_t raw;
        double expected;
    };
    // With a dead zone of 0.25 the rest is stretched over 0..1: 20480 / 32768 = 0.625, and (0.625
    // - 0.25) / 0.75 = 0.5. The value 6554 is about 0.2, inside the zone, so it reads 0. Divided
    // by 32768, the largest raw value ends at about 0.99996, which the tolerance of 1e-4 admits.
    for (const Case& c : {Case{6554, 0.0}, Case{20480, 0.5}, Case{-20480, -0.5}, Case{32767, 1.0}}) {
        HostPads_SetVirtualAxis(pad, kLeftX, c.raw);
        Gamepad_Poll();
        EXPECT_NEAR(Number("gamepad_axis_value", {0, kGpAxisLH}), c.expected, 1e-4) << c.raw;
    }
    // Outside 0..1 the value stays and the script hears of it.
    Number("gamepad_set_axis_deadzone", {0, 1.5});
    EXPECT_EQ(Number("gamepad_get_axis_deadzone", {0}), 0.25);
    EXPECT_NE(console.text.find("Axis dead zone is outside the accepted range"), std::string::npos);
}

TEST_F(Pads, ATriggerPastHalfWayCountsAsItsButton) {
    Gamepad_Init(true);
    const int64_t pad = Attach(true);
    const int32_t shoulderLB = kGpFace1 + 6;
    // TriggerAt(129) is 2 * 129 * 128 - 32768 = 256, just above the middle of the axis, and reads
    // 129 / 256, about 0.504.
    HostPads_SetVirtualAxis(pad, kLeftTrigger, TriggerAt(129));
    Gamepad_Poll();
    EXPECT_EQ(Number("gamepad_button_check", {0, shoulderLB}), 1);
    EXPECT_NEAR(Number("gamepad_button_value", {0, shoulderLB}), 129.0 / 256, 1e-3);
    // One step below the middle: 127 gives raw -256, a reading of about 0.496, which no longer
    // counts as held.
    HostPads_SetVirtualAxis(pad, kLeftTrigger, TriggerAt(127));
    Gamepad_Poll();
    EXPECT_EQ(Number("gamepad_button_check", {0, shoulderLB}), 0);
}

// While the game window is not active the controller keeps its last values.
TEST_F(Pads, AnInactiveWindowFreezesTheController) {
    Gamepad_Init(true);
    const int64_t pad = Attach(true);
    static bool active = true;
    g_GamepadServices.windowActive = [] { return active; };
    HostPads_SetVirtualButton(pad, kButtonA, true);
    Gamepad_Poll();
    active = false;
    HostPads_SetVirtualButton(pad, kButtonA, false);
    Gamepad_Poll();
    // The device's button is already up; the 1 is what the last active poll left.
    EXPECT_EQ(Number("gamepad_button_check", {0, kGpFace1}), 1);
    // The static outlives the test, so it goes back to its starting value for another run.
    active = true;
}

TEST_F(Pads, AJoystickIsReadRawWithItsHat) {
    Gamepad_Init(true);
    const int64_t stick = Attach(false);
    HostPads_SetVirtualButton(stick, 3, true);
    // Two hat bits at once; the script gets the mask 2 | 4 = 6 unchanged.
    HostPads_SetVirtualHat(stick, 0, 2 | 4);
    Gamepad_Poll();
    EXPECT_EQ(Number("gamepad_button_count", {4}), 12);
    EXPECT_EQ(Number("gamepad_axis_count", {4}), 4);
    EXPECT_EQ(Number("gamepad_hat_count", {4}), 1);
    EXPECT_EQ(Number("gamepad_hat_value", {4, 0}), 6);
    EXPECT_EQ(Number("gamepad_button_check", {4, 3}), 1);
    // On a joystick slot the face buttons are simply the first sixteen.
    EXPECT_EQ(Number("gamepad_button_check", {4, kGpFace1 + 3}), 1);
}

TEST_F(Pads, ATestedMappingRenamesTheJoysticksButtons) {
    Gamepad_Init(true);
    const int64_t stick = Attach(false);
    EXPECT_EQ(Text("gamepad_get_mapping", {ScriptValue::Real(4)}), "no mapping");
    // The mapping goes to the slot it is given for; its GUID text, 0000, does not have to match
    // the joystick's.
    Call("gamepad_test_mapping", {ScriptValue::Real(4), Str("0000,Test pad,a:b3,leftx:a1,platform:Linux")});
    HostPads_SetVirtualButton(stick, 3, true);
    Gamepad_Poll();
    EXPECT_EQ(Number("gamepad_button_check", {4, kGpFace1}), 1);
    // 17 mapped buttons and the 11 raw ones no entry took; 4 mapped axes and the 3 raw ones left.
    EXPECT_EQ(Number("gamepad_button_count", {4}), 17 + 11);
    EXPECT_EQ(Number("gamepad_axis_count", {4}), 4 + 3);
    const std::string mapping = Text("gamepad_get_mapping", {ScriptValue::Real(4)});
    EXPECT_EQ(mapping, "0000,Test pad,platform:linux,a:b3,leftx:a1,");
    Call("gamepad_remove_mapping", {ScriptValue::Real(4)});
    // After this poll the slot is raw again: kGpFace1 means raw button 0, which is up, and the
    // count is the device's 12.
    Gamepad_Poll();
    EXPECT_EQ(Number("gamepad_button_check", {4, kGpFace1}), 0);
    EXPECT_EQ(Number("gamepad_button_count", {4}), 12);
}

// A database line applies to the joysticks that connect after it: the newest line for the GUID on
// this platform, never one for another platform.
TEST_F(Pads, TheNewestMappingForThisPlatformAppliesToPadsThatConnectLater) {
    Gamepad_Init(true);
    // Attached just to learn the GUID that virtual joysticks report, and gone before the lines are
    // added.
    const int64_t probe = Attach(false);
    const std::string guid = Text("gamepad_get_guid", {ScriptValue::Real(4)});
    Detach(probe);
    // The Windows line is the newest of the three, so a search that ignored the platform would
    // pick "Elsewhere" and button 5.
    for (const std::string line : {guid + ",Older,a:b1,platform:Linux,", guid + ",Newer,a:b2,platform:Linux,",
                                   guid + ",Elsewhere,a:b5,platform:Windows,"}) {
        Call("gamepad_add_hardware_mapping_from_string", {Str(line.c_str())});
    }
    const int64_t stick = Attach(false);
    EXPECT_EQ(Text("gamepad_get_description", {ScriptValue::Real(4)}), "Newer");
    HostPads_SetVirtualButton(stick, 2, true);
    Gamepad_Poll();
    EXPECT_EQ(Number("gamepad_button_check", {4, kGpFace1}), 1);
    EXPECT_EQ(Text("gamepad_get_mapping", {ScriptValue::Real(4)}), guid + ",Newer,platform:linux,a:b2,");
}

}  // namespace

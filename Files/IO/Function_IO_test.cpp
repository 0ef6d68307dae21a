// The input built-ins and variables as scripts reach them: by name through the function and
// variable registries, with input injected as window messages and frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueTesting.h"
#include "Files/IO/Function_Gestures.h"
#include "Files/IO/Function_IO.h"
#include "Files/IO/Function_Keyboard.h"
#include "Files/IO/Function_Mouse.h"
#include "Files/IO/Function_VirtualKeys.h"
#include "Files/IO/IO_Gestures.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/IO/InputTestSupport.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Runner/Modules.h"

namespace {

// Real buttons start at 1, so the checks can use 0 for no button and -1 for any button.
constexpr int kLeftButton = 1, kRightButton = 2;

// Every block of the input built-ins, in their group order, once a case (the reset before each case
// empties the table).
void RegisterInputBuiltins() {
    int32_t index = -1;
    // The tables are added together, so finding this one name proves that all of them are in.
    // Adding them again would register each name twice.
    if (Function_Find("keyboard_check", &index)) return;
    for (BuiltinTable table : {Keyboard_Builtins, Mouse_Builtins, KeyboardVirtual_Builtins, IO_ControlBuiltins,
                               Gestures_Builtins, VirtualKeys_Builtins, DeviceMouse_Builtins}) {
        Function_AddTable(table);
    }
}

// Runs a built-in the way a script would: find the index by name, fetch the routine, call it. It
// owns the arguments and clears them after the call, while the result passes to the caller.
ScriptValue Call(const char* name, std::vector<ScriptValue> args = {}) {
    RegisterInputBuiltins();
    int32_t index = -1;
    ScriptValue result;
    if (!Function_Find(name, &index)) {
        // A fatal ASSERT returns without a value, which a function with a result cannot do, so the
        // failure is recorded and an unset result goes back.
        ADD_FAILURE() << "no built-in named " << name;
        return result;
    }
    BuiltinFunction* record = nullptr;
    TRoutine function = nullptr;
    int32_t argumentCount = 0;
    // The declared argument count is fetched but not enforced: the routine is told how many
    // arguments the test really passed.
    Function_GetInfo(index, &record, &function, &argumentCount);
    // Self and other are null, so only built-ins that need no instance can be called this way.
    function(result, nullptr, nullptr, int(args.size()), args.data());
    for (ScriptValue& arg : args) ScriptValue_Clear(&arg);
    return result;
}

ScriptValue CallNumbers(const char* name, const std::vector<double>& numbers) {
    std::vector<ScriptValue> args;
    for (double n : numbers) args.push_back(ScriptValue::Real(n));
    return Call(name, std::move(args));
}

// A built-in that answers a number.
double Real(const char* name, std::vector<double> numbers = {}) {
    ScriptValue result = CallNumbers(name, numbers);
    EXPECT_EQ(result.kind, VALUE_REAL) << name;
    return result.real;
}

// A built-in that only acts: its result stays undefined.
void Act(const char* name, std::vector<double> numbers = {}) {
    ScriptValue result = CallNumbers(name, numbers);
    EXPECT_EQ(result.kind, VALUE_UNDEFINED) << name;
}

ScriptValue ReadVariable(const char* name) {
    ScriptValue out;
    // Built-in variables are read here without an instance and without an array index. If the read
    // fails, the expectation names the variable and the caller gets an unset value.
    EXPECT_TRUE(Variable_GetValue(nullptr, Variable_FindBuiltin(name), ARRAY_INDEX_NONE, &out)) << name;
    return out;
}

std::string VariableText(const char* name) {
    ScriptValue value = ReadVariable(name);
    const char* text = ScriptValue_GetCString(&value);
    // The text is copied before the value is freed. A null pointer is replaced by a marker,
    // because building a std::string from null is undefined, and the marker makes the comparison
    // fail visibly.
    std::string out = text ? text : "<not a string>";
    ScriptValue_Free(&value);
    return out;
}

double VariableReal(const char* name) {
    ScriptValue value = ReadVariable(name);
    EXPECT_EQ(value.kind, VALUE_REAL) << name;
    return value.real;
}

// The answer tells whether the variable accepts writes at all, not whether it changed: an
// out-of-range keyboard_key gives true and keeps its old value, while mouse_x gives false.
bool WriteVariable(const char* name, ScriptValue value) {
    bool written = Variable_SetValue(nullptr, Variable_FindBuiltin(name), ARRAY_INDEX_NONE, &value);
    ScriptValue_Clear(&value);
    return written;
}

// Gives each case fresh input state, built-in variables and gesture settings, so that cases do not
// depend on their order. The function tables are filled later, on the first Call.
class InputBuiltins : public ::testing::Test {
protected:
    void SetUp() override {
        g_Headless = true;
        ResetInput();
        Variable_InitBuiltins(Runner_Modules());
        // The settings are a global that outlives a case, so values stored by an earlier one must
        // be dropped here.
        g_GestureSettings = GestureSettings{};
    }
    void TearDown() override { Variable_FreeBuiltins(); }
};

TEST_F(InputBuiltins, NamesResolveWithTheirArgumentCountsAndAliasesShareOneBody) {
    // Needed here because this case looks names up directly instead of going through Call, which
    // would register them.
    RegisterInputBuiltins();
    struct Entry {
        const char* name;
        int count;
        const char* alias;  // registered for the same body, or null
    } entries[] = {
        {"keyboard_check", 1, nullptr},
        {"keyboard_set_map", 2, nullptr},
        {"keyboard_virtual_show", 4, nullptr},
        {"device_mouse_dbclick_enable", 0, nullptr},
        {"browser_input_capture", 1, nullptr},
        {"gesture_tap_count", 1, nullptr},
        {"gesture_get_tap_count", 0, nullptr},
        {"device_mouse_check_button", 2, "Velunor_MouseCheckButton"},
        {"device_mouse_check_button_pressed", 2, "Velunor_MouseCheckButtonPressed"},
        {"device_mouse_check_button_released", 2, "Velunor_MouseCheckButtonReleased"},
        {"device_mouse_x", 1, "Velunor_MouseX"},
        {"device_mouse_y", 1, "Velunor_MouseY"},
        {"virtual_key_add", 5, "Velunor_AddVirtualKey"},
        {"virtual_key_delete", 1, "Velunor_DeleteVirtualKey"},
        {"virtual_key_show", 1, "Velunor_ShowVirtualKey"},
        {"virtual_key_hide", 1, "Velunor_HideVirtualKey"},
    };
    for (const Entry& e : entries) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(e.name, &index)) << e.name;
        const BuiltinFunction* record = Function_Record(index);
        EXPECT_EQ(record->argumentCount, e.count) << e.name;
        if (!e.alias) continue;
        int32_t aliasIndex = -1;
        ASSERT_TRUE(Function_Find(e.alias, &aliasIndex)) << e.alias;
        // Equal function pointers show that both names run the very same routine, not merely two
        // that behave alike.
        EXPECT_EQ(Function_Record(aliasIndex)->function, record->function) << e.alias;
        EXPECT_EQ(Function_Record(aliasIndex)->argumentCount, e.count) << e.alias;
    }
}

TEST_F(InputBuiltins, KeyPressedAndReleasedWithinOneFrameReadsAsBothEdgesButNotHeld) {
    Key('A', true);
    // No frame lies between the press and the release, so both must be remembered until Frame
    // makes them visible together.
    Key('A', false);
    Frame();
    EXPECT_EQ(Real("keyboard_check_pressed", {'A'}), 1);
    EXPECT_EQ(Real("keyboard_check_released", {'A'}), 1);
    EXPECT_EQ(Real("keyboard_check", {'A'}), 0);
    // The special codes: a key went down this frame (vk_anykey), none is held (vk_nokey).
    EXPECT_EQ(Real("keyboard_check_pressed", {1}), 1);
    EXPECT_EQ(Real("keyboard_check", {0}), 1);
    // A frame without new messages: edges last for one frame only, so both must now be gone.
    Frame();
    EXPECT_EQ(Real("keyboard_check_pressed", {'A'}), 0);
    EXPECT_EQ(Real("keyboard_check_released", {'A'}), 0);
}

TEST_F(InputBuiltins, KeyMapRenamesIncomingKeysUntilUnset) {
    Act("keyboard_set_map", {37, 65});
    EXPECT_EQ(Real("keyboard_get_map", {37}), 65);
    // A code outside the key range has no map entry and comes back unchanged.
    EXPECT_EQ(Real("keyboard_get_map", {300}), 300);
    Key(37, true);
    Frame();
    // The physical key 37 counts as 65 alone; it does not show under both codes.
    EXPECT_EQ(Real("keyboard_check", {65}), 1);
    EXPECT_EQ(Real("keyboard_check", {37}), 0);
    Key(37, false);
    Act("keyboard_unset_map");
    EXPECT_EQ(Real("keyboard_get_map", {37}), 37);
}

TEST_F(InputBuiltins, SynthesisedKeyArrivesWithTheNextPumpAndClearsRemoveIt) {
    // This only queues a message. Without the pump in the next step, the frame would have nothing
    // to show.
    Act("keyboard_key_press", {'K'});
    Act("io_handle");  // pumps the synthesised message into the pending state
    Frame();
    EXPECT_EQ(Real("keyboard_check_pressed", {'K'}), 1);
    EXPECT_EQ(VariableReal("keyboard_lastkey"), 'K');
    Act("keyboard_clear", {'K'});
    // The clear takes effect at once, before another frame runs.
    EXPECT_EQ(Real("keyboard_check", {'K'}), 0);
    Frame();
    EXPECT_EQ(Real("keyboard_check", {'K'}), 0);  // cleared on the pending side too

    // Characters and keys are separate messages: the two characters build keyboard_string, and the
    // key sets the key state, so io_clear has both kinds to remove.
    Char('h');
    Char('i');
    Key('J', true);
    Frame();
    EXPECT_EQ(VariableText("keyboard_string"), "hi");
    Act("io_clear");
    EXPECT_EQ(VariableText("keyboard_string"), "");
    EXPECT_EQ(Real("keyboard_check", {'J'}), 0);
    // The last key is reset as well, although keyboard_lastkey otherwise outlives the frame of its
    // press.
    EXPECT_EQ(VariableReal("keyboard_lastkey"), 0);
}

TEST_F(InputBuiltins, KeyboardVariablesReadTheFrameStateAndWriteThroughTheInputLayer) {
    Key('A', true);
    Frame();
    Key('B', true);
    Frame();
    EXPECT_EQ(VariableReal("keyboard_key"), 'B');
    // A is still held underneath, so releasing B must make keyboard_key fall back to A instead of
    // 0.
    Key('B', false);
    Frame();
    EXPECT_EQ(VariableReal("keyboard_key"), 'A');

    EXPECT_TRUE(WriteVariable("keyboard_key", ScriptValue::Real(300)));  // outside 0..255: unchanged
    EXPECT_EQ(VariableReal("keyboard_key"), 'A');
    // A fraction is accepted and reduced to a whole key code, here 66.
    EXPECT_TRUE(WriteVariable("keyboard_key", ScriptValue::Real(66.4)));
    EXPECT_EQ(VariableReal("keyboard_key"), 66);

    EXPECT_TRUE(WriteVariable("keyboard_lastkey", ScriptValue::Real(90)));
    EXPECT_EQ(VariableReal("keyboard_lastkey"), 90);

    Char('x');
    Frame();
    EXPECT_EQ(VariableText("keyboard_lastchar"), "x");
    EXPECT_TRUE(WriteVariable("keyboard_lastchar", ScriptValue::Real(5)));  // not a string: no change
    EXPECT_EQ(VariableText("keyboard_lastchar"), "x");
    EXPECT_TRUE(WriteVariable("keyboard_lastchar", TestString("Qrs")));
    // Only the first character of an assigned string is kept.
    EXPECT_EQ(VariableText("keyboard_lastchar"), "Q");

    // The last letter takes two bytes in UTF-8, so the typed character that follows must land
    // after both of them and not split the letter.
    EXPECT_TRUE(WriteVariable("keyboard_string", TestString("caf\xC3\xA9")));
    Char('!');
    Frame();
    EXPECT_EQ(VariableText("keyboard_string"), "caf\xC3\xA9!");  // typing continues the assigned text
    EXPECT_TRUE(WriteVariable("keyboard_string", ScriptValue::Real(7)));
    // A number empties this variable, whereas the same kind of write leaves keyboard_lastchar as
    // it was.
    EXPECT_EQ(VariableText("keyboard_string"), "");
}

TEST_F(InputBuiltins, MouseButtonsPerDeviceAndTheMouseVariables) {
    // The move puts the pointer at 40, 30 before the press, and the position checks below rely on
    // it.
    Mouse(HostMessageKind::MouseMove, 0, 40, 30);
    Mouse(HostMessageKind::MouseDown, kRightButton, 40, 30);
    Frame();
    EXPECT_EQ(Real("mouse_check_button", {kRightButton}), 1);
    // The code -1 asks for any button, so the right button's press satisfies it.
    EXPECT_EQ(Real("mouse_check_button_pressed", {-1}), 1);
    EXPECT_EQ(Real("device_mouse_check_button", {0, kRightButton}), 1);
    // Buttons are kept per device: the press on device 0 must not show on device 3.
    EXPECT_EQ(Real("device_mouse_check_button", {3, kRightButton}), 0);
    EXPECT_EQ(Real("device_mouse_check_button", {3, 0}), 1);   // mb_none on an idle device
    EXPECT_EQ(Real("device_mouse_check_button", {12, 0}), 0);  // no such device
    EXPECT_EQ(VariableReal("mouse_button"), kRightButton);
    EXPECT_EQ(VariableReal("mouse_lastbutton"), kRightButton);

    // Without a room the position in room coordinates is the window position.
    EXPECT_EQ(VariableReal("mouse_x"), 40);
    EXPECT_EQ(VariableReal("mouse_y"), 30);
    EXPECT_EQ(Real("device_mouse_x", {0}), 40);
    EXPECT_EQ(Real("Velunor_MouseY", {0}), 30);
    // An index without a device answers 0 and does not fall back to the mouse's 40.
    EXPECT_EQ(Real("device_mouse_x", {10}), 0);
    // The position is read-only, so the write itself is refused, unlike the ignored but accepted
    // write of 0 to mouse_lastbutton below.
    EXPECT_FALSE(WriteVariable("mouse_x", ScriptValue::Real(1)));

    EXPECT_TRUE(WriteVariable("mouse_lastbutton", ScriptValue::Real(0)));  // 0 cannot be set
    EXPECT_EQ(VariableReal("mouse_lastbutton"), kRightButton);
    EXPECT_TRUE(WriteVariable("mouse_button", ScriptValue::Real(kLeftButton)));
    EXPECT_EQ(VariableReal("mouse_button"), kLeftButton);

    // No release message was sent, so the right button is still down as far as the window knows
    // when everything is cleared.
    Act("mouse_clear", {-1});
    EXPECT_EQ(Real("mouse_check_button", {kRightButton}), 0);
    Frame();
    EXPECT_EQ(Real("mouse_check_button", {kRightButton}), 0);  // the held button stays cleared
    // With nothing held, the check for no button answers true.
    EXPECT_EQ(Real("mouse_check_button", {0}), 1);

    HostMessage wheel;
    wheel.kind = HostMessageKind::MouseWheel;
    // A positive amount is a turn upwards and must set only the up flag.
    wheel.wheel = 1;
    Send(wheel);
    Frame();
    EXPECT_EQ(Real("mouse_wheel_up"), 1);
    EXPECT_EQ(Real("mouse_wheel_down"), 0);
}

TEST_F(InputBuiltins, VirtualKeyAddedByScriptDrivesItsKeyUnderATouch) {
    // The key covers 50 by 50 from 100, 100, so it spans 100 to 150 both ways and the touch at
    // 120, 130 falls inside.
    double handle = Real("virtual_key_add", {100, 100, 50, 50, 'Z'});
    // Fatal on purpose: the rest of the case uses this handle and expects it to stand for table
    // slot 0, since handles count from 1.
    ASSERT_EQ(handle, 1);
    Mouse(HostMessageKind::MouseMove, 0, 120, 130);
    Mouse(HostMessageKind::MouseDown, kLeftButton, 120, 130);
    Frame();
    EXPECT_EQ(Real("keyboard_check_pressed", {'Z'}), 1);
    // The touch has not moved or ended, so the key stays held but its press edge must not repeat.
    Frame();
    EXPECT_EQ(Real("keyboard_check", {'Z'}), 1);
    EXPECT_EQ(Real("keyboard_check_pressed", {'Z'}), 0);

    Act("virtual_key_show", {handle});
    // Showing and hiding change only the shown bit. The active bit stays, so a hidden key still
    // exists, and only deleting takes the flags to 0.
    EXPECT_EQ(IO_VirtualKeyTable()[0].flags, kVirtualKeyActive | kVirtualKeyShown);
    Act("virtual_key_hide", {handle});
    EXPECT_EQ(IO_VirtualKeyTable()[0].flags, kVirtualKeyActive);
    Act("virtual_key_delete", {handle});
    EXPECT_EQ(IO_VirtualKeyTable()[0].flags, 0);
    // The mouse button is still down over the old area, so a key that survived its deletion would
    // show as held here.
    Frame();
    EXPECT_EQ(Real("keyboard_check", {'Z'}), 0);  // a deleted key drives nothing
}

TEST_F(InputBuiltins, IllegalVirtualKeyHandlesAreReportedAndChangeNothing) {
    // A live key with handle 1 gives a wrongly accepted handle something to damage.
    Real("virtual_key_add", {0, 0, 10, 10, 'A'});
    // Handles start at 1, so 0 and -1 lie just below the range, and 129 lies beyond its upper end.
    for (double handle : {0.0, -1.0, 129.0}) {
        for (const char* name : {"virtual_key_show", "virtual_key_hide", "virtual_key_delete"}) {
            // Emptied before each call, because a report left by the previous one would satisfy
            // the check without a new error.
            g_LastError.clear();
            Act(name, {handle});
            EXPECT_NE(g_LastError.find("Illegal virtual key handle"), std::string::npos) << name << " " << handle;
        }
    }
    EXPECT_EQ(IO_VirtualKeyTable()[0].flags, kVirtualKeyActive);
}

TEST_F(InputBuiltins, EachGestureSettingRoundTripsThroughItsOwnGetter) {
    struct Setting {
        const char* setter;
        const char* getter;
        double value;
    } settings[] = {
        {"gesture_drag_time", "gesture_get_drag_time", 0.25},
        {"gesture_drag_distance", "gesture_get_drag_distance", 0.5},
        {"gesture_flick_speed", "gesture_get_flick_speed", 3.5},
        {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.5},
        {"gesture_double_tap_distance", "gesture_get_double_tap_distance", 0.75},
        {"gesture_pinch_distance", "gesture_get_pinch_distance", 1.25},
        {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards", 30},
        {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 60},
        {"gesture_rotate_time", "gesture_get_rotate_time", 0.125},
        {"gesture_rotate_angle", "gesture_get_rotate_angle", 7.5},
        {"gesture_tap_count", "gesture_get_tap_count", 0},
    };
    // Distinct values everywhere, so a setter wired to another setting shows.
    for (const Setting& s : settings) Act(s.setter, {s.value});
    // All setters have run before the first getter, so a later setter that overwrote another's
    // field is caught. Exact comparison works because each value, such as 0.125 or 7.5, fits a
    // float without rounding.
    for (const Setting& s : settings) EXPECT_EQ(Real(s.getter), s.value) << s.getter;
    EXPECT_EQ(g_GestureSettings.doubleTapTime, 500000);  // stored in microseconds
    EXPECT_FALSE(g_GestureSettings.tapCount);
}

}  // namespace

/*
 * Implements the gamepad functions that scripts call and lists them in one table. Each function
 * fetches its arguments by position, and those that work on a pad turn the first one into a
 * device, or null when the index is bad. Button and axis readers also translate the script's
 * number for that slot before asking the device. The functions hold no state of their own:
 * thresholds, dead zones and mappings live in the device or in the shared mapping database. A bad
 * pad index raises no error; the call has no effect on a pad and many functions answer 0.
 */
#include "Files/IO/Function_Gamepad.h"

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/GamepadMapping.h"

namespace {

// The pad of the first argument, null for a bad index.
GamepadDevice* PadArgument(ScriptValue* args) { return Gamepad_Slot(VLGetInt32(args, 0)); }

void F_IsSupported(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetBool(result, Gamepad_IsSupported());
}

void F_DeviceCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Gamepad_SlotCount());
}

// The zero is written first, so a bad index answers the same as a pad that is not connected.
void F_IsConnected(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    if (GamepadDevice* pad = PadArgument(args)) Result_SetBool(result, pad->connected);
}

// A bad index gives an empty string, so the result is text either way.
void F_Description(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    GamepadDevice* pad = PadArgument(args);
    Result_SetString(result, pad ? pad->description.c_str() : "");
}

void F_GetThreshold(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    if (GamepadDevice* pad = PadArgument(args)) Result_SetReal(result, pad->threshold);
}

void F_GetDeadZone(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    if (GamepadDevice* pad = PadArgument(args)) Result_SetReal(result, pad->deadZone);
}

// Sets the level on one pad only. Both ends of the range are accepted: 0 and 1 are stored, while
// 1.5 is reported and the old threshold stays.
void F_SetThreshold(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    GamepadDevice* pad = PadArgument(args);
    const float value = VLGetFloat(args, 1);
    // A bad pad index returns before the range check, so an unacceptable value for a bad pad is
    // not reported.
    if (!pad) return;
    if (value < 0.0f || value > 1.0f) {
        Error_Report("Button threshold is outside the accepted range", false);
        return;
    }
    pad->threshold = value;
}

// Follows the same steps as the threshold setter: 0 to 1 inclusive is stored, and anything below
// or above is reported and leaves the dead zone as it was.
void F_SetDeadZone(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    GamepadDevice* pad = PadArgument(args);
    const float value = VLGetFloat(args, 1);
    if (!pad) return;
    if (value < 0.0f || value > 1.0f) {
        Error_Report("Axis dead zone is outside the accepted range", false);
        return;
    }
    pad->deadZone = value;
}

void F_ButtonCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    if (GamepadDevice* pad = PadArgument(args)) Result_SetReal(result, pad->ButtonCount());
}

void F_AxisCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    if (GamepadDevice* pad = PadArgument(args)) Result_SetReal(result, pad->AxisCount());
}

// Chosen at compile time, so one function body serves three rows of the table and each row still
// has a plain function pointer.
enum class ButtonTest { Down, Pressed, Released };

template <ButtonTest kTest>
void F_ButtonCheck(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    // The slot number is kept beside the device because the translation below needs the number,
    // not the pointer.
    const int32_t slot = VLGetInt32(args, 0);
    GamepadDevice* pad = Gamepad_Slot(slot);
    if (!pad) return;
    // Scripts pass their own button numbers; the device must be asked with the translated one, or
    // it would test a different button.
    const int32_t button = Gamepad_TranslateButton(slot, VLGetInt32(args, 1));
    switch (kTest) {
        case ButtonTest::Down: Result_SetBool(result, pad->ButtonDown(button)); break;
        case ButtonTest::Pressed: Result_SetBool(result, pad->ButtonPressed(button)); break;
        case ButtonTest::Released: Result_SetBool(result, pad->ButtonReleased(button)); break;
    }
}

// Shares the button translation with the checks, so a value and a check for the same script number
// refer to the same button.
void F_ButtonValue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    const int32_t slot = VLGetInt32(args, 0);
    if (GamepadDevice* pad = Gamepad_Slot(slot)) {
        Result_SetReal(result, pad->ButtonValue(Gamepad_TranslateButton(slot, VLGetInt32(args, 1))));
    }
}

// Axes have a translation of their own; passing an axis through the button one would read the
// wrong input.
void F_AxisValue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    const int32_t slot = VLGetInt32(args, 0);
    if (GamepadDevice* pad = Gamepad_Slot(slot)) {
        Result_SetReal(result, pad->AxisValue(Gamepad_TranslateAxis(slot, VLGetInt32(args, 1))));
    }
}

// Writes a result only for a valid pad; with a bad index the result stays as the caller handed it
// over.
void F_HatCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (GamepadDevice* pad = PadArgument(args)) Result_SetReal(result, pad->HatCount());
}

// The hat index goes to the device as the script gave it, without the translation that buttons and
// axes get.
void F_HatValue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (GamepadDevice* pad = PadArgument(args)) Result_SetReal(result, pad->HatValue(VLGetInt32(args, 1)));
}

void F_RemoveMapping(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (GamepadDevice* pad = PadArgument(args)) pad->ClearMapping();
}

// Applies the mapping to this one pad and does not touch the shared database. A bad index or a
// null text leaves the mapping alone.
void F_TestMapping(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GamepadDevice* pad = PadArgument(args);
    const char* text = VLGetString(args, 1);
    if (pad && text) pad->SetMappingString(text);
}

// A bad index is answered with a message in place of the mapping, so scripts get a string in both
// cases. The std::string gives both branches one type.
void F_GetMapping(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    GamepadDevice* pad = PadArgument(args);
    Result_SetString(result, pad ? pad->GetMappingString() : std::string("device index out of range"));
}

// Three answers are possible: the message for a bad index, "none" for a pad whose GUID is empty,
// and otherwise the GUID itself.
void F_GetGuid(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    GamepadDevice* pad = PadArgument(args);
    if (!pad)
        Result_SetString(result, "device index out of range");
    else
        Result_SetString(result, pad->GetGuid().empty() ? std::string("none") : pad->GetGuid());
}

// Answers 0 whether or not the pad exists, so a script cannot tell from the result that the index
// was bad.
void F_SetVibration(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    if (GamepadDevice* pad = PadArgument(args)) pad->SetVibration(VLGetFloat(args, 1), VLGetFloat(args, 2));
}

// Takes no pad: the text goes to the shared mapping database. A null text becomes an empty one, so
// the parser never gets a null pointer.
void F_AddMappingFromString(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* text = VLGetString(args, 0);
    GamepadMapping_AddFromString(text ? text : "");
}

void F_AddMappingFromFile(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, GamepadMapping_LoadFile(VLGetString(args, 0)));
}

void F_HardwareMappings(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetString(result, GamepadMapping_DatabaseText());
}

void F_SetColour(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    // Keeps the low 24 bits of the colour and sets bit 24: 0xFF123456 becomes 0x1123456.
    const uint32_t colour = (VLGetUint32(args, 1) & 0xFFFFFFu) | 0x1000000u;
    ReleaseConsole->Output("setting pad color to 0x%x\n", colour);
}

// No pad has options on this platform.
void F_SetOption(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t slot = VLGetInt32(args, 0);
    const char* name = VLGetString(args, 1);
    // A null name is printed as empty text, since a null pointer for %s is undefined in C
    // formatting.
    ReleaseConsole->Output("Failed to set option '%s' for gamepad %d.\n", name ? name : "", slot);
    result = ScriptValue::Bool(false);
}

// Writes only to the console; the result stays as the caller set it.
void F_GetOption(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t slot = VLGetInt32(args, 0);
    const char* name = VLGetString(args, 1);
    ReleaseConsole->Output("Could not get option '%s' for gamepad %d.\n", name ? name : "", slot);
}

// Each row gives the script name, the function and its argument count. The functions index their
// arguments without checking how many came, so the count must cover the highest index read:
// F_SetVibration reads index 2 and is listed with 3. Both spellings of colour lead to the same
// function.
constexpr BuiltinRow kRows[] = {
    {"gamepad_is_supported", F_IsSupported, 0},
    {"gamepad_get_device_count", F_DeviceCount, 0},
    {"gamepad_is_connected", F_IsConnected, 1},
    {"gamepad_get_description", F_Description, 1},
    {"gamepad_get_button_threshold", F_GetThreshold, 1},
    {"gamepad_get_axis_deadzone", F_GetDeadZone, 1},
    {"gamepad_set_button_threshold", F_SetThreshold, 2},
    {"gamepad_set_axis_deadzone", F_SetDeadZone, 2},
    {"gamepad_button_count", F_ButtonCount, 1},
    {"gamepad_axis_count", F_AxisCount, 1},
    {"gamepad_button_check", F_ButtonCheck<ButtonTest::Down>, 2},
    {"gamepad_button_check_pressed", F_ButtonCheck<ButtonTest::Pressed>, 2},
    {"gamepad_button_check_released", F_ButtonCheck<ButtonTest::Released>, 2},
    {"gamepad_button_value", F_ButtonValue, 2},
    {"gamepad_axis_value", F_AxisValue, 2},
    {"gamepad_hat_count", F_HatCount, 1},
    {"gamepad_hat_value", F_HatValue, 2},
    {"gamepad_remove_mapping", F_RemoveMapping, 1},
    {"gamepad_test_mapping", F_TestMapping, 2},
    {"gamepad_get_mapping", F_GetMapping, 1},
    {"gamepad_get_guid", F_GetGuid, 1},
    {"gamepad_set_vibration", F_SetVibration, 3},
    {"gamepad_add_hardware_mapping_from_string", F_AddMappingFromString, 1},
    {"gamepad_add_hardware_mapping_from_file", F_AddMappingFromFile, 1},
    {"gamepad_get_hardware_mappings", F_HardwareMappings, 0},
    {"gamepad_set_color", F_SetColour, 2},
    {"gamepad_set_colour", F_SetColour, 2},
    {"gamepad_set_option", F_SetOption, 3},
    {"gamepad_get_option", F_GetOption, 2},
};

}  // namespace

// The only name here outside the unnamed namespace; the rest of the program reaches the functions
// above through this table.
const BuiltinTable Gamepad_Builtins = kRows;

/*
 * Each query reads the joystick afresh into a local state and derives one answer from it, so
 * nothing is kept between calls and two calls may see different moments. If the read fails, the
 * state is not used: the answer is false, 0, an empty name or -1 for the hat. The direction is the
 * exception, as Joystick_Direction works it out by itself.
 */
#include "Files/IO/Function_Joystick.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/IO/Joystick.h"

namespace {

void F_Exists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    HostJoystickState state;
    Result_SetBool(result, Joystick_Read(VLGetInt32(args, 0), state));
}

void F_Name(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    HostJoystickState state;
    Result_SetString(result, Joystick_Read(VLGetInt32(args, 0), state) ? state.name : std::string());
}

void F_Axes(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    HostJoystickState state;
    Result_SetReal(result, Joystick_Read(VLGetInt32(args, 0), state) ? state.axes : 0);
}

void F_Buttons(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    HostJoystickState state;
    Result_SetReal(result, Joystick_Read(VLGetInt32(args, 0), state) ? state.buttons : 0);
}

// Any axis beyond x and y, or a point-of-view hat.
void F_HasPov(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    HostJoystickState state;
    // The axis test means that a stick with three axes and no hat still answers true.
    Result_SetBool(result, Joystick_Read(VLGetInt32(args, 0), state) && (state.hats > 0 || state.axes > 2));
}

void F_CheckButton(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    HostJoystickState state;
    const int32_t button = VLGetInt32(args, 1);
    const bool ok = Joystick_Read(VLGetInt32(args, 0), state);
    // Buttons count from 1 and bits from 0, so button 3 tests mask value 4. The range test must
    // stand before the shift, since shifting by a negative amount or by 32 is undefined.
    Result_SetBool(result, ok && button >= 1 && button <= 32 && (state.buttonMask & (1u << (button - 1))) != 0);
}

// One body serves six axes; the table picks the index into position, from 0 for x to 5 for v.
template <int kAxis>
void F_Position(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    HostJoystickState state;
    if (!Joystick_Read(VLGetInt32(args, 0), state)) {
        Result_SetReal(result, 0);
        return;
    }
    // Maps the raw reading to a range centred on zero: 0 gives -1, 32767 gives 0 and 65534 gives
    // 1.
    const float value = static_cast<float>(state.position[kAxis]) / 32767.0f - 1.0f;
    Result_SetReal(result, value);
}

void F_Pov(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    HostJoystickState state;
    const bool ok = Joystick_Read(VLGetInt32(args, 0), state);
    // The hat is stored in hundredths of a degree, so 9000 answers 90. A negative reading means no
    // direction and answers -1.
    const double degrees = ok && state.pov >= 0 ? state.pov / 100.0 : -1.0;
    // Readings beyond a full circle also count as no direction: 65535 would be 655.35 degrees and
    // becomes -1, while exactly 360 passes.
    Result_SetReal(result, degrees > 360.0 ? -1.0 : degrees);
}

void F_Direction(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Joystick_Direction(VLGetInt32(args, 0)));
}

constexpr BuiltinRow kRows[] = {
    {"joystick_exists", F_Exists, 1},
    {"joystick_name", F_Name, 1},
    {"joystick_axes", F_Axes, 1},
    {"joystick_buttons", F_Buttons, 1},
    {"joystick_has_pov", F_HasPov, 1},
    {"joystick_check_button", F_CheckButton, 2},
    {"joystick_xpos", F_Position<0>, 1},
    {"joystick_ypos", F_Position<1>, 1},
    {"joystick_zpos", F_Position<2>, 1},
    {"joystick_rpos", F_Position<3>, 1},
    {"joystick_upos", F_Position<4>, 1},
    {"joystick_vpos", F_Position<5>, 1},
    {"joystick_pov", F_Pov, 1},
    {"joystick_direction", F_Direction, 1},
};

}  // namespace

const BuiltinTable Joystick_Builtins = kRows;

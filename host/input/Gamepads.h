#pragma once
// Game controllers and joysticks on the host. A device that the platform knows as a game controller
// is read in the standard pad layout (below); any other joystick is read raw. Devices are named by a
// stable id that stays the same while the device stays attached.
//
// Standard pad layout, as the runner's first four pad slots read it:
//   buttons 0..3 d-pad up, down, left, right; 4 start; 5 back; 6, 7 left and right stick presses;
//   8, 9 left and right shoulders; 10, 11 left and right triggers (0..1); 12..15 A, B, X, Y.
//   axes 0..3 left x, left y, right x, right y in -1..1, y positive upwards.
// Raw joysticks: buttons 0 or 1, axes in -1..1, hats as direction bits (1 up, 2 right, 4 down, 8 left).

#include <cstdint>
#include <string>
#include <vector>

constexpr int kHostPadButtons = 16;
constexpr int kHostPadAxes = 4;

struct HostPadInfo {
    int64_t id = -1;
    bool controller = false;  // read in the standard pad layout
    std::string name;
    std::string guid;                     // 32 lower-case hexadecimal digits of the product GUID
    int buttons = 0, axes = 0, hats = 0;  // raw counts (the standard layout has 16, 4 and 0)
};

struct HostPadReading {
    std::vector<float> buttons;
    std::vector<float> axes;
    std::vector<int32_t> hats;
};

// Starts the joystick and game-controller subsystems (once). False when they cannot start.
bool HostPads_Init();
bool HostPads_Available();
// Closes every device and stops the subsystems.
void HostPads_Shutdown();

// Every device attached now, in the platform's order. New devices are opened; devices that left are
// closed.
std::vector<HostPadInfo> HostPads_Attached();
// Reads one device's values; false when it is no longer attached.
bool HostPads_Read(int64_t id, HostPadReading& out);
// Vibration of a game controller, each motor 0..1, for a little longer than one frame.
void HostPads_Rumble(int64_t id, float left, float right);
// Adds game-controller mappings in the platform's own text format (lines of the game controller
// database); the number added.
int HostPads_AddPlatformMappings(const std::string& text);

// The legacy joystick interface: the n-th attached joystick (0 or 1) read as a whole.
struct HostJoystickState {
    std::string name;
    int axes = 0, buttons = 0, hats = 0;
    uint32_t position[6] = {32768, 32768, 32768, 32768, 32768, 32768};  // x, y, z, r, u, v: 0..65535
    uint32_t buttonMask = 0;                                            // bit n - 1: button n down (buttons 1..32)
    int32_t pov = -1;  // hundredths of a degree clockwise from up, -1 centred
};
bool HostJoystick_Read(int index, HostJoystickState& out);

// Virtual devices, for tests: a game controller (15 buttons, 6 axes in the platform's controller
// order) or a plain joystick with the given counts. The handle is the device's id.
int64_t HostPads_AttachVirtual(bool controller, int axes, int buttons, int hats);
bool HostPads_DetachVirtual(int64_t id);
// Platform controller buttons: 0 A, 1 B, 2 X, 3 Y, 4 back, 5 guide, 6 start, 7, 8 stick presses,
// 9, 10 shoulders, 11..14 d-pad up, down, left, right. Controller axes: 0 left x, 1 left y (down
// positive), 2 right x, 3 right y, 4, 5 triggers (0..32767).
void HostPads_SetVirtualButton(int64_t id, int button, bool down);
void HostPads_SetVirtualAxis(int64_t id, int axis, int16_t value);
void HostPads_SetVirtualHat(int64_t id, int hat, int bits);
// Lets the platform take in the virtual devices' new values (the message pump does it too).
void HostPads_Update();
